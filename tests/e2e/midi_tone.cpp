// Writes the end-to-end tests' MIDI sound files: a Standard MIDI File (format 0) that holds one note for
// a given time on a nearly sinusoidal instrument, so each file sounds as one tone of its own.
//
//   e2e_midi_tone OUT.mid NOTE SECONDS [PROGRAM]     NOTE 0..127, PROGRAM 0..127 (default 79, ocarina)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kTicksPerBeat = 480;
constexpr int kMicrosecondsPerBeat = 500000;  // 120 beats a minute: 960 ticks a second

void putVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t bytes[4];
    int count = 0;
    do {
        bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(bytes[--count] | 0x80));
    out.push_back(bytes[0]);
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: e2e_midi_tone OUT.mid NOTE SECONDS [PROGRAM]\n");
        return 2;
    }
    const int note = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const int program = argc == 5 ? std::atoi(argv[4]) : 79;
    if (note < 0 || note > 127 || program < 0 || program > 127 || seconds <= 0 || seconds > 600) {
        std::fprintf(stderr, "e2e_midi_tone: note, program or length out of range\n");
        return 2;
    }
    const auto ticks = static_cast<std::uint32_t>(seconds * kTicksPerBeat * 1000000.0 / kMicrosecondsPerBeat);

    std::vector<std::uint8_t> track;
    putVariableLength(track, 0);  // tempo
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    putBigEndian(track, kMicrosecondsPerBeat, 3);
    putVariableLength(track, 0);  // instrument, then the note
    track.insert(track.end(), {0xC0, static_cast<std::uint8_t>(program)});
    putVariableLength(track, 0);
    track.insert(track.end(), {0x90, static_cast<std::uint8_t>(note), 100});
    putVariableLength(track, ticks);
    track.insert(track.end(), {0x80, static_cast<std::uint8_t>(note), 0});
    putVariableLength(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2);  // format 0: one track
    putBigEndian(file, 1, 2);
    putBigEndian(file, kTicksPerBeat, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out.good() ? 0 : 1;
}
