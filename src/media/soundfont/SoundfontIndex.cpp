#include "media/soundfont/SoundfontIndex.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace media {
namespace {

// SoundFont 2.01: the generators that name an instrument (in a preset zone) and a sample (in an
// instrument zone), the sample types, and the width of each preset-data record.
constexpr std::uint16_t kInstrumentGen = 41;
constexpr std::uint16_t kSampleGen = 53;
constexpr std::uint16_t kRomSample = 0x8000;
constexpr std::uint16_t kLinkedTypes = 2 | 4 | 8;  // right, left, linked
constexpr std::uint16_t kCompressedSample = 0x10;  // SoundFont 3's Ogg Vorbis
constexpr std::size_t kPhdr = 38, kBag = 4, kMod = 10, kGen = 4, kInst = 22, kShdr = 46;

// The most records of the lists the format's 16-bit indices point into (generators, modulators), and the
// INFO chunks looked through for the version.
constexpr std::size_t kMaxRecords = 65536;
constexpr int kInfoChunksRead = 16;
constexpr std::uint32_t kMaxInfoBytes = 1 << 20;

// Frames of the original kept on each side of a sample: what interpolation and the loop guards may read.
constexpr std::uint32_t kLeadFrames = 8;
constexpr std::uint32_t kTrailFrames = 46;  // the format's own zero padding after every sample

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

bool readAt(int fd, std::uint64_t offset, void* to, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(to);
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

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

// Appends a chunk header; returns where its size goes, to be filled once the body is written.
std::size_t beginChunk(std::vector<unsigned char>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    return out.size() - 4;
}
void endChunk(std::vector<unsigned char>& out, std::size_t sizeAt)
{
    put32(out.data() + sizeAt, static_cast<std::uint32_t>(out.size() - sizeAt - 4));
}

}  // namespace

// Which of a list of records are kept, and the new index of each kept one.
class SoundfontIndex::Keep {
public:
    explicit Keep(std::size_t count) : m_new(count, kGone) {}
    void mark(std::size_t i) { m_new[i] = 0; }
    bool kept(std::size_t i) const { return m_new[i] != kGone; }
    // Numbers the kept ones in their original order; returns how many there are.
    std::size_t number()
    {
        std::uint32_t next = 0;
        for (auto& n : m_new) {
            if (n != kGone) n = next++;
        }
        return next;
    }
    std::uint32_t operator[](std::size_t i) const { return m_new[i]; }

private:
    static constexpr std::uint32_t kGone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> m_new;
};

bool SoundfontPart::read(std::uint64_t offset, void* to, std::uint64_t count) const
{
    if (offset > m_size || count > m_size - offset) return false;
    auto* out = static_cast<unsigned char*>(to);
    const auto fromMemory = [&](const std::vector<unsigned char>& bytes, std::uint64_t start) {
        if (count == 0 || offset < start || offset >= start + bytes.size()) return;
        const std::uint64_t n = std::min<std::uint64_t>(count, start + bytes.size() - offset);
        std::memcpy(out, bytes.data() + (offset - start), static_cast<std::size_t>(n));
        out += n;
        offset += n;
        count -= n;
    };
    fromMemory(m_head, 0);
    for (const Stretch& s : m_data) {
        if (count == 0 || offset >= s.at + s.size) continue;
        const std::uint64_t n = std::min<std::uint64_t>(count, s.at + s.size - offset);
        if (!readAt(m_fd, s.source + (offset - s.at), out, static_cast<std::size_t>(n))) return false;
        out += n;
        offset += n;
        count -= n;
    }
    fromMemory(m_tail, m_size - m_tail.size());
    return count == 0;
}

SoundfontIndex::~SoundfontIndex()
{
    if (m_fd >= 0) ::close(m_fd);
}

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

SoundfontIndex::Written SoundfontIndex::copyLevel(const Level& level, const std::vector<std::size_t>& kept,
                                                  const Keep& keep)
{
    Written out;
    const auto append = [](std::vector<unsigned char>& to, const unsigned char* record, std::size_t width) {
        to.insert(to.end(), record, record + width);
        return to.size() - width;
    };
    // Where the next zone, generator and modulator go: what a header or a zone points to.
    const auto next = [&out](std::vector<unsigned char>& records, std::size_t at, std::size_t field) {
        put16(records.data() + at + field, static_cast<std::uint32_t>(out.bags.size() / kBag));
    };
    const auto nextOfZone = [&out](std::size_t at) {
        put16(out.bags.data() + at, static_cast<std::uint32_t>(out.gens.size() / kGen));
        put16(out.bags.data() + at + 2, static_cast<std::uint32_t>(out.mods.size() / kMod));
    };
    const Records& headers = level.headers;
    for (std::size_t h : kept) {
        next(out.headers, append(out.headers, headers.at(h), headers.width), level.bagField);
        for (std::size_t bag = le16(headers.at(h) + level.bagField); bag < le16(headers.at(h + 1) + level.bagField);
             ++bag) {
            nextOfZone(append(out.bags, level.bags.at(bag), kBag));
            for (std::size_t g = le16(level.bags.at(bag)); g < le16(level.bags.at(bag + 1)); ++g) {
                const std::size_t at = append(out.gens, level.gens.at(g), kGen);
                if (le16(level.gens.at(g)) == level.renumber)
                    put16(out.gens.data() + at + 2, keep[le16(level.gens.at(g) + 2)]);
            }
            for (std::size_t m = le16(level.bags.at(bag) + 2); m < le16(level.bags.at(bag + 1) + 2); ++m)
                append(out.mods, level.mods.at(m), kMod);
        }
    }
    // Each list ends with its terminal record, pointing just past the last real one.
    const auto terminal = [](const Records& records) { return records.at(records.count() - 1); };
    next(out.headers, append(out.headers, terminal(headers), headers.width), level.bagField);
    nextOfZone(append(out.bags, terminal(level.bags), kBag));
    append(out.gens, terminal(level.gens), kGen);
    append(out.mods, terminal(level.mods), kMod);
    return out;
}

// Which samples' frames a part holds, of the original: `first` to `last`, excluded.
struct SoundfontIndex::Range {
    std::uint32_t first, last;
};

SoundfontPart SoundfontIndex::part(const ProgramSet& programs) const
{
    // Presets, then the instruments their zones name, then the samples those instruments' zones name
    // (with the other half of a stereo pair).
    Keep keepInst(m_inst.count() - 1);
    Keep keepSample(m_shdr.count() - 1);
    const std::vector<std::size_t> keptPresets = markPresets(programs, keepInst);
    markSamples(keepInst, keepSample);
    keepInst.number();
    keepSample.number();

    SoundfontPart part;
    part.m_fd = m_fd;
    part.m_presets = keptPresets.size();
    const std::vector<Range> merged = sampleRanges(keepSample);
    const std::vector<std::uint64_t> placed = placeStretches(merged, part);
    const std::vector<unsigned char> shdr = movedSampleHeaders(keepSample, merged, placed, part);

    // The preset data: each kept header with its zones, generators and modulators, renumbered.
    std::vector<std::size_t> keptInsts;
    for (std::size_t i = 0; i + 1 < m_inst.count(); ++i) {
        if (keepInst.kept(i)) keptInsts.push_back(i);
    }
    const Written presetLevel = copyLevel({m_phdr, 24, m_pbag, m_pgen, m_pmod, kInstrumentGen}, keptPresets, keepInst);
    const Written instrumentLevel = copyLevel({m_inst, 20, m_ibag, m_igen, m_imod, kSampleGen}, keptInsts, keepSample);
    writeFile(part, presetLevel, instrumentLevel, shdr);
    return part;
}

void SoundfontIndex::markNamed(const Level& level, std::size_t header, Keep& keep)
{
    const Records& headers = level.headers;
    for (std::size_t bag = le16(headers.at(header) + level.bagField);
         bag < le16(headers.at(header + 1) + level.bagField); ++bag) {
        for (std::size_t g = le16(level.bags.at(bag)); g < le16(level.bags.at(bag + 1)); ++g) {
            if (le16(level.gens.at(g)) == level.renumber) keep.mark(le16(level.gens.at(g) + 2));
        }
    }
}

std::vector<std::size_t> SoundfontIndex::markPresets(const ProgramSet& programs, Keep& keepInst) const
{
    std::vector<std::size_t> kept;
    const Level presets{m_phdr, 24, m_pbag, m_pgen, m_pmod, kInstrumentGen};
    for (std::size_t p = 0; p + 1 < m_phdr.count(); ++p) {
        const std::uint16_t program = le16(m_phdr.at(p) + 20);
        if (program >= programs.size() || !programs.test(program)) continue;
        kept.push_back(p);
        markNamed(presets, p, keepInst);
    }
    return kept;
}

void SoundfontIndex::markSamples(const Keep& keepInst, Keep& keepSample) const
{
    const Level instruments{m_inst, 20, m_ibag, m_igen, m_imod, kSampleGen};
    for (std::size_t i = 0; i + 1 < m_inst.count(); ++i) {
        if (keepInst.kept(i)) markNamed(instruments, i, keepSample);
    }
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        const std::uint16_t link = le16(m_shdr.at(s) + 42);
        if (keepSample.kept(s) && (le16(m_shdr.at(s) + 44) & kLinkedTypes) != 0 && link + 1u < m_shdr.count())
            keepSample.mark(link);
    }
}

