// Writes the malformed MP3 and MIDI files of tests/media/corpus/refused (every one must be refused by
// the engine; the ordinary test run checks that) and the small well-formed seeds of fuzz/seeds and
// fuzz/seeds-soundfont that the fuzzers mutate. Run by hand from the top folder when either set changes.
// With --keep FUZZ-FOLDER it instead copies into tests/media/corpus/survive the inputs of a fuzzing run
// that the loaders accept (the odd but playable ones), so that the test run plays them through the engine.

#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/midi/MidiFile.h"
#include "media/mp3/MpegStream.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using media::fixtures::MidiTrack;
using media::fixtures::midiFile;

// A keep beyond the end returns the bytes whole, because resize would otherwise pad them with
// zeros. The parameter is a copy, so the caller's file stays intact and can be cut again at
// another place.
Bytes cut(Bytes bytes, std::size_t keep)
{
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// Works on a copy, so calls nest to change two bytes of one file. at() throws for an offset past
// the end, which stops the run if a fixture comes out shorter than the offset expects.
Bytes set(Bytes bytes, std::size_t at, unsigned char value)
{
    bytes.at(at) = value;
    return bytes;
}

// The same seed gives the same bytes on each run, so rewriting the corpus leaves these files
// unchanged. The state wraps modulo 2^32 and bits 16 to 23 of it become the byte: seed 11 steps to
// 3548745448, whose first byte is 133.
Bytes noise(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

// Two notes of 200 ticks one after the other, 400 ticks in all. The MIDI files below that are made
// by cutting or changing bytes start from this track.
MidiTrack melody()
{
    MidiTrack track;
    track.program(0, 0, 73).noteOn(0, 0, 69).noteOff(200, 0, 69).noteOn(0, 0, 72).noteOff(200, 0, 72).end();
    return track;
}

// A file that cannot be opened comes back empty, while one whose size cannot be read throws. The
// final size is what fread delivered, so a short read leaves no zeros at the end that the input
// never had.
Bytes readAll(const std::filesystem::path& path)
{
    Bytes bytes(std::filesystem::file_size(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// Copies up to `limit` accepted inputs of each kind, spread evenly from the smallest to the largest.
int keep(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t limit)
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(from)) inputs.push_back(entry.path());
    // The order by size is what lets the even steps through the accepted lists below run from the
    // smallest input to the largest.
    std::sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
        return std::filesystem::file_size(a) < std::filesystem::file_size(b);
    });
    std::vector<std::pair<std::filesystem::path, const char*>> midis;
    std::vector<std::pair<std::filesystem::path, const char*>> mpegs;
    for (const auto& input : inputs) {
        const Bytes bytes = readAll(input);
        // The MIDI check goes first and an input it accepts is not tried as MPEG, so no input is
        // kept twice. What neither check accepts is dropped.
        if (media::inspectMidi(bytes.data(), bytes.size()))
            midis.emplace_back(input, ".mid");
        else if (media::checkMpegStream(bytes.data(), bytes.size()) == media::MpegCheck::Playable)
            mpegs.emplace_back(input, ".mp3");
    }
    std::filesystem::create_directories(to);
    for (const auto* accepted : {&midis, &mpegs}) {
        const std::size_t n = std::min(limit, accepted->size());
        for (std::size_t i = 0; i < n; ++i) {
            // The first and last accepted inputs are both taken, with even steps between: of 100
            // inputs and a limit of 12, i = 0 gives 0, i = 1 gives 99 / 11 = 9 and i = 11 gives
            // 99. A single pick takes index 0, as n - 1 would be a division by zero.
            const auto& [input, extension] = (*accepted)[n > 1 ? i * (accepted->size() - 1) / (n - 1) : 0];
            // The extension comes from the check that accepted the input, not from the input's own
            // name.
            const std::string name = "fuzz-" + input.filename().string().substr(0, 12) + extension;
            media::fixtures::writeFile((to / name).string(), readAll(input));
        }
    }
    std::printf("kept %zu of %zu MIDI and %zu of %zu MPEG inputs in %s\n", std::min(limit, midis.size()), midis.size(),
                std::min(limit, mpegs.size()), mpegs.size(), to.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Keeping returns before any corpus folder is made, so this mode leaves the refused files and
    // the seeds untouched.
    if (argc >= 3 && std::string(argv[1]) == "--keep") {
        return keep(argv[2], argc > 3 ? argv[3] : "tests/media/corpus/survive", 12);
    }
    const std::filesystem::path folder = argc > 1 ? argv[1] : "tests/media/corpus/refused";
    const std::filesystem::path seeds = argc > 2 ? argv[2] : "fuzz/seeds";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(seeds);
    auto save = [&](const std::string& name, const Bytes& bytes) {
        media::fixtures::writeFile((folder / name).string(), bytes);
    };
    auto seed = [&](const std::string& name, const Bytes& bytes) {
        media::fixtures::writeFile((seeds / name).string(), bytes);
    };

    // The cut MP3s, the one behind an oversized tag, mp3.mid and two of the seeds are all made
    // from this one short stream.
    const Bytes mp3 = media::fixtures::encodeMp3(media::fixtures::sineFrames(440, 0.15, 22050, 0.3f), 22050, 32);
    save("cut-in-first-frame.mp3", cut(mp3, 60));
    save("cut-mid-stream.mp3", cut(mp3, mp3.size() / 2 + 7));
    save("cut-one-byte-short.mp3", cut(mp3, mp3.size() - 1));
    // A four-byte frame header with its sync bits, then two bytes: the frame it announces is not
    // there.
    save("lonely-sync.mp3", {0xFF, 0xFB, 0x90, 0x64, 0x00, 0x00});
    save("zeros.mp3", Bytes(2000, 0));
    save("noise.mp3", noise(3000, 11));
    save("riff-wave.mp3", [] {
        Bytes b = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        b.resize(600, 0);
        return b;
    }());
    // The tag gives its size as 10, which does not count its own ten-byte header, so the file ends
    // at byte 20 exactly where the tag does and no audio follows.
    save("id3-only.mp3", [] {
        Bytes b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
        b.resize(20, 0);
        return b;
    }());
    // Tag sizes hold seven bits a byte, so four times 0x7F claims 268435455 bytes. The stream
    // behind the header is whole, but it lies inside the claimed tag.
    save("id3-oversized.mp3", [&] {
        Bytes b = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
        b.insert(b.end(), mp3.begin(), mp3.end());
        return b;
    }());
    save("midi.mp3", midiFile({melody()}, 0));

    // The offsets set below count from the fixed layout of the start: the header length in bytes 4
    // to 7, the format in 8 and 9, the track count in 10 and 11, the division in 12 and 13, the
    // track's id from 14 and its length from 18.
    const Bytes midi = midiFile({melody()}, 0);
    save("mp3.mid", mp3);
    save("cut-header.mid", cut(midi, 10));
    // The last three bytes are the end-of-track event without its delta time, so the track's
    // length now reaches past the end of the file.
    save("cut-track.mid", cut(midi, midi.size() - 3));
    save("header-length-0.mid", set(midi, 7, 0));
    save("format-3.mid", midiFile({melody()}, 3));
    // 0xE9 is -23 as a signed byte, and SMPTE time knows only 24, 25, 29 and 30 frames a second.
    save("smpte-23-fps.mid", set(midi, 12, 0xE9));
    // 0xE2 is a valid rate of 30, which leaves the zero ticks a frame as the one thing wrong.
    save("smpte-no-ticks.mid", set(set(midi, 12, 0xE2), 13, 0));
    save("division-0.mid", set(set(midi, 12, 0), 13, 0));
    save("tracks-declared-3.mid", set(midi, 11, 3));
    save("tracks-declared-0.mid", set(midi, 11, 0));
    save("track-length-huge.mid", set(midi, 18, 0x7F));
    save("no-status.mid", [] {
        MidiTrack t;
        t.raw({0x00, 0x45, 0x40}).end();
        return midiFile({t}, 0);
    }());
    save("varlen-5.mid", [] {
        MidiTrack t;
        t.raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 90}).end();
        return midiFile({t}, 0);
    }());
    save("meta-overrun.mid", [] {
        MidiTrack t;
        t.event(0, {0xFF, 0x03, 0x7F, 'a', 'b'});
        return midiFile({t}, 0);
    }());
    save("sysex-overrun.mid", [] {
        MidiTrack t;
        t.event(0, {0xF0, 0x40, 0x41});
        return midiFile({t}, 0);
    }());
    save("tempo-0.mid", [] {
        MidiTrack t;
        t.tempo(0, 0).noteOn(0, 0, 60).noteOff(10, 0, 60).end();
        return midiFile({t}, 0);
    }());
    save("tempo-short.mid", [] {
        MidiTrack t;
        t.event(0, {0xFF, 0x51, 0x01, 0x10}).end();
        return midiFile({t}, 0);
    }());
    save("eot-with-data.mid", [] {
        MidiTrack t;
        t.event(0, {0xFF, 0x2F, 0x02, 0, 0});
        return midiFile({t}, 0);
    }());
    save("escape-overrun.mid", [] {
        MidiTrack t;
        t.event(0, {0xF7, 0x09, 0x90, 60, 90});
        return midiFile({t}, 0);
    }());
    // An escape cancels running status, so after the delta time 0x10 the 62 is a data byte that
    // belongs to no message.
    save("running-status-after-escape.mid", [] {
        MidiTrack t;
        t.noteOn(0, 0, 60).event(0, {0xF7, 0x01, 0xF8}).raw({0x10, 62, 90}).end();
        return midiFile({t}, 0);
    }());
    save("status-f8.mid", [] {
        MidiTrack t;
        t.event(0, {0xF8}).end();
        return midiFile({t}, 0);
    }());
    save("data-above-127.mid", [] {
        MidiTrack t;
        t.event(0, {0xB0, 0x07, 0xFF}).end();
        return midiFile({t}, 0);
    }());
    // The end lies at tick 268435455, which is below 2^30, so it is the playing time that goes too
    // far: at 500 ticks a quarter note and 16.8 seconds a quarter it is about 2,500 hours.
    save("hours-long.mid", [] {
        MidiTrack t;
        t.tempo(0, 0xFFFFFF).noteOn(0, 0, 60).end(0x0FFFFFFF);
        return midiFile({t}, 0);
    }());
    save("noise-after-header.mid", [&] {
        Bytes b = cut(midi, 14);
        Bytes n = noise(400, 5);
        b.insert(b.end(), n.begin(), n.end());
        return b;
    }());
    seed("tone-22k.mp3", mp3);
    seed("tone-48k.mp3", media::fixtures::encodeMp3(media::fixtures::sineFrames(660, 0.06, 48000, 0.3f), 48000, 64));
    // The tag's size is 4 and its body is just the four letters, so the stream starts at byte 14.
    seed("tagged.mp3", [&] {
        Bytes b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 'T', 'I', 'T', '2'};
        b.insert(b.end(), mp3.begin(), mp3.end());
        return b;
    }());
    seed("melody.mid", midi);
    seed("two-tracks.mid", [] {
        MidiTrack conductor;
        conductor.tempo(0, 400000).event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}).tempo(300, 600000).end();
        MidiTrack notes;
        notes.program(0, 1, 40)
            .event(0, {0xB1, 0x07, 100})
            .noteOn(0, 1, 64)
            .raw({0x50, 67, 80})
            .noteOff(200, 1, 64)
            .event(0, {0xE1, 0x00, 0x50})
            .event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
            .noteOff(100, 1, 67)
            .end();
        return midiFile({conductor, notes}, 1);
    }());
    seed("patterns.mid", [] {
        MidiTrack fast;
        fast.tempo(0, 300000).program(0, 0, 73).noteOn(0, 0, 69).noteOff(200, 0, 69).end(20);
        MidiTrack plain;
        plain.noteOn(0, 0, 72).noteOff(150, 0, 72).end();
        return midiFile({fast, plain, melody()}, 2);
    }());
    // The tempo is there to be ignored: 180 ticks at about 899 a second last 0.2 seconds whatever
    // it says.
    seed("smpte.mid", [] {
        MidiTrack t;
        t.tempo(0, 250000).program(0, 0, 40).noteOn(0, 0, 64).noteOff(90, 0, 64).noteOn(0, 0, 67).noteOff(90, 0, 67);
        return set(set(midiFile({t.end()}, 0), 12, 0xE3), 13, 30);  // 29.97 frames a second, 30 ticks a frame
    }());
    seed("escapes.mid", [] {
        MidiTrack t;
        t.event(0, {0xF0, 0x03, 0x7E, 0x7F, 0x09})  // a reset in two packets
            .event(10, {0xF7, 0x02, 0x01, 0xF7})
            .event(0, {0xF7, 0x06, 0xF8, 0xC0, 0x13, 0x90, 62, 100})  // clock, a program, a note
            .event(0, {0xF7, 0x03, 0xF0, 0x41, 0x10})  // a system exclusive message left open in an escape
            .event(5, {0xF7, 0x02, 0x42, 0xF7})
            .event(200, {0xF7, 0x04, 0xFA, 0x80, 62, 0})
            .event(0, {0xF7, 0x01, 0xFF})
            .end(10);
        return midiFile({t}, 0);
    }());
    seed("drums.mid", [] {
        MidiTrack t;
        t.noteOn(0, 9, 36).noteOn(0, 9, 42).noteOff(120, 9, 36).event(0, {0xD9, 0x40}).noteOff(0, 9, 42).end(50);
        return midiFile({t}, 0);
    }());
    const std::filesystem::path soundfonts = argc > 3 ? argv[3] : "fuzz/seeds-soundfont";
    std::filesystem::create_directories(soundfonts);
    auto soundfontSeed = [&](const std::string& name, const Bytes& bytes) {
        media::fixtures::writeFile((soundfonts / name).string(), bytes);
    };
    soundfontSeed("tones.sf2", media::fixtures::toneSoundfont(3));
    // The high sample starts 100 frames into the low one's data, and one instrument serves two
    // presets. An instrument without samples and a preset without instruments give the fuzzer
    // empty lists to start from.
    soundfontSeed("banks-and-shared-samples.sf2", [] {
        media::fixtures::SoundfontBuilder b;
        const std::uint32_t at = b.addSampleData(300, 50);
        const int low = b.addSample(at, at + 300, at + 50, at + 250, 48);
        const int high = b.addSample(at + 100, at + 300, at + 150, at + 250, 72);
        const int both = b.addInstrument({low, high});
        b.addPreset(0, 0, {both});
        b.addPreset(8, 0, {b.addInstrument({high})});
        b.addPreset(128, 0, {both, b.addInstrument({})});
        b.addPreset(0, 5, {});
        return b.bytes();
    }());
    std::printf("corpus written to %s, seeds to %s and %s\n", folder.string().c_str(), seeds.string().c_str(),
                soundfonts.string().c_str());
    return 0;
}
