/*
 * Plays an MP3 held in memory by pulling decoded stereo floats out of libmpg123 and passing them
 * through a resampler. Opening checks the bytes, sets up the decoder over two memory callbacks and
 * decodes a first chunk; it has to succeed before any rendering. After that, render drains the
 * chunk, has decodeMore refill it when it is used up, and returns fewer frames than asked once the
 * sound has ended.
 */
#include "media/mp3/Mp3Voice.h"

#include "media/MciError.h"
#include "media/mp3/MpegStream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace media {
namespace {

// mpg123_init is a no-op in current libmpg123 but still the documented first call.
void initDecoderLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// A corrupt stream can make mpg123 return no samples again and again; give up after this many.
constexpr int kMaxEmptyReads = 64;

template <typename File>
mpg123_ssize_t readFromMemory(void* handle, void* buffer, std::size_t bytes)
{
    auto& file = *static_cast<File*>(handle);
    // Clamping to what is left makes a read at the end return 0, which mpg123 takes as end of
    // file.
    const std::size_t n = std::min(bytes, file.bytes.size() - file.pos);
    std::memcpy(buffer, file.bytes.data() + file.pos, n);
    file.pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

template <typename File>
off_t seekInMemory(void* handle, off_t offset, int whence)
{
    auto& file = *static_cast<File*>(handle);
    const auto size = static_cast<off_t>(file.bytes.size());
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(file.pos);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    // The bounds are compared before the sum is made, so it cannot overflow. With 1000 bytes and
    // the position at 600, a relative seek of 500 exceeds the 400 left and fails, leaving the
    // position as it was.
    if (offset < -base || offset > size - base) return -1;
    file.pos = static_cast<std::size_t>(base + offset);
    return base + offset;
}

}  // namespace

Mp3Voice::Mp3Voice(std::shared_ptr<PlaybackControl> control) : Voice(std::move(control)) {}

Mp3Voice::~Mp3Voice()
{
    if (m_decoder != nullptr) {
        mpg123_close(m_decoder);
        mpg123_delete(m_decoder);
    }
}

int Mp3Voice::open(std::vector<unsigned char> bytes, int outRate, std::string* why)
{
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) *why = reason;
        return UnplayableFile;
    };
    initDecoderLibrary();
    switch (checkMpegStream(bytes.data(), bytes.size())) {
    case MpegCheck::Playable: break;
    case MpegCheck::NotMpeg: return refuse("no MPEG audio frames at its start");
    case MpegCheck::Truncated: return refuse("its last MPEG audio frame is cut short");
    }
    m_file.bytes = std::move(bytes);
    m_outRate = outRate;
    int error = MPG123_OK;
    m_decoder = mpg123_new(nullptr, &error);
    if (m_decoder == nullptr) return refuse("mpg123 could not make a decoder");
    mpg123_param(m_decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS | MPG123_SKIP_ID3V2,
                 0.0);
    // Clearing the formats and then allowing only float stereo at mpg123's own rates keeps the
    // samples in the layout render expects and leaves rate conversion to the resampler.
    mpg123_format_none(m_decoder);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(m_decoder, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // The decoder keeps the address of m_file, so the voice must stay in place while the decoder
    // exists.
    if (mpg123_replace_reader_handle(m_decoder, &readFromMemory<MemoryFile>, &seekInMemory<MemoryFile>, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(m_decoder, &m_file) != MPG123_OK) {
        return refuse("mpg123 could not open it");
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        encoding != MPG123_ENC_FLOAT_32) {
        return refuse("mpg123 found no sample rate it can decode");
    }
    m_fileRate = static_cast<int>(rate);
    m_resampler.setRates(m_fileRate, m_outRate);
    // The first frame is decoded here, so a stream that yields nothing never reaches the mixer.
    if (!decodeMore()) return refuse("mpg123 decoded no sound from it");
    return Ok;
}

bool Mp3Voice::decodeMore()
{
    m_decodedFrames = 0;
    m_decodedPos = 0;
    for (int attempt = 0; attempt < kMaxEmptyReads; ++attempt) {
        std::size_t done = 0;
        const int result = mpg123_read(m_decoder, m_decoded.data(), m_decoded.size() * sizeof(float), &done);
        // A frame is two floats, 8 bytes, so 9216 bytes make 1152 frames.
        m_decodedFrames = done / (2 * sizeof(float));
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(m_decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return false;
            m_fileRate = static_cast<int>(rate);
            m_resampler.setRates(m_fileRate, m_outRate);
        }
        // Samples that arrive together with an end or error result are still played first. A
        // format change without samples is no failure and just reads again.
        if (m_decodedFrames > 0) return true;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return false;
    }
    return false;
}

std::size_t Mp3Voice::render(float* out, std::size_t frames)
{
    std::size_t produced = 0;
    while (produced < frames) {
        // Once set, the flag stops further decoding. The failed decodeMore has left both counters
        // at zero, so the resampler is then called with null and a count of 0 until it yields no
        // more frames.
        if (!m_inputEnded && m_decodedPos == m_decodedFrames && !decodeMore()) m_inputEnded = true;
        const float* in = m_inputEnded ? nullptr : m_decoded.data() + 2 * m_decodedPos;
        const Resampler::Progress step =
            m_resampler.process(in, m_decodedFrames - m_decodedPos, out + 2 * produced, frames - produced);
        m_decodedPos += step.consumed;
        produced += step.produced;
        if (m_inputEnded && step.produced == 0) break;
    }
    return produced;
}

}  // namespace media
