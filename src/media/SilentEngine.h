#pragma once
// An engine that keeps the play/close bookkeeping of a real one but makes no sound: every playback
// stays sounding until it is closed. Used where no audio engine is wanted.

#include "media/Engine.h"

#include <set>
#include <string>

namespace media {

class SilentEngine final : public Engine {
public:
    int play(const std::string& name) override;
    int close(const std::string& name) override;
    bool isOpen(const std::string& name) const { return m_open.count(name) != 0; }

private:
    std::set<std::string> m_open;
};

}  // namespace media
