#include "media/soundfont/SoundfontIndex.h"

#include "media/soundfont/Sf2Format.h"
#include "media/soundfont/SoundfontWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace media {

using namespace sf2;

namespace {

// The most records of the lists the format's 16-bit indices point into (generators, modulators), and the
// INFO chunks looked through for the version.
constexpr std::size_t kMaxRecords = 65536;
constexpr int kInfoChunksRead = 16;
constexpr std::uint32_t kMaxInfoBytes = 1 << 20;

struct ChunkHeader {
    std::array<char, 4> id{};
    std::uint32_t size = 0;
    bool is(const char* name) const { return std::memcmp(id.data(), name, 4) == 0; }
};

bool readHeader(int fd, std::uint64_t offset, std::uint64_t end, ChunkHeader& header)
{
    unsigned char raw[8];
    if (end < offset + 8 || !readAt(fd, offset, raw, 8)) return false;
    std::memcpy(header.id.data(), raw, 4);
    header.size = le32(raw + 4);
    return header.size <= end - offset - 8;
}

std::uint64_t padded(std::uint32_t size) { return std::uint64_t{size} + (size & 1u); }

// What the records of a pdta list are, in the words of the limits.
std::string recordsOf(const char* id)
{
    const std::string list(id);
    if (list == "phdr") return "presets";
    if (list == "inst") return "instruments";
    if (list == "shdr") return "samples";
    if (list == "pbag") return "preset zones";
    if (list == "ibag") return "instrument zones";
    return list + " records";
}

// Gives `refusal` back, and its reason in `reason` when the caller wants one.
SoundfontIndex::Refusal refuse(SoundfontIndex::Refusal refusal, std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return refusal;
}

}  // namespace

SoundfontIndex::~SoundfontIndex()
{
    if (m_fd >= 0) ::close(m_fd);
}

SoundfontPart SoundfontIndex::part(const ProgramSet& programs) const { return SoundfontWriter(*this).part(programs); }

std::size_t SoundfontIndex::presetCount() const { return m_phdr.count() - 1; }

std::unique_ptr<SoundfontIndex> SoundfontIndex::open(const std::string& path, Refusal* refusal, std::string* reason)
{
    Refusal ignored = Refusal::None;
    Refusal& why = refusal != nullptr ? *refusal : ignored;
    why = Refusal::LoadWhole;
    std::unique_ptr<SoundfontIndex> index(new SoundfontIndex);
    index->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status{};
    if (index->m_fd < 0 || ::fstat(index->m_fd, &status) != 0) {
        refuse(why, reason, std::error_code(errno, std::generic_category()).message());
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(why, reason, "not a regular file");
        return nullptr;
    }

    Lists lists;
    std::array<std::uint64_t, kRecordLists> at{};
    why = index->findLists(static_cast<std::uint64_t>(status.st_size), lists, reason);
    if (why == Refusal::None) why = index->sizeRecords(lists, at, reason);
    if (why != Refusal::None) return nullptr;
    why = Refusal::LoadWhole;
    if (!index->readVersion(lists)) {
        refuse(why, reason, "not a SoundFont 2.0x file");
        return nullptr;
    }
    if (!index->findSamples(lists)) {
        refuse(why, reason, "no 16-bit sample data alone");
        return nullptr;
    }
    if (!index->readRecords(at) || !index->check()) {
        refuse(why, reason, "its preset data do not hold together");
        return nullptr;
    }
    why = Refusal::None;
    return index;
}

// The RIFF form and its three lists, in the order the format gives them; only their places are read here.
SoundfontIndex::Refusal SoundfontIndex::findLists(std::uint64_t fileSize, Lists& lists, std::string* reason) const
{
    ChunkHeader riff;
    char form[4];
    if (!readHeader(m_fd, 0, fileSize, riff) || !riff.is("RIFF") || !readAt(m_fd, 8, form, 4) ||
        std::memcmp(form, "sfbk", 4) != 0)
        return refuse(Refusal::LoadWhole, reason, "not a RIFF sfbk file");
    const std::uint64_t riffEnd = 8 + std::uint64_t{riff.size};
    std::uint64_t pos = 12;
    const char* names[] = {"INFO", "sdta", "pdta"};
    for (int i = 0; i < 3; ++i) {
        ChunkHeader list;
        char type[4];
        if (!readHeader(m_fd, pos, riffEnd, list) || !list.is("LIST") || list.size < 4 ||
            !readAt(m_fd, pos + 8, type, 4) || std::memcmp(type, names[i], 4) != 0)
            return refuse(Refusal::LoadWhole, reason, std::string("no ") + names[i] + " list where it belongs");
        // The INFO list is a few text fields, none over 64 KiB: one far longer is built to be allocated,
        // and FluidSynth's own loader would read it whole.
        if (i == 0 && list.size > kMaxInfoBytes)
            return refuse(Refusal::BeyondLimits, reason,
                          "an INFO list of " + std::to_string(list.size) + " bytes, over the limit of 1 MiB");
        lists.body[i] = pos + 12;
        lists.end[i] = pos + 8 + list.size;
        pos += 8 + padded(list.size);
    }
    return Refusal::None;
}

std::array<SoundfontIndex::RecordList, SoundfontIndex::kRecordLists> SoundfontIndex::recordLists()
{
    return {{{"phdr", kPhdr, kMaxSoundfontPresets + 1, &m_phdr},
             {"pbag", kBag, kMaxSoundfontZones + 1, &m_pbag},
             {"pmod", kMod, kMaxRecords, &m_pmod},
             {"pgen", kGen, kMaxRecords, &m_pgen},
             {"inst", kInst, kMaxSoundfontInstruments + 1, &m_inst},
             {"ibag", kBag, kMaxSoundfontZones + 1, &m_ibag},
             {"imod", kMod, kMaxRecords, &m_imod},
             {"igen", kGen, kMaxRecords, &m_igen},
             {"shdr", kShdr, kMaxSoundfontSamples + 1, &m_shdr}}};
}

