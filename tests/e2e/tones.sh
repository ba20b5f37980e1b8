# The test sound files: each name of the game's inventory sounds as one tone of its own, so a capture of the
# audio output tells which file sounded when. Sourced by make_sounds.sh and lib.sh, after the build's
# sound_inventory.sh, which names the files (SOUND_<role>).

# MP3 files: name, sine frequency in Hz (on the analyser's 20 Hz grid), length in seconds.
E2E_MP3_FILES=(
  "$SOUND_OpeningMusic 400 60"
  "$SOUND_NormalMusic 600 60"
  "$SOUND_StrongMusic 800 60"
  "$SOUND_Cheer 1000 4"
  "$SOUND_Laugh 1200 4"
  "$SOUND_Defeat 1400 4"
)
# MIDI files: name, note (an octave above every MP3 tone), length in seconds.
E2E_MIDI_FILES=(
  "$SOUND_StrongestMusic 96 60"
  "$SOUND_NormalVictory 98 8"
  "$SOUND_StrongVictory 100 8"
  "$SOUND_EndingMusic 103 60"
)

TONE_OPENING=400
TONE_NORMAL=600
TONE_CHEER=1000
TONE_LAUGH=1200
E2E_ALL_TONES="400 600 800 1000 1200 1400"
