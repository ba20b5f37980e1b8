# The sound inventory: every file the game ever names, each under the name of its role. The game's code
# (sound/Inventory.h), the sound pack's outputs and the tests' sound fixtures are all made from this list.
set(TAMAROKU_SOUND_INVENTORY
  "OpeningMusic=openmu2.mp3"
  "NormalMusic=yakyuban_01.mp3"
  "StrongMusic=fc(mario3_tijou).mp3"
  "StrongestMusic=battle03.mid"
  "Cheer=ki_kansei.mp3"
  "Laugh=wahaha.mp3"
  "Defeat=zannen.mp3"
  "NormalVictory=mario_clear.mid"
  "StrongVictory=fc(mario3_world_clear).mid"
  "EndingMusic=boss07.mid"
)

# The roulette's cues, heard only while a screen reader is in use: one short tone a hand (low グー, middle
# チョキ, high パー), in the middle for the late-play roulette and, in the timing mode, on the left for the
# computer's and on the right for the player's. The game's own, apart from the inventory above.
set(TAMAROKU_SOUND_CUES
  "CueRock=cue_gu.mp3"
  "CueScissors=cue_choki.mp3"
  "CuePaper=cue_pa.mp3"
  "CueRockLeft=cue_gu_l.mp3"
  "CueScissorsLeft=cue_choki_l.mp3"
  "CuePaperLeft=cue_pa_l.mp3"
  "CueRockRight=cue_gu_r.mp3"
  "CueScissorsRight=cue_choki_r.mp3"
  "CuePaperRight=cue_pa_r.mp3"
)

# tamaroku_sound_files(OUT): the inventory's file names, in its order, then the cues'.
function(tamaroku_sound_files out)
  set(files)
  foreach(entry IN LISTS TAMAROKU_SOUND_INVENTORY TAMAROKU_SOUND_CUES)
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    list(APPEND files "${file}")
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# tamaroku_sound_inventory_header(ROOT): writes ROOT/sound/Inventory.h, a constant per role and the list
# of them all.
function(tamaroku_sound_inventory_header root)
  set(constants "")
  set(all "")
  foreach(entry IN LISTS TAMAROKU_SOUND_INVENTORY)
    string(REGEX MATCH "^[^=]*" role "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    string(APPEND constants "inline constexpr std::string_view k${role} = \"${file}\";\n")
    string(APPEND all "    k${role},\n")
  endforeach()
  list(LENGTH TAMAROKU_SOUND_INVENTORY count)
  set(cues "")
  foreach(entry IN LISTS TAMAROKU_SOUND_CUES)
    string(REGEX MATCH "^[^=]*" role "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    string(APPEND constants "inline constexpr std::string_view k${role} = \"${file}\";\n")
    string(APPEND cues "    k${role},\n")
  endforeach()
  list(LENGTH TAMAROKU_SOUND_CUES cueCount)
  file(CONFIGURE OUTPUT ${root}/sound/Inventory.h CONTENT "#pragma once
// Made by the build from the sound inventory in cmake/SoundInventory.cmake: edit the list there.

#include <array>
#include <string_view>

namespace sound {

${constants}
inline constexpr std::array<std::string_view, ${count}> kInventory{
${all}};

// The roulette's cues, not part of the inventory: the centre's, the left's, the right's, each グー, チョキ, パー.
inline constexpr std::array<std::string_view, ${cueCount}> kCues{
${cues}};

}  // namespace sound
" @ONLY)
endfunction()

# tamaroku_sound_inventory_shell(FILE): the same constants for shell scripts, as SOUND_<role>=name lines.
function(tamaroku_sound_inventory_shell path)
  set(lines "# Made by the build from cmake/SoundInventory.cmake.\n")
  foreach(entry IN LISTS TAMAROKU_SOUND_INVENTORY)
    string(REGEX MATCH "^[^=]*" role "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    string(APPEND lines "SOUND_${role}='${file}'\n")
  endforeach()
  file(CONFIGURE OUTPUT ${path} CONTENT "${lines}" @ONLY)
endfunction()

set(TAMAROKU_SOUND_INVENTORY_ROOT ${CMAKE_BINARY_DIR}/layers/sound-inventory)
tamaroku_sound_inventory_header(${TAMAROKU_SOUND_INVENTORY_ROOT})