// Each kept sample with the frames around it; where samples share data (or their surrounding frames
// overlap), their ranges are one, to be copied once. In the order of the original.
std::vector<SoundfontIndex::Range> SoundfontIndex::sampleRanges(const Keep& keepSample) const
{
    std::vector<Range> ranges;
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        if (!keepSample.kept(s)) continue;
        const std::uint32_t start = le32(m_shdr.at(s) + 20);
        const std::uint32_t first = start > kLeadFrames ? start - kLeadFrames : 0;
        const std::uint32_t last = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(m_sampleFrames, std::uint64_t{le32(m_shdr.at(s) + 24)} + kTrailFrames));
        ranges.push_back({first, last});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().last)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

// The part's sample data: the ranges as stretches of the original, one after the other; returns where
// each begins in the part, in frames.
std::vector<std::uint64_t> SoundfontIndex::placeStretches(const std::vector<Range>& merged, SoundfontPart& part) const
{
    std::uint64_t frames = 0;
    std::vector<std::uint64_t> placed;
    for (const Range& r : merged) {
        placed.push_back(frames);
        part.m_data.push_back({0, std::uint64_t{r.last - r.first} * 2, m_sampleOffset + std::uint64_t{r.first} * 2});
        frames += r.last - r.first;
    }
    part.m_sampleBytes = frames * 2;
    return placed;
}

