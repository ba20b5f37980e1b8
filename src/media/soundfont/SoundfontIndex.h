#pragma once
// A soundfont taken apart by program number, so that a synthesizer holds only the presets a song can
// choose. A song picks presets by program change alone (in any bank, falling back to bank 0 and to
// program 0), so the presets of its programs and of program 0, in every bank, choose and sound exactly as
// the whole soundfont would, with a fraction of its samples and zones in memory.
//
// A part is a soundfont file of its own, built in memory: the original's version, the kept presets,
// instruments and samples renumbered in their original order, and the sample data they name (each
// sample with the frames around it, every stretch of the original once however many samples share it)
// read from the original file as the part is read.
//
// No size the file declares is trusted: every list is read only when it lies inside the file and holds
// no more records than the limits below, which no General MIDI soundfont comes near (a large one of
// 140 MB has a few hundred presets and a few thousand samples); nor is an INFO list over 1 MiB.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

using ProgramSet = std::bitset<128>;

constexpr std::size_t kMaxSoundfontPresets = 4096;
constexpr std::size_t kMaxSoundfontInstruments = 8192;
constexpr std::size_t kMaxSoundfontSamples = 16384;
constexpr std::size_t kMaxSoundfontZones = 32768;  // of the presets, and again of the instruments

class SoundfontPart {
public:
    // The part's length as a file.
    std::uint64_t size() const { return m_size; }
    // Copies `count` bytes from `offset` of the part into `to`; false past its end or when the original
    // file cannot be read. Thread-safety: any thread (the original is read with pread).
    bool read(std::uint64_t offset, void* to, std::uint64_t count) const;

    std::size_t presets() const { return m_presets; }
    std::size_t samples() const { return m_samples; }
    // The bytes of sample data the part holds.
    std::uint64_t sampleBytes() const { return m_sampleBytes; }

private:
    friend class SoundfontWriter;
    // Where a stretch of the part's bytes comes from: m_head or m_tail, or the original file.
    struct Stretch {
        std::uint64_t at;  // offset in the part
        std::uint64_t size;
        std::uint64_t source;  // offset in the original file
    };
    int m_fd = -1;                      // the index's; the index outlives its parts' loading
    std::vector<unsigned char> m_head;  // RIFF header, INFO, the sample chunk's header
    std::vector<Stretch> m_data;        // the sample data, stretch after stretch, right after m_head
    std::vector<unsigned char> m_tail;  // the preset data, right after the samples
    std::uint64_t m_size = 0;
    std::size_t m_presets = 0;
    std::size_t m_samples = 0;
    std::uint64_t m_sampleBytes = 0;
};

class SoundfontIndex {
public:
    // Why a file has no index: it is not one this can take apart (unreadable, malformed, compressed or
    // 24-bit samples, samples in ROM), and is loaded whole; or it holds more than the limits allow, and
    // is not loaded at all (FluidSynth's own loader takes minutes over tens of thousands of presets, and
    // allocates an INFO list as it is declared).
    enum class Refusal { None, LoadWhole, BeyondLimits };
    // The index of the SoundFont 2 file at `path`, or nullptr and the reason in `refusal`, and with
    // `reason` the same in a few words: the limit the file is past, or what keeps it from being taken apart.
    static std::unique_ptr<SoundfontIndex> open(const std::string& path, Refusal* refusal = nullptr,
                                                std::string* reason = nullptr);
    ~SoundfontIndex();
    SoundfontIndex(const SoundfontIndex&) = delete;
    SoundfontIndex& operator=(const SoundfontIndex&) = delete;

    // The soundfont of every preset whose program is in `programs`, in any bank, with the instruments and
    // samples they use. It reads from this index's file: keep the index while the part is read.
    SoundfontPart part(const ProgramSet& programs) const;

    std::size_t presetCount() const;

private:
    friend class SoundfontWriter;  // writes the parts out of what the index has read
    SoundfontIndex() = default;

    // A sub-chunk of the preset data: its records, each `width` bytes, the terminal one included.
    struct Records {
        std::vector<unsigned char> bytes;
        std::size_t width = 0;
        std::size_t count() const { return bytes.size() / width; }
        const unsigned char* at(std::size_t i) const { return bytes.data() + i * width; }
    };
    bool check() const;

    // The steps of open(). The places of the INFO, sdta and pdta lists' bodies, and their ends.
    struct Lists {
        std::array<std::uint64_t, 3> body{};
        std::array<std::uint64_t, 3> end{};
    };
    // One of pdta's record lists: its chunk's name, its records' width, how many it may hold (the
    // terminal one included) and where they go.
    struct RecordList {
        const char* id;
        std::size_t width;
        std::size_t limit;
        Records* records;
    };
    static constexpr std::size_t kRecordLists = 9;
    std::array<RecordList, kRecordLists> recordLists();
    Refusal findLists(std::uint64_t fileSize, Lists& lists, std::string* reason) const;
    Refusal sizeRecords(const Lists& lists, std::array<std::uint64_t, kRecordLists>& at, std::string* reason);
    bool readVersion(const Lists& lists);
    bool findSamples(const Lists& lists);
    bool readRecords(const std::array<std::uint64_t, kRecordLists>& at);

    int m_fd = -1;
    std::array<unsigned char, 4> m_version{};  // the ifil chunk's body
    std::uint64_t m_sampleOffset = 0;          // of the sample data in the file
    std::uint32_t m_sampleFrames = 0;
    Records m_phdr, m_pbag, m_pmod, m_pgen, m_inst, m_ibag, m_imod, m_igen, m_shdr;
};

}  // namespace media
