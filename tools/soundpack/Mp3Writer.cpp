/*
 * Encodes a whole stereo buffer into memory with LAME, then writes the result to disk. The order
 * of calls matters: the settings come before lame_init_params, the flush follows the last chunk,
 * and the tag frame is fetched after the flush, when the encoder knows its totals. The smart
 * pointer closes the encoder on exceptions too.
 */
#include "Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace soundpack {
namespace {

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

void writeMp3(const StereoBuffer& pcm, const std::string& path, int kbps)
{
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) throw std::runtime_error("lame_init failed");
    // Fixing the output rate as well keeps LAME from choosing a lower one for a small bit rate.
    lame_set_in_samplerate(lame.get(), StereoBuffer::kRate);
    lame_set_out_samplerate(lame.get(), StereoBuffer::kRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 2);
    // This makes LAME reserve the first frame, which the tag overwrites below.
    lame_set_bWriteVbrTag(lame.get(), 1);
    // With no automatic ID3 tag in front, the reserved frame sits at offset 0 of the stream.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("LAME rejected the settings");

    std::vector<unsigned char> stream;
    constexpr int kChunk = 8192;
    // LAME's worst case is 1.25 bytes per sample plus 7200, here 17,440 bytes.
    std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
    for (std::size_t at = 0; at < pcm.frames(); at += kChunk) {
        // The last chunk may be short: 10,000 frames go in as 8192 and 1808.
        const int count = static_cast<int>(std::min<std::size_t>(kChunk, pcm.frames() - at));
        const int bytes = lame_encode_buffer_ieee_float(lame.get(), pcm.left() + at, pcm.right() + at, count,
                                                        buffer.data(), static_cast<int>(buffer.size()));
        if (bytes < 0) throw std::runtime_error("LAME encoding failed");
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + bytes);
    }
    const int tail = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (tail < 0) throw std::runtime_error("LAME flush failed");
    stream.insert(stream.end(), buffer.begin(), buffer.begin() + tail);

    // LAME reserved the first frame; the finished tag replaces it.
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize == 0 || tagSize > sizeof tag || tagSize > stream.size())
        throw std::runtime_error("LAME gave no tag frame");
    std::copy(tag, tag + tagSize, stream.begin());

    // Written aside and renamed, so an interrupted build never leaves half a file under the real name.
    const std::string partial = path + ".part";
    {
        // The inner block closes the file before it is renamed.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        if (!file) throw std::runtime_error("cannot write " + partial);
    }
    std::filesystem::rename(partial, path);
}

}  // namespace soundpack
