#pragma once
// The writer of a soundfont's parts (see SoundfontIndex.h): out of what an index has read, the file of the
// presets of some programs with the instruments and samples they use, renumbered in their original order,
// and the sample data they name as stretches of the original file.

#include "media/soundfont/SoundfontIndex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

class SoundfontWriter {
public:
    // The writer keeps `index`'s records by reference: it lives no longer than the index.
    explicit SoundfontWriter(const SoundfontIndex& index);

    // SoundfontIndex::part.
    SoundfontPart part(const ProgramSet& programs) const;

private:
    using Records = SoundfontIndex::Records;

    class Keep;  // which records of a list are kept, and their new numbers

    // One level of the preset data: headers, each pointing (at `bagField`) to its first zone, each zone to
    // its first generator and modulator; `renumber` is the generator naming the level below.
    struct Level {
        const Records& headers;
        std::size_t bagField;
        const Records& bags;
        const Records& gens;
        const Records& mods;
        std::uint16_t renumber;
    };
    struct Written {
        std::vector<unsigned char> headers, bags, gens, mods;
    };
    // The headers `kept` of a level with their zones, pointers and the level below renumbered by `keep`.
    static Written copyLevel(const Level& level, const std::vector<std::size_t>& kept, const Keep& keep);

    // The steps of part(): what it keeps, where its samples go, and the file that holds them.
    struct Range;
    // Marks in `keep` what the zones of `header` name by the level's `renumber` generator.
    static void markNamed(const Level& level, std::size_t header, Keep& keep);
    // The presets of `programs`, marking the instruments they name.
    std::vector<std::size_t> markPresets(const ProgramSet& programs, Keep& keepInst) const;
    // The samples the kept instruments name, and the other halves of their stereo pairs.
    void markSamples(const Keep& keepInst, Keep& keepSample) const;
    std::vector<Range> sampleRanges(const Keep& keepSample) const;
    std::vector<std::uint64_t> placeStretches(const std::vector<Range>& merged, SoundfontPart& part) const;
    std::vector<unsigned char> movedSampleHeaders(const Keep& keepSample, const std::vector<Range>& merged,
                                                  const std::vector<std::uint64_t>& placed, SoundfontPart& part) const;
    void writeFile(SoundfontPart& part, const Written& presetLevel, const Written& instrumentLevel,
                   const std::vector<unsigned char>& shdr) const;

    // What the index has read, under the names the steps use.
    int m_fd;
    std::array<unsigned char, 4> m_version;
    std::uint64_t m_sampleOffset;
    std::uint32_t m_sampleFrames;
    const Records &m_phdr, &m_pbag, &m_pmod, &m_pgen, &m_inst, &m_ibag, &m_imod, &m_igen, &m_shdr;
};

}  // namespace media
