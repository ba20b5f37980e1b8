#pragma once

#include "StereoBuffer.h"

#include <string>

namespace soundpack {

// Encodes PCM with LAME as 44.1 kHz stereo constant-bit-rate MP3. The first frame is a LAME
// "Info" tag carrying the encoder delay and padding, so decoders give back exactly the frames
// that went in.
void writeMp3(const StereoBuffer& pcm, const std::string& path, int kbps);

}  // namespace soundpack
