#!/usr/bin/env bash
# Memory of the game through its matches, played through its real windows under a private X server with
# the sound pack, against the bare Qt windows in the same run: a Normal match to its end and on while the
# victory fanfare sounds, then (after winning Normal and Strong to open it) a Strongest match with its
# level music. Peak RSS and the anonymous / file-backed split, sampled every 20 ms.
# usage: bench/match/run.sh [BUILD_DIR]
#   BUILD_DIR  a built build folder (default build); its tests/e2e helpers and sounds/ are used
# The actions, the samples and the program's output are kept in BUILD_DIR/bench-artifacts/match/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
e2e="$build/tests/e2e"
[ -x "$build/tamaroku" ] && [ -x "$e2e/e2e_stopper" ] && [ -x "$build/bench/startup/bare_two_windows" ] &&
  [ -f "$build/sounds/battle03.mid" ] || { echo "build $build first" >&2; exit 2; }

export E2E_NAME=match-memory E2E_PROGRAM="$build/tamaroku" E2E_BIN="$e2e" E2E_SOUNDS="$build/sounds"
export E2E_ARTIFACTS="$build/bench-artifacts/match"
source "$top/tests/e2e/lib.sh"
ACTIONS="$E2E_ARTIFACTS/actions.log"
source "$top/tests/e2e/matches.sh"
SAMPLES="$E2E_ARTIFACTS/samples.txt"

# One line of PID's memory in KiB: VmRSS RssAnon RssFile RssShmem VmHWM (empty once it has gone).
memory_of() {
  local key value rss=0 anon=0 file=0 shmem=0 hwm=0
  { while read -r key value _; do
    case $key in
      VmRSS:) rss=$value ;; RssAnon:) anon=$value ;; RssFile:) file=$value ;;
      RssShmem:) shmem=$value ;; VmHWM:) hwm=$value ;;
    esac
  done <"/proc/$1/status"; } 2>/dev/null || return 0
  echo "$rss $anon $file $shmem $hwm"
}

# Samples PID every 20 ms into SAMPLES, each line tagged with the phase named in the file PHASE.
PHASE="$E2E_TMP/phase"
sample() {
  local line
  while line=$(memory_of "$1") && [ -n "$line" ]; do
    echo "$(<"$PHASE") $line" >>"$SAMPLES"
    sleep 0.02
  done
}
phase() { echo "$1" >"$PHASE"; }

# The sample of phase NAME with the highest RSS, in MiB: "rss anon file shmem hwm".
peak_of() {
  awk -v p="$1" '$1 == p && $2 > best { best = $2; line = $0 }
    END { split(line, f); printf "%.1f %.1f %.1f %.1f %.1f", f[2]/1024, f[3]/1024, f[4]/1024, f[5]/1024, f[6]/1024 }' "$SAMPLES"
}
report() {
  local r a f s h
  read -r r a f s h <<<"$(peak_of "$1")"
  printf '%-34s peak RSS %6.1f MiB (anon %5.1f, file %5.1f, shmem %4.1f; VmHWM %6.1f)\n' "$2" "$r" "$a" "$f" "$s" "$h"
}

start_x
copy_sounds "$E2E_TMP/play"
cd "$E2E_TMP/play"
: >"$SAMPLES"

step "the yardsticks: the bare title-sized window, then its second window of a game screen's size opened"
# Both with the same platform as the game; 3 s each to settle, as the game's screens have far longer.
phase bare-title
QT_QPA_PLATFORM=xcb "$build/bench/startup/bare_two_windows" >/dev/null 2>&1 &
bare=$!
bare_wid=$(POLL_TIMEOUT=10 find_window bare 669x325) || fail "the bare window did not show"
sample "$bare" &
sampler=$!
sleep 3
phase bare-two
click_twips "$bare_wid" 2445 3240 0 0
sleep 3
kill "$bare"; wait "$bare" 2>/dev/null || true; wait "$sampler" || true
[ "$(awk '$1 == "bare-two"' "$SAMPLES" | wc -l)" -gt 0 ] || fail "the bare windows were not sampled"

step "a Normal match to its end, then 4 s of its victory fanfare"
phase title
start_game
sample "$GAME_PID" &
sampler=$!
expect_title
sleep 3
phase normal
win_match 1
phase normal-fanfare
sleep 4

step "a Strong match won to open the Strongest screen"
phase strong
win_match 2

step "a Strongest match with its level music"
phase strongest
play_match 3
phase after
to_title
close_title_and_exit
wait "$sampler" || true

echo
report bare-title "bare window"
report bare-two "bare window + second window"
report title "game: title"
report normal "game: Normal match"
report normal-fanfare "game: Normal victory fanfare"
report strong "game: Strong match"
report strongest "game: Strongest match"
finish
