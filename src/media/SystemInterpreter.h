#pragma once
// The interpreter the program installs at start: command parsing over the process's audio engine.

#include "media/Interpreter.h"

#include <memory>

namespace media {

std::unique_ptr<Interpreter> makeSystemInterpreter();

}  // namespace media
