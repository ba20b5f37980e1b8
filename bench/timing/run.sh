#!/usr/bin/env bash
# Whether the game's timers keep time, measured from outside by its window's pixels under a private X
# server: the Strong level's player roulette in the timing mode (450 ms a step, each within 2 ms of its due
# time), then, after winning the Strongest level, the ending roll's speed (50 twips every 30 ms: 111.1 px/s;
# at least 110). Plays through the real windows as the e2e tests win them: about five minutes.
# usage: bench/timing/run.sh [BUILD_DIR] [PROGRAM]
#   BUILD_DIR  a built build folder (default build): its probe, its e2e helpers and sounds/ are used
#   PROGRAM    the game to measure (default BUILD_DIR/tamaroku), e.g. an older build's, for a comparison
# The actions and the program's output are kept in BUILD_DIR/bench-artifacts/timing/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
program=${2:-$build/tamaroku}
e2e="$build/tests/e2e"
probe="$build/bench/timing/timing_probe"
[ -x "$program" ] && [ -x "$e2e/e2e_stopper" ] && [ -x "$probe" ] && [ -f "$build/sounds/battle03.mid" ] ||
  { echo "build $build first" >&2; exit 2; }

export E2E_NAME=timing E2E_PROGRAM="$program" E2E_BIN="$e2e" E2E_SOUNDS="$build/sounds"
export E2E_ARTIFACTS="$build/bench-artifacts/timing"
source "$top/tests/e2e/lib.sh"
ACTIONS="$E2E_ARTIFACTS/actions.log"
source "$top/tests/e2e/matches.sh"
RESULTS="$E2E_ARTIFACTS/results.txt"
: >"$RESULTS"

STEPS=20           # roulette steps timed, 9 s of them
STEP_MS=450        # the Strong level's player roulette in the timing mode
STEP_TOLERANCE=2   # ms each step may be off
ROLL_SECONDS=15    # the ending roll watched: two lines and more
ROLL_MIN_SPEED=110 # px/s

# In the first timing-mode round on the Strong level, times the player's roulette on its hand display.
STEPS_TIMED=0
time_roulette() {
  [ "$1" = 2 ] && [ "$STEPS_TIMED" = 0 ] || return 0
  STEPS_TIMED=1
  local status=0
  "${NICE[@]}" "$probe" steps "$WID" $(px $S_DEME) "$STEPS" "$STEP_MS" "$STEP_TOLERANCE" | tee -a "$RESULTS" || status=$?
  [ "$status" -le 1 ] || fail "the roulette's steps could not be timed"
  [ "$status" = 0 ] || STEPS_OFF=1
}
TIMING_MODE_HOOK=time_roulette
STEPS_OFF=0

start_x
copy_sounds "$E2E_TMP/play"
cd "$E2E_TMP/play"
start_game
expect_title
# What is measured is the timers, not the machine's other work: where it may (as root), the bench gives the
# game, the X server and the probe a larger share of a busy machine.
NICE=()
if renice -n -10 -p "$GAME_PID" "$XVFB_PID" >/dev/null 2>&1; then NICE=(nice -n -10); fi
echo "priority: ${NICE[*]:-as given}" >>"$RESULTS"

step "the Normal match won to open the Strong level"
win_match 1
step "the Strong level's roulette timed in its first timing-mode round, and the match won"
win_match 2
[ "$STEPS_TIMED" = 1 ] || fail "no timing-mode round came on the Strong level"
step "the Strongest match won: the ending roll timed"
win_match 3
# The window turns black and the first line starts to rise from below.
sleep 1
status=0
# The lines rise at the left, 30 px in; the silhouette and the buttons stand at the right.
"${NICE[@]}" "$probe" rise "$WID" 30 0 300 "$(cut -dx -f2 <<<"${SIZES[3]}")" "$ROLL_SECONDS" "$ROLL_MIN_SPEED" |
  tee -a "$RESULTS" || status=$?
[ "$status" -le 1 ] || fail "the ending roll could not be timed"
ROLL_SLOW=$status
to_title
close_title_and_exit

echo
echo "timing of $program:"
cat "$RESULTS"
[ "$STEPS_OFF" = 0 ] || fail "a roulette step came more than $STEP_TOLERANCE ms off its due time"
[ "$ROLL_SLOW" = 0 ] || fail "the ending roll rose slower than $ROLL_MIN_SPEED px/s"
finish
