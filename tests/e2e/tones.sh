# The test sound files: each name of the game's inventory sounds as one tone of its own, so a capture of the
# audio output tells which file sounded when. Sourced by make_sounds.sh and lib.sh.

# MP3 files: name, sine frequency in Hz (on the analyser's 20 Hz grid), length in seconds.
E2E_MP3_FILES=(
  "openmu2.mp3 400 60"
  "yakyuban_01.mp3 600 60"
  "fc(mario3_tijou).mp3 800 60"
  "ki_kansei.mp3 1000 4"
  "wahaha.mp3 1200 4"
  "zannen.mp3 1400 4"
)
# MIDI files: name, note (an octave above every MP3 tone), length in seconds.
E2E_MIDI_FILES=(
  "battle03.mid 96 60"
  "mario_clear.mid 98 8"
  "fc(mario3_world_clear).mid 100 8"
  "boss07.mid 103 60"
)

TONE_OPENING=400
TONE_NORMAL=600
TONE_CHEER=1000
TONE_LAUGH=1200
E2E_ALL_TONES="400 600 800 1000 1200 1400"
