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

start_x
start_session_bus
start_a11y_bus

# ---- without assistive technology: the keys do what they do today ----------------------------------

# The roulette's cues as the game's sound pack makes them, where it makes them, with their pitches (low
# グー, middle チョキ, high パー) for the ear that stops one round on them.
CUES=()
if compgen -G "$E2E_PACK_SOUNDS/cue_*.mp3" >/dev/null; then
  CUES=("$E2E_PACK_SOUNDS"/cue_*.mp3)
  CUE_TONES="グー:330 チョキ:554.4 パー:932.3"
else
  echo "e2e: note: the sound pack has no roulette cues: no round is stopped on a cue"
fi
BOX_TEISI="5610 8010 1425 705"
stop_shown() { covered "$1" "$BOX_TEISI" 50; }
stop_hidden() { bare "$1" "$BOX_TEISI"; }

step "without a screen reader the keys pick no hand, the focus is as it was, and no roulette sounds a cue"
echo "e2e: the accessibility bus says $(a11y_status)"
mkdir "$E2E_TMP/quiet"
cd "$E2E_TMP/quiet"
# Only the cues: any sound in the capture is one.
[ ${#CUES[@]} -eq 0 ] || cp "${CUES[@]}" .
start_game
expect_title
key_in "$TITLE" Return
NORMAL=$(find_window tamaroku "$NORMAL_SIZE") || fail "Return on 普通 opened no Normal screen"
key_in "$NORMAL" Return
ROUNDS=1
await_count_in
# The hands never take the focus: the focus fell from the start button to the homepage button, as it
# always did, so Return opens the homepage and picks no hand, and the arrow keys do nothing.
for name in Right Left Down Up Return; do xdotool key "$name"; done
poll test -s "$E2E_OPENER_LOG" || fail "Return did not open the homepage from the button the focus fell to"
# Nothing else may happen: only a wait can show it.
sleep 1.5
file=$(shot "$NORMAL" quiet-keys)
hands_shown "$file" && displays_blank "$file" || fail "a key picked a hand without a screen reader"
[ "$(wc -l <"$E2E_OPENER_LOG")" = 1 ] || fail "the homepage opened more than once: $(cat "$E2E_OPENER_LOG")"
ROUND_BEFORE=$file
for round in 1 2 3 4 5 6 7 8 9 10 11 12; do
  click_twips "$NORMAL" ${BOX_HANDS[round % 3]}
  file=$(POLL_TIMEOUT=10 grab_until "$NORMAL" hands_hidden) || fail "the click picked no hand"
  file=$(grab_until "$NORMAL" judged) || fail "no judgement came after the click"
  displays_blank "$file" || break
  await_count_in
done
file=$(POLL_TIMEOUT=10 grab_until "$NORMAL" go_shown) || fail "the start button did not come back after the point"
click_twips "$NORMAL" $BOX_GO
file=$(grab_until "$NORMAL" stop_shown) || fail "the late-play roulette did not start"
keep "$file" quiet-roulette
# Six steps of the roulette; with nothing to play the output may even close, so time is the clock's.
sleep 1.5
for tone in ${CUE_TONES:-}; do
  expect_silent "${tone#*:}" 0 end "the cue of ${tone%%:*} without a screen reader"
done
file=$(grab "$NORMAL") || fail "no screenshot of the roulette"
stop_shown "$file" || fail "the roulette stopped by itself"
xdotool mousemove --window "$NORMAL" $(((5610 + 1425 / 2) / 15)) $(((8010 + 705 / 2) / 15)) mousedown 1 mouseup 1
file=$(POLL_TIMEOUT=5 grab_until "$NORMAL" stop_hidden) || fail "the mouse press did not stop the roulette"
close_window "$NORMAL"
expect_title
close_window "$TITLE"
wait_exit
[ "$GAME_STATUS" = 0 ] || fail "the game without a screen reader exited with $GAME_STATUS"

# ---- with the screen reader -------------------------------------------------------------------------------

step "Orca starts on the private session and speaks into a file"
start_speech "$SPOKEN"
start_orca
poll grep -q . "$SPOKEN" || fail "Orca spoke nothing as it started (see $E2E_ARTIFACTS/orca.log)"

step "the game starts with the screen reader on and its title takes the focus"
mkdir "$E2E_TMP/play"
cd "$E2E_TMP/play"
copy_sounds "$E2E_TMP/play"
[ ${#CUES[@]} -eq 0 ] || cp "${CUES[@]}" .
export E2E_CUE_TONES=${CUE_TONES:-}
start_game
expect_title
find_registry
# The title is on the accessibility bus (its tree is kept) before it takes the focus, so the reader can
# meet it there.
"$PYTHON" "$E2E_LIB_DIR/atspi_client.py" "$GAME_PID" tree 普通 "$E2E_ARTIFACTS/tree-title.txt" ||
  fail "the game's title did not reach the accessibility bus"
# As a desktop gives a program it starts the focus; every later window must take it by itself.
timeout 5 xdotool windowfocus --sync "$TITLE" 2>/dev/null || xdotool windowfocus "$TITLE"

step "a whole Normal match played by ear, with keys only"
# In the foreground: in a group of its own the player missed a Ctrl-C of the run, and played on alone.
timeout --foreground 300 "$PYTHON" "$PLAYER" "$SPOKEN" "$E2E_CAPTURE" "$E2E_ARTIFACTS/player.log" ${E2E_SEED:-} ||
  fail "the match could not be played by ear (see $E2E_ARTIFACTS/player.log and $SPOKEN)"

step "the close button reached by Tab closes the screen, and closing the title ends the program"
spoke_close() { tail -n +"$((mark + 1))" "$SPOKEN" | grep '終了' >/dev/null; }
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
