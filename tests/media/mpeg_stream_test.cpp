// The MPEG frame walk accepts real MP3 streams (with tags before and after), refuses files of other
// kinds, and calls a file cut off inside a frame truncated.

#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "media/mp3/MpegStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace media {
namespace {

using Bytes = std::vector<unsigned char>;

// The pointer reaches into the caller's bytes, so a temporary passed here lives just long enough
// for the walk. An empty vector may hand over a null pointer with size 0.
MpegCheck check(const Bytes& bytes) { return checkMpegStream(bytes.data(), bytes.size()); }

TEST(Mp3Decoding, HeaderFieldsAreRead)
{
    const unsigned char mpeg1Layer3[] = {0xFF, 0xFB, 0x90, 0x64};  // 128 kbit/s, 44.1 kHz, no padding
    MpegFrameHeader header;
    ASSERT_TRUE(parseMpegFrameHeader(mpeg1Layer3, header));
    EXPECT_EQ(header.layer, 3);
    EXPECT_EQ(header.sampleRate, 44100);
    // 144 * 128000 / 44100 is 417.96, rounded down; without padding nothing is added.
    EXPECT_EQ(header.frameBytes, 417);
    const unsigned char mpeg2Layer3[] = {0xFF, 0xF3, 0x82, 0x64};  // 64 kbit/s, 22.05 kHz, padded
    ASSERT_TRUE(parseMpegFrameHeader(mpeg2Layer3, header));
    EXPECT_EQ(header.sampleRate, 22050);
    // MPEG-2 Layer III frames hold half the samples of MPEG-1 ones, hence 72 in place of 144: 208
    // rounded down, plus the padding byte.
    EXPECT_EQ(header.frameBytes, 72 * 64000 / 22050 + 1);
    // 0x9C differs from 0x90 above only in the two sample rate bits, now 11, which the standard
    // reserves.
    const unsigned char reservedRate[] = {0xFF, 0xFB, 0x9C, 0x64};
    EXPECT_FALSE(parseMpegFrameHeader(reservedRate, header));
}

TEST(Mp3Decoding, EncodedFilesArePlayableWithOrWithoutTags)
{
    const Bytes mp3 = fixtures::sineMp3(440, 0.5, 48000);
    EXPECT_EQ(check(mp3), MpegCheck::Playable);
    EXPECT_EQ(check(fixtures::sineMp3(440, 0.5, 44100)), MpegCheck::Playable);
    EXPECT_EQ(check(fixtures::sineMp3(440, 0.5, 22050)), MpegCheck::Playable);

    // The ID3v2 size leaves out its own 10-byte header: 20 bytes of body make the 30 below.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    tagged.resize(30, 0);
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    const Bytes id3v1 = [] {
        Bytes tag = {'T', 'A', 'G'};
        tag.resize(128, ' ');
        return tag;
    }();
    tagged.insert(tagged.end(), id3v1.begin(), id3v1.end());
    EXPECT_EQ(check(tagged), MpegCheck::Playable);
}

TEST(Mp3Decoding, CutInsideAFrameIsTruncated)
{
    const Bytes mp3 = fixtures::sineMp3(440, 0.5, 48000);
    // Each length must end inside a frame: one on a frame boundary would leave whole frames only,
    // so check these when the fixture's encoding changes.
    for (const std::size_t keep :
         {std::size_t{3000}, mp3.size() / 2, mp3.size() - 1, mp3.size() - 3, std::size_t{100}}) {
        const Bytes cut(mp3.begin(), mp3.begin() + static_cast<long>(keep));
        EXPECT_EQ(check(cut), MpegCheck::Truncated) << "kept " << keep << " of " << mp3.size();
    }
}

TEST(Mp3Decoding, OtherKindsAreNotMpeg)
{
    EXPECT_EQ(check({}), MpegCheck::NotMpeg);
    EXPECT_EQ(check(fixtures::singleNoteMidi(0, 60, 0, 100)), MpegCheck::NotMpeg);
    Bytes wave = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'};
    wave.resize(4000, 0);
    EXPECT_EQ(check(wave), MpegCheck::NotMpeg);
    // Random bytes hold the 11 sync bits by chance about once in 2048 positions, so a sync alone
    // must not pass. The fixed seed repeats the same bytes each run.
    Bytes noise(20000);
    unsigned state = 7;
    for (auto& b : noise) b = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
    EXPECT_EQ(check(noise), MpegCheck::NotMpeg);
    // The header promises 417 bytes, and only 12 are there.
    const Bytes lonelySync = {0xFF, 0xFB, 0x90, 0x64, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(check(lonelySync), MpegCheck::Truncated);  // one header at the start whose frame is cut off
}

}  // namespace
}  // namespace media