// pdta: the nine record lists, in order, each within its limit before a byte of it is read; `at` gets
// where each one's records begin.
SoundfontIndex::Refusal SoundfontIndex::sizeRecords(const Lists& lists, std::array<std::uint64_t, kRecordLists>& at,
                                                    std::string* reason)
{
    const auto wants = recordLists();
    std::uint64_t next = lists.body[2];
    for (std::size_t i = 0; i < wants.size(); ++i) {
        ChunkHeader sub;
        const RecordList& want = wants[i];
        if (!readHeader(m_fd, next, lists.end[2], sub) || !sub.is(want.id) || sub.size == 0 ||
            sub.size % want.width != 0)
            return refuse(Refusal::LoadWhole, reason, std::string("no well-formed ") + want.id + " chunk");
        if (sub.size / want.width > want.limit)
            return refuse(Refusal::BeyondLimits, reason,
                          std::to_string(sub.size / want.width - 1) + " " + recordsOf(want.id) +
                              ", over the limit of " + std::to_string(want.limit - 1));
        want.records->width = want.width;
        at[i] = next + 8;
        want.records->bytes.resize(sub.size);  // within the limit, and inside the file
        next += 8 + padded(sub.size);
    }
    return Refusal::None;
}

// INFO: a version 2 file (3 is compressed samples). The version comes first in any real file; a list
// that does not give it early is not walked any further, whatever size it declares.
bool SoundfontIndex::readVersion(const Lists& lists)
{
    std::uint64_t infoAt = lists.body[0];
    for (int chunk = 0; chunk < kInfoChunksRead && infoAt < lists.end[0]; ++chunk) {
        ChunkHeader sub;
        if (!readHeader(m_fd, infoAt, lists.end[0], sub)) return false;
        if (sub.is("ifil"))
            return sub.size == 4 && readAt(m_fd, infoAt + 8, m_version.data(), 4) && le16(m_version.data()) == 2;
        infoAt += 8 + padded(sub.size);
    }
    return false;
}

// sdta: 16-bit samples alone; a 24-bit file's low bytes are loaded whole.
bool SoundfontIndex::findSamples(const Lists& lists)
{
    bool haveSamples = false;
    for (std::uint64_t from = lists.body[1]; from < lists.end[1];) {
        ChunkHeader sub;
        if (!readHeader(m_fd, from, lists.end[1], sub) || sub.is("sm24")) return false;
        if (sub.is("smpl")) {
            if (haveSamples || sub.size % 2 != 0) return false;
            haveSamples = true;
            m_sampleOffset = from + 8;
            m_sampleFrames = sub.size / 2;
        }
        from += 8 + padded(sub.size);
    }
    return haveSamples;
}

bool SoundfontIndex::readRecords(const std::array<std::uint64_t, kRecordLists>& at)
{
    const auto wants = recordLists();
    for (std::size_t i = 0; i < wants.size(); ++i) {
        Records& records = *wants[i].records;
        if (!readAt(m_fd, at[i], records.bytes.data(), records.bytes.size())) return false;
    }
    return true;
}

// The lists point into each other in order, every instrument and sample named exists, and every sample
// lies inside the sample data with its loop inside it: then a part holds all its presets need.
bool SoundfontIndex::check() const
{
    if (m_phdr.count() < 2 || m_inst.count() < 2 || m_shdr.count() < 2) return false;
    // Each header's first zone (or each zone's first generator and modulator) follows the one before,
    // and the terminal record's closes the list it points into.
    const auto ordered = [](const Records& headers, std::size_t field, const Records& into) {
        std::uint16_t last = 0;
        for (std::size_t i = 0; i < headers.count(); ++i) {
            const std::uint16_t first = le16(headers.at(i) + field);
            if (first < last || first >= into.count()) return false;
            last = first;
        }
        return true;
    };
    if (!ordered(m_phdr, 24, m_pbag) || !ordered(m_pbag, 0, m_pgen) || !ordered(m_pbag, 2, m_pmod) ||
        !ordered(m_inst, 20, m_ibag) || !ordered(m_ibag, 0, m_igen) || !ordered(m_ibag, 2, m_imod))
        return false;
    for (std::size_t i = 0; i < m_pgen.count(); ++i) {
        if (le16(m_pgen.at(i)) == kInstrumentGen && le16(m_pgen.at(i) + 2) >= m_inst.count() - 1) return false;
    }
    for (std::size_t i = 0; i < m_igen.count(); ++i) {
        if (le16(m_igen.at(i)) == kSampleGen && le16(m_igen.at(i) + 2) >= m_shdr.count() - 1) return false;
    }
    for (std::size_t i = 0; i + 1 < m_shdr.count(); ++i) {
        const unsigned char* s = m_shdr.at(i);
        const std::uint32_t start = le32(s + 20), end = le32(s + 24), loopStart = le32(s + 28), loopEnd = le32(s + 32);
        const std::uint16_t type = le16(s + 44);
        if ((type & (kRomSample | kCompressedSample)) != 0) return false;
        if (!(start <= loopStart && loopStart <= loopEnd && loopEnd <= end && end <= m_sampleFrames)) return false;
    }
    return true;
}

}  // namespace media
