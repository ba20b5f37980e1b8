#!/usr/bin/env bash
# A blind player's whole Normal match with the real screen reader: Orca on a private session and
# accessibility bus, speaking through speech-dispatcher into a file (one utterance a line), the game under
# Xvfb with its audio captured, and the keyboard only. Every key is decided from what Orca spoke (and, for
# one late-play stop, from the roulette's cue in the game's sound), as a listener would; every round's
# mode, both hands, every outcome, リーチ and the result must have been spoken, and the match must end.
# Skipped only where Orca is not installed (scripts/setup installs it).
source "$(dirname "$0")/lib.sh"
source "$E2E_LIB_DIR/desktop.sh"

PYTHON=/usr/bin/python3
PLAYER="$E2E_LIB_DIR/orca_player.py"
SPOKEN=$E2E_ARTIFACTS/spoken.txt

command -v orca >/dev/null || skip "Orca is not installed (scripts/setup installs it)"

step "the buses, the speech server and the screen reader are installed"
expect_buses_installed
expect_screen_reader_installed

step "Orca starts on a private session and speaks into a file"
start_x
start_session_bus
start_a11y_bus
start_speech "$SPOKEN"
start_orca
poll grep -q . "$SPOKEN" || fail "Orca spoke nothing as it started (see $E2E_ARTIFACTS/orca.log)"

step "the game starts with the screen reader on and its title takes the focus"
mkdir "$E2E_TMP/play"
cd "$E2E_TMP/play"
copy_sounds "$E2E_TMP/play"
start_game
expect_title
find_registry
# As a desktop gives a program it starts the focus; every later window must take it by itself.
timeout 5 xdotool windowfocus --sync "$TITLE" 2>/dev/null || xdotool windowfocus "$TITLE"

step "a whole Normal match played by ear, with keys only"
timeout 300 "$PYTHON" "$PLAYER" "$SPOKEN" "$E2E_CAPTURE" "$E2E_ARTIFACTS/player.log" ${E2E_SEED:-} ||
  fail "the match could not be played by ear (see $E2E_ARTIFACTS/player.log and $SPOKEN)"

step "the close button reached by Tab closes the screen, and closing the title ends the program"
spoke_close() { tail -n +"$((mark + 1))" "$SPOKEN" | grep -q '終了'; }
spoke_any() { [ "$(wc -l <"$SPOKEN")" -gt "$mark" ]; }
closed=0
for _ in 1 2 3 4 5 6; do
  mark=$(wc -l <"$SPOKEN")
  xdotool key Tab
  POLL_TIMEOUT=5 poll spoke_any || fail "Tab moved the focus to nothing Orca spoke"
  if POLL_TIMEOUT=1 poll spoke_close; then
    xdotool key Return
    closed=1
    break
  fi
done
[ "$closed" = 1 ] || fail "Tab did not reach the close button in six presses"
window_gone tamaroku "$NORMAL_SIZE" || fail "the Normal screen is still shown"
expect_title
close_title_and_exit

finish
