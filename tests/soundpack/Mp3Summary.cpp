/*
 * Decodes a whole MP3 to interleaved 16-bit samples through libmpg123, then measures them in
 * several passes: overall level and peak, the quietest half second, the last ten milliseconds, and
 * one float copy per channel. The later passes index the samples through the frame count, so that
 * count is settled first. Decoding failures leave as exceptions, with the handle released on the
 * way out. A separate check reads raw bytes without the library and tells whether they begin with
 * an MPEG frame header and whether a length tag follows it.
 */
#include "Mp3Summary.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Full scale is 1.0, so 1.0 gives 0 dB and 0.5 about -6 dB. Silence gets a floor of -200 because
// the logarithm of zero is minus infinity.
double toDb(double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -200.0; }

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

Mp3Summary decodeMp3(const std::string& path)
{
    // A static local runs the library's setup on the first call only, however many files are
    // decoded.
    static const int initialised = mpg123_init();
    (void)initialised;
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
    if (!handle) throw std::runtime_error("mpg123_new failed");
    // Gapless decoding drops the encoder's delay and padding, so the decoded length can be
    // compared with the announced one.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Clears the accepted formats first, so that only signed 16-bit output remains possible; the
    // read loop below reinterprets its bytes as shorts and relies on that.
    mpg123_format_none(handle.get());
    for (long rate : {32000L, 44100L, 48000L})
        mpg123_format(handle.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) throw std::runtime_error("cannot open " + path);

    Mp3Summary summary;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &summary.rate, &summary.channels, &encoding) != MPG123_OK)
        throw std::runtime_error("no audio format in " + path);
    const off_t announced = mpg123_length(handle.get());
    summary.taggedFrames = announced == MPG123_ERR ? -1 : static_cast<long long>(announced);

    std::vector<short> samples;
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle.get(), buffer.data(), buffer.size(), &done);
        const auto* chunk = reinterpret_cast<const short*>(buffer.data());
        samples.insert(samples.end(), chunk, chunk + done / sizeof(short));
        // Checked after the insert, since the final read may still deliver samples along with the
        // end mark.
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) throw std::runtime_error("decoding failed in " + path);
    }
    if (summary.channels <= 0) throw std::runtime_error("no channels");
    summary.frames = samples.size() / std::size_t(summary.channels);

    double sum = 0.0;
    int peak = 0;
    for (short s : samples) {
        sum += double(s) * s;
        // Widened to int first, as the absolute value of -32768 does not fit a short.
        peak = std::max(peak, std::abs(int(s)));
        if (s == 32767 || s == -32768) ++summary.fullScaleSamples;
    }
    summary.rmsDb = samples.empty() ? -200.0 : toDb(std::sqrt(sum / double(samples.size())) / 32768.0);
    summary.peakDb = toDb(peak / 32768.0);

    const auto channels = std::size_t(summary.channels);
    const auto window = std::size_t(summary.rate / 2);
    // Leaving out the last fifth keeps a closing fade from counting as a quiet stretch.
    const std::size_t span = summary.frames * 8 / 10;
    if (span >= window) {
        double quietest = 1e300;
        // Windows overlap, moving on by an eighth of a second. One second at 44100 Hz has a span
        // of 35280 frames and a window of 22050, so they start at 0, 5512 and 11024. A file under
        // 0.625 s has no full window and keeps the default of -200.
        for (std::size_t start = 0; start + window <= span; start += window / 4) {
            double energy = 0.0;
            for (std::size_t i = start * channels; i < (start + window) * channels; ++i)
                energy += double(samples[i]) * samples[i];
            quietest = std::min(quietest, energy / double(window * channels));
        }
        summary.quietestHalfSecondDb = toDb(std::sqrt(quietest) / 32768.0);
    }
    // Capped at the frame count, because the unsigned subtraction below would wrap for a file
    // shorter than ten milliseconds.
    const std::size_t tail = std::min(summary.frames, std::size_t(summary.rate / 100));
    int tailPeak = 0;
    for (std::size_t i = (summary.frames - tail) * channels; i < samples.size(); ++i)
        tailPeak = std::max(tailPeak, std::abs(int(samples[i])));
    summary.lastTenMsPeakDb = toDb(tailPeak / 32768.0);

    summary.left.reserve(summary.frames);
    for (std::size_t i = 0; i < summary.frames; ++i) summary.left.push_back(samples[i * channels] / 32768.0f);
    summary.right.reserve(summary.frames);
    const std::size_t second = channels > 1 ? 1 : 0;
    for (std::size_t i = 0; i < summary.frames; ++i) summary.right.push_back(samples[i * channels + second] / 32768.0f);
    return summary;
}

// The result speaks for the frame header alone; whether a tag was found is reported through
// hasLengthTag, which stays false on every early return.
bool startsWithTaggedMpegFrame(const std::vector<unsigned char>& bytes, bool& hasLengthTag)
{
    hasLengthTag = false;
    std::size_t at = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        // The ID3v2 size is four 7-bit bytes, after the 10-byte header.
        const std::size_t size = std::size_t(bytes[6] & 0x7f) << 21 | std::size_t(bytes[7] & 0x7f) << 14 |
                                 std::size_t(bytes[8] & 0x7f) << 7 | std::size_t(bytes[9] & 0x7f);
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the frame is looked for at offset 267.
        at = 10 + size;
    }
    if (at + 4 > bytes.size()) return false;
    const bool sync = bytes[at] == 0xFF && (bytes[at + 1] & 0xE0) == 0xE0;
    const int layerBits = (bytes[at + 1] >> 1) & 0x03;
    const int rateIndex = (bytes[at + 2] >> 2) & 0x03;
    const int bitrateIndex = bytes[at + 2] >> 4;
    // The sync bits alone also occur in other data, so the reserved layer and sample rate values
    // and the invalid bitrate index are ruled out too.
    if (!sync || layerBits == 0 || rateIndex == 3 || bitrateIndex == 15) return false;

    // The Xing/Info tag sits after the side information, within the first 40 bytes of the frame.
    const std::size_t end = std::min(bytes.size(), at + 64);
    for (std::size_t i = at + 4; i + 4 <= end; ++i) {
        if (std::memcmp(&bytes[i], "Xing", 4) == 0 || std::memcmp(&bytes[i], "Info", 4) == 0) hasLengthTag = true;
    }
    return true;
}
