#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An MP3 file as libmpg123 decodes it, with the levels of its samples.
struct Mp3Summary {
    long rate = 0;
    int channels = 0;
    std::size_t frames = 0;       // decoded sample frames
    long long taggedFrames = -1;  // the length the stream announces (LAME/Xing tag), -1 if none
    double rmsDb = -200.0;
    double peakDb = -200.0;
    std::size_t fullScaleSamples = 0;
    double quietestHalfSecondDb = -200.0;  // over the first 80 % of the file
    double lastTenMsPeakDb = -200.0;
    std::vector<float> left;   // the decoded left channel, full scale ±1
    std::vector<float> right;  // and the right one (the left again for a mono file)
};

// Throws std::runtime_error if libmpg123 cannot open or decode the file.
Mp3Summary decodeMp3(const std::string& path);

// True if the first bytes are an MPEG audio frame header, or an ID3v2 tag followed by one, and the
// first frame carries a "Xing" or "Info" tag.
bool startsWithTaggedMpegFrame(const std::vector<unsigned char>& bytes, bool& hasLengthTag);
