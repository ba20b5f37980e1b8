// The libraries the engine opens itself once the program is up: every function it uses is found, and a
// missing library or function leaves the engine without it instead of failing later.

#include "media/midi/FluidSynthLibrary.h"
#include "media/output/SdlLibrary.h"

#include <gtest/gtest.h>

namespace media {
namespace {

TEST(RuntimeLibraries, TheEnginesLibrariesOpenWithEveryFunction)
{
    const SdlLibrary* sdl = media::sdl();
    ASSERT_NE(sdl, nullptr);
    EXPECT_NE(sdl->SDL_OpenAudioDevice, nullptr);
    const FluidSynthLibrary* fluid = fluidSynth();
    ASSERT_NE(fluid, nullptr);
    EXPECT_NE(fluid->fluid_synth_write_float, nullptr);
    EXPECT_EQ(fluidSynth(), fluid);  // opened once
}

struct AbsentLibrary {
    int (*tamaroku_absent)() = nullptr;
};

struct LackingLibrary {
    int (*tamaroku_absent)() = nullptr;
};

bool bindAbsent(const SharedLibrary& library, AbsentLibrary& table)
{
    return library.bind(table.tamaroku_absent, "tamaroku_absent");
}

bool bindLacking(const SharedLibrary& library, LackingLibrary& table)
{
    return library.bind(table.tamaroku_absent, "tamaroku_absent");
}

TEST(RuntimeLibraries, AMissingLibraryOrFunctionGivesNoTable)
{
    EXPECT_FALSE(SharedLibrary("libtamaroku-absent.so.0").loaded());
    EXPECT_EQ(openLibrary<AbsentLibrary>("libtamaroku-absent.so.0", &bindAbsent), nullptr);

    const SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.loaded());
    int (*function)() = nullptr;
    EXPECT_FALSE(libc.bind(function, "tamaroku_absent"));
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(openLibrary<LackingLibrary>("libc.so.6", &bindLacking), nullptr);
}

}  // namespace
}  // namespace media
