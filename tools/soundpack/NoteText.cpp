/*
 * Turns short musical text into numbers: note names into MIDI pitches, phrases and figures into
 * timed entries, chord symbols into pitch lists. pitchClass reads the letter and accidentals for
 * notes and chords alike and reports how many characters it used, so the caller can parse the rest
 * as an octave or a chord quality. Text that does not parse throws std::invalid_argument, so a
 * typo stops the composition instead of dropping a note. No state is kept between calls; a carried
 * length lasts for one phrase or figure.
 */
#include "NoteText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

namespace soundpack {
namespace {

// Pitch class of a letter plus accidentals at the front of `text`; `used` gets the characters eaten.
int pitchClass(std::string_view text, std::size_t& used)
{
    // Semitones above C, indexed from the letter A.
    static constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        throw std::invalid_argument("bad note name: " + std::string(text));
    int pc = kLetter[text[0] - 'A'];
    used = 1;
    while (used < text.size() && (text[used] == '#' || text[used] == 'b')) {
        pc += text[used] == '#' ? 1 : -1;
        ++used;
    }
    // Brings Cb from -1 to 11 and B# from 12 to 0; parsePitch then corrects the octave.
    return (pc + 12) % 12;
}

double parseBeats(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters, as in "0.5x", and lengths must be positive so
    // that each entry moves time forward.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0.0)
        throw std::invalid_argument("bad length: " + std::string(text));
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The <= keeps an empty part after a trailing separator, so "C4+" yields "C4" and "", and
    // parsePitch throws on the second.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Intervals above the root for the quality that follows the root name.
std::vector<int> qualityIntervals(std::string_view quality)
{
    // Each list starts with 0, which is what puts the root first in chordPitches.
    if (quality.empty()) return {0, 4, 7};
    if (quality == "m") return {0, 3, 7};
    if (quality == "7") return {0, 4, 7, 10};
    if (quality == "m7") return {0, 3, 7, 10};
    if (quality == "maj7") return {0, 4, 7, 11};
    if (quality == "dim") return {0, 3, 6};
    if (quality == "dim7") return {0, 3, 6, 9};
    if (quality == "sus4") return {0, 5, 7};
    if (quality == "6") return {0, 4, 7, 9};
    if (quality == "add9") return {0, 4, 7, 14};
    throw std::invalid_argument("unknown chord quality: " + std::string(quality));
}

}  // namespace

int parsePitch(std::string_view text)
{
    std::size_t used = 0;
    const int pc = pitchClass(text, used);
    int octave = 0;
    const auto digits = text.substr(used);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), octave);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("bad octave in note: " + std::string(text));
    // Cb and B# cross the octave line the way musicians read them.
    int base = (octave + 1) * 12;
    // For Cb4 the base of 60 plus 11 would give 71; an octave less gives 59, one semitone below
    // C4.
    if (text[0] == 'C' && pc == 11) base -= 12;
    if (text[0] == 'B' && pc == 0) base += 12;
    const int pitch = base + pc;
    if (pitch < 0 || pitch > 127) throw std::invalid_argument("note out of range: " + std::string(text));
    return pitch;
}

std::vector<WrittenNote> parsePhrase(std::string_view text)
{
    std::vector<WrittenNote> notes;
    double beats = 1.0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        // Only trailing whitespace, or text that is all whitespace, gets here with nothing to
        // read.
        if (end == pos) break;
        const std::string_view entry = text.substr(pos, end - pos);
        pos = end;

        const std::size_t colon = entry.find(':');
        const std::string_view head = entry.substr(0, colon);
        // The new length stays in force for later entries, rests included: in "A5:0.5 r F5" all
        // three last 0.5.
        if (colon != std::string_view::npos) beats = parseBeats(entry.substr(colon + 1));
        WrittenNote note;
        note.beats = beats;
        if (head != "r") {
            for (std::string_view part : split(head, '+')) note.pitches.push_back(parsePitch(part));
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

std::vector<std::pair<char, double>> parseFigure(std::string_view text)
{
    std::vector<std::pair<char, double>> steps;
    double beats = 1.0;
    for (std::string_view entry : split(text, ' ')) {
        // Repeated spaces produce empty parts, which are harmless here.
        if (entry.empty()) continue;
        const std::size_t colon = entry.find(':');
        if (colon != std::string_view::npos) beats = parseBeats(entry.substr(colon + 1));
        // Exactly one character must stand before the colon or the end: "R" and "R:1" pass, ":1"
        // and "10:1" throw.
        if (colon == 0 || (colon == std::string_view::npos ? entry.size() : colon) != 1)
            throw std::invalid_argument("bad figure step: " + std::string(entry));
        steps.emplace_back(entry[0], beats);
    }
    // A returned figure has at least one step, and its length is positive.
    if (steps.empty()) throw std::invalid_argument("empty figure");
    return steps;
}

std::vector<int> chordPitches(std::string_view symbol, int rootFloor)
{
    std::size_t used = 0;
    const int pc = pitchClass(symbol, used);
    // The remainder is made non-negative before it is added, so the root lies 0 to 11 above the
    // floor. For D over 60, (2 - 60) % 12 is -10, plus 12 is 2, and the root is 62.
    int root = rootFloor + ((pc - rootFloor) % 12 + 12) % 12;
    std::vector<int> pitches;
    for (int interval : qualityIntervals(symbol.substr(used))) pitches.push_back(root + interval);
    return pitches;
}

std::vector<int> chordTonesInRange(std::string_view symbol, int low, int high)
{
    std::vector<int> classes;
    // Folding to pitch classes drops the octave: C7 becomes 0, 4, 7, 10, which in 60 to 72 finds
    // 60, 64, 67, 70 and 72.
    for (int p : chordPitches(symbol, 0)) classes.push_back(p % 12);
    std::vector<int> tones;
    for (int p = low; p <= high; ++p) {
        if (std::find(classes.begin(), classes.end(), p % 12) != classes.end()) tones.push_back(p);
    }
    return tones;
}

}  // namespace soundpack