// The kept samples' headers, moved to where their stretch lies, and the terminal one.
std::vector<unsigned char> SoundfontIndex::movedSampleHeaders(const Keep& keepSample, const std::vector<Range>& merged,
                                                              const std::vector<std::uint64_t>& placed,
                                                              SoundfontPart& part) const
{
    std::vector<unsigned char> shdr;
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        if (!keepSample.kept(s)) continue;
        const unsigned char* from = m_shdr.at(s);
        const std::uint32_t start = le32(from + 20);
        const auto in = std::upper_bound(merged.begin(), merged.end(), start,
                                         [](std::uint32_t frame, const Range& r) { return frame < r.first; }) -
                        1;
        const std::uint64_t base = placed[static_cast<std::size_t>(in - merged.begin())];
        const auto moved = [&](std::uint32_t frame) { return static_cast<std::uint32_t>(frame - in->first + base); };
        const std::size_t at = shdr.size();
        shdr.insert(shdr.end(), from, from + kShdr);
        for (std::size_t field : {20, 24, 28, 32}) put32(shdr.data() + at + field, moved(le32(from + field)));
        const std::uint16_t link = le16(from + 42);
        put16(shdr.data() + at + 42, link + 1u < m_shdr.count() && keepSample.kept(link) ? keepSample[link] : 0);
        ++part.m_samples;
    }
    const unsigned char* eos = m_shdr.at(m_shdr.count() - 1);
    shdr.insert(shdr.end(), eos, eos + kShdr);
    return shdr;
}

// The file: RIFF, INFO with the version alone, the sample list, the preset list.
void SoundfontIndex::writeFile(SoundfontPart& part, const Written& presetLevel, const Written& instrumentLevel,
                               const std::vector<unsigned char>& shdr) const
{
    std::vector<unsigned char>& head = part.m_head;
    const std::size_t riffSize = beginChunk(head, "RIFF");
    head.insert(head.end(), {'s', 'f', 'b', 'k'});
    const std::size_t infoSize = beginChunk(head, "LIST");
    head.insert(head.end(), {'I', 'N', 'F', 'O'});
    const std::size_t versionSize = beginChunk(head, "ifil");
    head.insert(head.end(), m_version.begin(), m_version.end());
    endChunk(head, versionSize);
    endChunk(head, infoSize);
    const std::size_t sdtaSize = beginChunk(head, "LIST");
    head.insert(head.end(), {'s', 'd', 't', 'a'});
    const std::size_t smplSize = beginChunk(head, "smpl");
    put32(head.data() + smplSize, static_cast<std::uint32_t>(part.m_sampleBytes));
    put32(head.data() + sdtaSize, static_cast<std::uint32_t>(4 + 8 + part.m_sampleBytes));

    std::uint64_t dataAt = head.size();
    for (SoundfontPart::Stretch& s : part.m_data) {
        s.at = dataAt;
        dataAt += s.size;
    }
    std::vector<unsigned char>& tail = part.m_tail;
    const std::size_t pdtaSize = beginChunk(tail, "LIST");
    tail.insert(tail.end(), {'p', 'd', 't', 'a'});
    const std::pair<const char*, const std::vector<unsigned char>*> lists[] = {
        {"phdr", &presetLevel.headers},  {"pbag", &presetLevel.bags},        {"pmod", &presetLevel.mods},
        {"pgen", &presetLevel.gens},     {"inst", &instrumentLevel.headers}, {"ibag", &instrumentLevel.bags},
        {"imod", &instrumentLevel.mods}, {"igen", &instrumentLevel.gens},    {"shdr", &shdr}};
    for (const auto& [id, records] : lists) {
        const std::size_t size = beginChunk(tail, id);
        tail.insert(tail.end(), records->begin(), records->end());
        endChunk(tail, size);
    }
    endChunk(tail, pdtaSize);
    part.m_size = dataAt + tail.size();
    put32(head.data() + riffSize, static_cast<std::uint32_t>(part.m_size - 8));
}

}  // namespace media
