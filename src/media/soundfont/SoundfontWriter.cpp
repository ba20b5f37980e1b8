/*
 * Cuts a smaller soundfont out of an indexed one. part() marks what the wanted programs reach,
 * presets to instruments to samples, numbers the marks, lays out the sample ranges, moves the
 * sample headers, copies both zone levels and wraps it all in RIFF chunks. Sample frames are not
 * copied here: a part holds offsets into the original file, and SoundfontPart::read joins its
 * in-memory head and tail with reads of that file. The order counts: new numbers exist only after
 * Keep::number, and stretches get their offsets in the part only when writeFile has finished the
 * head.
 */
#include "media/soundfont/SoundfontWriter.h"

#include "media/soundfont/Sf2Format.h"

#include <algorithm>
#include <cstring>

namespace media {

using namespace sf2;

namespace {

// Frames of the original kept on each side of a sample: what interpolation and the loop guards may read.
constexpr std::uint32_t kLeadFrames = 8;
constexpr std::uint32_t kTrailFrames = 46;  // the format's own zero padding after every sample

// Appends a chunk header; returns where its size goes, to be filled once the body is written.
std::size_t beginChunk(std::vector<unsigned char>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    // An offset rather than a pointer, since the vector may move its bytes as the body grows.
    return out.size() - 4;
}
void endChunk(std::vector<unsigned char>& out, std::size_t sizeAt)
{
    // The size leaves out the id and the size field itself: INFO's size field lies at 16 and its
    // body ends at 36, so 36 - 16 - 4 = 16 is written.
    put32(out.data() + sizeAt, static_cast<std::uint32_t>(out.size() - sizeAt - 4));
}

}  // namespace

// Which of a list of records are kept, and the new index of each kept one.
class SoundfontWriter::Keep {
public:
    explicit Keep(std::size_t count) : m_new(count, kGone) {}
    // 0 only stands for "kept" until number() runs, so marking a record twice is harmless, but
    // marking one after number() would wipe its new index. `i` must be below the count given to
    // the constructor.
    void mark(std::size_t i) { m_new[i] = 0; }
    bool kept(std::size_t i) const { return m_new[i] != kGone; }
    // Numbers the kept ones in their original order; returns how many there are.
    std::size_t number()
    {
        // With records 1, 4 and 5 marked, they become 0, 1 and 2, and the rest stay kGone.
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

// Head, stretches and tail are tried in file order, and each moves `offset` on to where the next
// begins. With a head of 56 bytes, 100 bytes from offset 40 are 16 from the head and 84 from the
// stretches, or the tail once those run out. When the original cannot be read, `to` may already be
// partly filled.
bool SoundfontPart::read(std::uint64_t offset, void* to, std::uint64_t count) const
{
    // Subtracting instead of adding keeps a huge `count` from overflowing. A read of nothing at
    // the very end succeeds.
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
        // Stretches lie back to back in ascending order, so the first one not yet passed is the
        // one that holds `offset`.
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

SoundfontWriter::SoundfontWriter(const SoundfontIndex& index)
    : m_fd(index.m_fd),
      m_version(index.m_version),
      m_sampleOffset(index.m_sampleOffset),
      m_sampleFrames(index.m_sampleFrames),
      m_phdr(index.m_phdr),
      m_pbag(index.m_pbag),
      m_pmod(index.m_pmod),
      m_pgen(index.m_pgen),
      m_inst(index.m_inst),
      m_ibag(index.m_ibag),
      m_imod(index.m_imod),
      m_igen(index.m_igen),
      m_shdr(index.m_shdr)
{}

// Copies each record whole and then overwrites its pointers, so names, key ranges and the like
// pass through untouched. A pointer is the number of child records written so far, which is why a
// header goes before its zones and a zone before its generators and modulators. If the first kept
// preset has two zones with 3 and 4 generators, the second preset points to zone 2, and that zone
// to generator 7.
SoundfontWriter::Written SoundfontWriter::copyLevel(const Level& level, const std::vector<std::size_t>& kept,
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
        // A header's zones end where the next header's begin. `h + 1` is there even for the last
        // real header, because the terminal record follows it.
        for (std::size_t bag = le16(headers.at(h) + level.bagField); bag < le16(headers.at(h + 1) + level.bagField);
             ++bag) {
            nextOfZone(append(out.bags, level.bags.at(bag), kBag));
            for (std::size_t g = le16(level.bags.at(bag)); g < le16(level.bags.at(bag + 1)); ++g) {
                const std::size_t at = append(out.gens, level.gens.at(g), kGen);
                // The amount, two bytes into the generator, is the old index of an instrument or
                // sample. markNamed walked these same generators, so `keep` has a new number for
                // it.
                if (le16(level.gens.at(g)) == level.renumber)
                    put16(out.gens.data() + at + 2, keep[le16(level.gens.at(g) + 2)]);
            }
            for (std::size_t m = le16(level.bags.at(bag) + 2); m < le16(level.bags.at(bag + 1) + 2); ++m)
                append(out.mods, level.mods.at(m), kMod);
        }
    }
    // Each list ends with its terminal record, pointing just past the last real one.
    const auto terminal = [](const Records& records) { return records.at(records.count() - 1); };
    // The pointers are set like those of a real record, which closes the last header's and the
    // last zone's range. With nothing kept, the lists hold just these terminal records, pointing
    // to 0.
    next(out.headers, append(out.headers, terminal(headers), headers.width), level.bagField);
    nextOfZone(append(out.bags, terminal(level.bags), kBag));
    append(out.gens, terminal(level.gens), kGen);
    append(out.mods, terminal(level.mods), kMod);
    return out;
}

// Which samples' frames a part holds, of the original: `first` to `last`, excluded.
struct SoundfontWriter::Range {
    std::uint32_t first, last;
};

SoundfontPart SoundfontWriter::part(const ProgramSet& programs) const
{
    // Presets, then the instruments their zones name, then the samples those instruments' zones name
    // (with the other half of a stereo pair).
    Keep keepInst(m_inst.count() - 1);
    // One slot fewer than there are records, as the terminal record is not a sample.
    Keep keepSample(m_shdr.count() - 1);
    const std::vector<std::size_t> keptPresets = markPresets(programs, keepInst);
    markSamples(keepInst, keepSample);
    // Numbering waits until all marking is done: a mark made later would shift the numbers after
    // it.
    keepInst.number();
    keepSample.number();

    SoundfontPart part;
    part.m_fd = m_fd;
    part.m_presets = keptPresets.size();
    // `merged` and `placed` run in parallel: placed[i] is the first frame of merged[i] in the
    // part.
    const std::vector<Range> merged = sampleRanges(keepSample);
    const std::vector<std::uint64_t> placed = placeStretches(merged, part);
    const std::vector<unsigned char> shdr = movedSampleHeaders(keepSample, merged, placed, part);

    // The preset data: each kept header with its zones, generators and modulators, renumbered.
    std::vector<std::size_t> keptInsts;
    // Ascending order matches the order in which Keep::number counted, so each instrument is
    // written at the index the preset generators were given.
    for (std::size_t i = 0; i + 1 < m_inst.count(); ++i) {
        if (keepInst.kept(i)) keptInsts.push_back(i);
    }
    // The zone index sits at byte 24 of a preset header, after the name, program and bank, and at
    // byte 20 of an instrument header, right after the name.
    const Written presetLevel = copyLevel({m_phdr, 24, m_pbag, m_pgen, m_pmod, kInstrumentGen}, keptPresets, keepInst);
    const Written instrumentLevel = copyLevel({m_inst, 20, m_ibag, m_igen, m_imod, kSampleGen}, keptInsts, keepSample);
    writeFile(part, presetLevel, instrumentLevel, shdr);
    return part;
}

// A zone without the `renumber` generator, such as a global zone, marks nothing.
void SoundfontWriter::markNamed(const Level& level, std::size_t header, Keep& keep)
{
    const Records& headers = level.headers;
    for (std::size_t bag = le16(headers.at(header) + level.bagField);
         bag < le16(headers.at(header + 1) + level.bagField); ++bag) {
        for (std::size_t g = le16(level.bags.at(bag)); g < le16(level.bags.at(bag + 1)); ++g) {
            if (le16(level.gens.at(g)) == level.renumber) keep.mark(le16(level.gens.at(g) + 2));
        }
    }
}

std::vector<std::size_t> SoundfontWriter::markPresets(const ProgramSet& programs, Keep& keepInst) const
{
    std::vector<std::size_t> kept;
    const Level presets{m_phdr, 24, m_pbag, m_pgen, m_pmod, kInstrumentGen};
    for (std::size_t p = 0; p + 1 < m_phdr.count(); ++p) {
        // The bank, in the two bytes after the program, is not looked at, so a program is kept in
        // all its banks.
        const std::uint16_t program = le16(m_phdr.at(p) + 20);
        // The range test comes first because bitset::test throws for a position of 128 or more.
        if (program >= programs.size() || !programs.test(program)) continue;
        kept.push_back(p);
        markNamed(presets, p, keepInst);
    }
    return kept;
}

void SoundfontWriter::markSamples(const Keep& keepInst, Keep& keepSample) const
{
    const Level instruments{m_inst, 20, m_ibag, m_igen, m_imod, kSampleGen};
    for (std::size_t i = 0; i + 1 < m_inst.count(); ++i) {
        if (keepInst.kept(i)) markNamed(instruments, i, keepSample);
    }
    // Marks change while the loop runs: a partner further on is visited in its turn and its link
    // followed too, while an earlier one is not visited again. For two halves that name each
    // other, one pass is enough.
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        const std::uint16_t link = le16(m_shdr.at(s) + 42);
        // The link counts only for the linked sample types. `link + 1u` shuts out the terminal
        // record, for which Keep has no slot.
        if (keepSample.kept(s) && (le16(m_shdr.at(s) + 44) & kLinkedTypes) != 0 && link + 1u < m_shdr.count())
            keepSample.mark(link);
    }
}

// Each kept sample with the frames around it; where samples share data (or their surrounding frames
// overlap), their ranges are one, to be copied once. In the order of the original.
std::vector<SoundfontWriter::Range> SoundfontWriter::sampleRanges(const Keep& keepSample) const
{
    std::vector<Range> ranges;
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        if (!keepSample.kept(s)) continue;
        const std::uint32_t start = le32(m_shdr.at(s) + 20);
        // Without the test, a start below 8 would wrap round to a huge unsigned frame: 100 gives
        // 92, but 5 gives 0.
        const std::uint32_t first = start > kLeadFrames ? start - kLeadFrames : 0;
        // The sum is made in 64 bits so that an end near the 32-bit limit cannot wrap, then cut to
        // the frames the file has. An end of 1000 gives 1046.
        const std::uint32_t last = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(m_sampleFrames, std::uint64_t{le32(m_shdr.at(s) + 24)} + kTrailFrames));
        ranges.push_back({first, last});
    }
    // Merging looks only at the last range so far, which works only when the ranges come sorted by
    // their first frame.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        // Ranges that merely touch are joined too: 92 to 1046 and 1038 to 2046 become 92 to 2046.
        // The maximum keeps a range lying wholly inside the last one from shortening it.
        if (!merged.empty() && r.first <= merged.back().last)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

// The part's sample data: the ranges as stretches of the original, one after the other; returns where
// each begins in the part, in frames.
std::vector<std::uint64_t> SoundfontWriter::placeStretches(const std::vector<Range>& merged, SoundfontPart& part) const
{
    std::uint64_t frames = 0;
    std::vector<std::uint64_t> placed;
    for (const Range& r : merged) {
        placed.push_back(frames);
        // The offset in the part stays 0 until writeFile knows the head's length. A frame is two
        // bytes, so ranges 92 to 1046 and 5000 to 6000 are placed at frames 0 and 954 and make
        // 3908 bytes.
        part.m_data.push_back({0, std::uint64_t{r.last - r.first} * 2, m_sampleOffset + std::uint64_t{r.first} * 2});
        frames += r.last - r.first;
    }
    part.m_sampleBytes = frames * 2;
    return placed;
}

// The kept samples' headers, moved to where their stretch lies, and the terminal one.
std::vector<unsigned char> SoundfontWriter::movedSampleHeaders(const Keep& keepSample, const std::vector<Range>& merged,
                                                               const std::vector<std::uint64_t>& placed,
                                                               SoundfontPart& part) const
{
    std::vector<unsigned char> shdr;
    for (std::size_t s = 0; s + 1 < m_shdr.count(); ++s) {
        if (!keepSample.kept(s)) continue;
        const unsigned char* from = m_shdr.at(s);
        const std::uint32_t start = le32(from + 20);
        // upper_bound finds the first range beginning past the sample's start, and the one before
        // it holds the sample. Stepping back is possible because the sample's own range, which
        // begins no later than its start, went into `merged`.
        const auto in = std::upper_bound(merged.begin(), merged.end(), start,
                                         [](std::uint32_t frame, const Range& r) { return frame < r.first; }) -
                        1;
        const std::uint64_t base = placed[static_cast<std::size_t>(in - merged.begin())];
        // With the range from 5000 placed at frame 954, frame 5008 moves to 962.
        const auto moved = [&](std::uint32_t frame) { return static_cast<std::uint32_t>(frame - in->first + base); };
        const std::size_t at = shdr.size();
        shdr.insert(shdr.end(), from, from + kShdr);
        // Start, end, loop start and loop end all shift by the same amount, so the sample's length
        // and loop stay as they were.
        for (std::size_t field : {20, 24, 28, 32}) put32(shdr.data() + at + field, moved(le32(from + field)));
        const std::uint16_t link = le16(from + 42);
        // A link to a sample left out, or past the last real one, becomes 0, as its old index
        // would name some other sample here. The bounds test must come before kept().
        put16(shdr.data() + at + 42, link + 1u < m_shdr.count() && keepSample.kept(link) ? keepSample[link] : 0);
        ++part.m_samples;
    }
    const unsigned char* eos = m_shdr.at(m_shdr.count() - 1);
    shdr.insert(shdr.end(), eos, eos + kShdr);
    return shdr;
}

// The file: RIFF, INFO with the version alone, the sample list, the preset list.
void SoundfontWriter::writeFile(SoundfontPart& part, const Written& presetLevel, const Written& instrumentLevel,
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
    // These two sizes are set by hand, since endChunk would count only the bytes in `head` and the
    // samples are not there. For 3908 sample bytes the list holds 3920: 4 for its type, 8 for the
    // smpl header, and the samples.
    put32(head.data() + smplSize, static_cast<std::uint32_t>(part.m_sampleBytes));
    put32(head.data() + sdtaSize, static_cast<std::uint32_t>(4 + 8 + part.m_sampleBytes));

    // The head has its final length here, 56 bytes, so the first stretch begins at 56. Anything
    // appended to it later would put each stretch's offset wrong.
    std::uint64_t dataAt = head.size();
    for (SoundfontPart::Stretch& s : part.m_data) {
        s.at = dataAt;
        dataAt += s.size;
    }
    std::vector<unsigned char>& tail = part.m_tail;
    const std::size_t pdtaSize = beginChunk(tail, "LIST");
    tail.insert(tail.end(), {'p', 'd', 't', 'a'});
    // SoundFont 2 fixes the order of these nine chunks.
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
    // Written last, as it needs the whole length. RIFF leaves its own id and size field, 8 bytes,
    // out of the count.
    put32(head.data() + riffSize, static_cast<std::uint32_t>(part.m_size - 8));
}

}  // namespace media
