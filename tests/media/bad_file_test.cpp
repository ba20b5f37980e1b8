// A missing, empty, unreadable, truncated or corrupt file, or one of the wrong kind for its extension,
// gets an error code (at the call when the name alone tells, else from the worker, which alone looks at
// the disk) and stays silent, while every other sound plays on exactly as if it had not been asked for.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"
#include "media/engine/SoundFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace media::testing {
namespace {

using fixtures::peakLevel;
using Bytes = std::vector<unsigned char>;

struct BadFile {
    std::string name;
    std::function<void(const ScratchDir&)> make;  // nothing: the file does not exist
    int callCode;                                 // what the play returns
    PlaybackStatus after;                         // the status once the worker has looked
    int workerCode;                               // what the worker found, 0 when it never saw the file
};

Bytes goodMp3() { return fixtures::sineMp3(440, 0.5); }
Bytes goodMidi() { return fixtures::singleNoteMidi(73, 69, 0, 300); }

Bytes cut(Bytes bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

Bytes noise(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

std::function<void(const ScratchDir&)> writes(std::string name, std::function<Bytes()> bytes)
{
    return [name = std::move(name), bytes = std::move(bytes)](const ScratchDir& dir) { dir.write(name, bytes()); };
}

const std::vector<BadFile>& badFiles()
{
    using S = PlaybackStatus;
    static const std::vector<BadFile> files = {
        {"missing.mp3", nullptr, Ok, S::Failed, FileNotFound},
        {"missing.mid", nullptr, Ok, S::Failed, FileNotFound},
        {"missing/inside.mid", nullptr, Ok, S::Failed, FileNotFound},
        {"empty.mp3", writes("empty.mp3", [] { return Bytes{}; }), Ok, S::Failed, UnplayableFile},
        {"empty.mid", writes("empty.mid", [] { return Bytes{}; }), Ok, S::Failed, UnplayableFile},
        {"folder.mp3", [](const ScratchDir& d) { std::filesystem::create_directory(d.file("folder.mp3")); }, Ok,
         S::Failed, UnplayableFile},
        {"huge.mid",
         writes("huge.mid",
                [] {
                    Bytes b = goodMidi();
                    b.resize(kMaxMidiFileBytes + 1);
                    return b;
                }),
         Ok, S::Failed, UnplayableFile},
        {"sound.wav", writes("sound.wav", goodMp3), UnknownKind, S::NotOpen, 0},
        {"truncated.mp3",
         writes("truncated.mp3",
                [] {
                    Bytes b = goodMp3();
                    return cut(b, b.size() * 2 / 3);
                }),
         Ok, S::Failed, UnplayableFile},
        {"header-only.mp3", writes("header-only.mp3", [] { return cut(goodMp3(), 200); }), Ok, S::Failed,
         UnplayableFile},
        {"truncated.mid",
         writes("truncated.mid",
                [] {
                    Bytes b = goodMidi();
                    return cut(b, b.size() - 4);
                }),
         Ok, S::Failed, UnplayableFile},
        {"noise.mp3", writes("noise.mp3", [] { return noise(30000, 1); }), Ok, S::Failed, UnplayableFile},
        {"noise.mid",
         writes("noise.mid",
                [] {
                    Bytes b = goodMidi();
                    Bytes n = noise(3000, 2);
                    b.resize(22);
                    b.insert(b.end(), n.begin(), n.end());
                    return b;
                }),
         Ok, S::Failed, UnplayableFile},
        {"midi-inside.mp3", writes("midi-inside.mp3", goodMidi), Ok, S::Failed, UnplayableFile},
        {"mp3-inside.mid", writes("mp3-inside.mid", goodMp3), Ok, S::Failed, UnplayableFile},
        {"text.mid",
         writes("text.mid",
                [] {
                    const std::string t = "MThd is not enough";
                    return Bytes(t.begin(), t.end());
                }),
         Ok, S::Failed, UnplayableFile},
    };
    return files;
}

class UnplayableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("good.mp3", fixtures::sineMp3(660, 1.0));
        for (const BadFile& file : badFiles()) {
            if (file.make) file.make(m_dir);
        }
    }

    // What the good file alone sounds like, rendered by an engine of its own.
    std::vector<float> goodAlone()
    {
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        engine->play("good.mp3");
        probe.waitIdle();
        return renderSeconds(*engine, 0.8);
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

TEST_F(UnplayableFiles, EachBadFileGetsItsCodeAndStaysSilent)
{
    const std::vector<float> reference = goodAlone();
    for (const BadFile& file : badFiles()) {
        SCOPED_TRACE(file.name);
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        EXPECT_EQ(engine->play("good.mp3"), Ok);
        EXPECT_EQ(engine->play(file.name), file.callCode);
        probe.waitIdle();
        EXPECT_EQ(probe.status(file.name), file.after);
        EXPECT_EQ(probe.workerError(file.name), file.workerCode);
        EXPECT_EQ(renderSeconds(*engine, 0.8), reference);  // silent, and the good file is untouched
        EXPECT_EQ(engine->close(file.name), Ok);
    }
}

TEST_F(UnplayableFiles, AllBadFilesAtOnceChangeNothingElse)
{
    const std::vector<float> reference = goodAlone();
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("good.mp3");
    for (const BadFile& file : badFiles()) engine->play(file.name);
    probe.waitIdle();
    EXPECT_EQ(renderSeconds(*engine, 0.8), reference);
    // A second round of plays of the failed files is refused the same way, with the same silence.
    for (const BadFile& file : badFiles()) EXPECT_EQ(engine->play(file.name), file.callCode) << file.name;
}

// Root reads any file, so as root the play is made as an ordinary user for the moment of the call.
class OrdinaryUser {
public:
    OrdinaryUser() : m_switched(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~OrdinaryUser()
    {
        if (m_switched) static_cast<void>(::seteuid(0));
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool ordinary() const { return ::geteuid() != 0; }

private:
    bool m_switched;
};

TEST_F(UnplayableFiles, UnreadableFileIsRefusedByTheWorker)
{
    m_dir.write("locked.mp3", goodMp3());
    ASSERT_EQ(::chmod(m_dir.file("locked.mp3").c_str(), 0), 0);
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    probe.waitIdle();
    {
        const OrdinaryUser user;  // for every thread of the process, the worker's included
        ASSERT_TRUE(user.ordinary());
        EXPECT_EQ(engine->play("locked.mp3"), Ok);
        probe.waitIdle();
    }
    EXPECT_EQ(probe.status("locked.mp3"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.workerError("locked.mp3"), UnreadableFile);
    EXPECT_EQ(peakLevel(renderSeconds(*engine, 0.2), 0, framesOf(0.2)), 0.0f);
}

TEST_F(UnplayableFiles, WorkerNeverWaitsOnAPipe)
{
    // A pipe in a sound file's place must not hang the worker's read.
    ASSERT_EQ(::mkfifo(m_dir.file("pipe.mp3").c_str(), 0600), 0);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(readSoundFile(m_dir.file("pipe.mp3"), bytes, kMaxMp3FileBytes), UnplayableFile);
    EXPECT_TRUE(bytes.empty());
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("pipe.mp3"), Ok);
    probe.waitIdle();
    EXPECT_EQ(probe.workerError("pipe.mp3"), UnplayableFile);
    EXPECT_EQ(readSoundFile(m_dir.file("good.mp3"), bytes, kMaxMp3FileBytes), Ok);
    EXPECT_EQ(bytes.size(), std::filesystem::file_size(m_dir.file("good.mp3")));
}

}  // namespace
}  // namespace media::testing
