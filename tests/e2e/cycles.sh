#!/usr/bin/env bash
# Fifty starts and closes of the real program, four at a time, with no session bus address in the
# environment: every run shows its title and ends with status 0 within a second of the title's close (in
# a sanitizer build within the scaled limit of set_time_limit in lib.sh).
# Then the same script, run again with one lane told to fail while its X server and game run, fails and
# leaves neither running.
#
# Settings (the second pass and bench/cycles/run.sh use them):
#   E2E_CYCLES, E2E_LANES       how many cycles, how many at a time
#   E2E_CYCLES_FAIL_LANE=N      lane N fails at its first cycle, with its title on screen
#   E2E_CYCLES_KEEP_GOING=1     a failed cycle is counted and the lane goes on
#   E2E_CYCLES_CORES=DIR        the core file and the program's output of each failed cycle go to DIR
source "$(dirname "$0")/lib.sh"

E2E_CYCLES=${E2E_CYCLES:-50}
E2E_LANES=${E2E_LANES:-4}
set_time_limit E2E_EXIT_LIMIT_MS 1000
KEEP_GOING=${E2E_CYCLES_KEEP_GOING:-0}
CORES=${E2E_CYCLES_CORES:-}
unset DBUS_SESSION_BUS_ADDRESS
[ -z "$CORES" ] || mkdir -p "$CORES"

# Ends what the lane runs, whichever way the lane ends.
end_lane() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}

# A cycle failed for reason $1: fatal to the lane unless it keeps going; then the game is ended and its
# core and output are kept.
cycle_failed() {
  echo "cycle $cycle: FAILED: $1"
  [ "$KEEP_GOING" = 1 ] || return 1
  if game_running; then
    kill -KILL "$GAME_PID" 2>/dev/null
  fi
  [ -z "$GAME_PID" ] || wait "$GAME_PID" 2>/dev/null
  GAME_PID=
  if [ -n "$CORES" ]; then
    cp "$E2E_LOG" "$CORES/cycle-$cycle.log"
    [ -f core ] && mv core "$CORES/core.cycle-$cycle"
  fi
  return 0
}

# One lane: its own X server and folder, cycles FIRST, FIRST+LANES, ... up to E2E_CYCLES; prints one
# line per cycle and ends non-zero on the first that fails (unless it keeps going).
lane() {
  local number=$1 cycle took closed_at
  GAME_PID=
  XVFB_PID=
  trap end_lane EXIT
  E2E_CAPTURE="$E2E_TMP/capture-$number.raw"
  [ "$KEEP_GOING" = 1 ] && E2E_LOG="$E2E_TMP/program-$number.log"
  local fdfile="$E2E_TMP/display-$number"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  poll test -s "$fdfile" || { echo "lane $number: Xvfb did not start"; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  mkdir -p "$E2E_TMP/work-$number"
  copy_sounds "$E2E_TMP/work-$number"
  cd "$E2E_TMP/work-$number"
  for ((cycle = number; cycle <= E2E_CYCLES; cycle += E2E_LANES)); do
    rm -f "$E2E_CAPTURE" core
    [ "$KEEP_GOING" = 1 ] && : >"$E2E_LOG"
    start_game
    if ! TITLE=$(find_window tamaroku "$TITLE_SIZE"); then
      POLL_TIMEOUT=1 wait_exit
      cycle_failed "no title window (status $GAME_STATUS)" || return 1
      continue
    fi
    if [ "$number" = "${E2E_CYCLES_FAIL_LANE:-}" ]; then
      echo "cycle $cycle: planted failure, with the X server and the game running"
      return 1
    fi
    closed_at=$(now_ms)
    close_window "$TITLE"
    POLL_TIMEOUT=$((E2E_EXIT_LIMIT_MS / 1000 + 10)) wait_exit
    took=$(($(now_ms) - closed_at))
    if [ "$GAME_STATUS" != 0 ] || [ "$took" -ge "$E2E_EXIT_LIMIT_MS" ]; then
      cycle_failed "status $GAME_STATUS, ended $took ms after the title's close" || return 1
      continue
    fi
    echo "cycle $cycle: status $GAME_STATUS, ended $took ms after the title's close"
  done
}

step "$E2E_CYCLES start and close cycles, $E2E_LANES at a time, with no session bus address"
pids=()
for ((n = 1; n <= E2E_LANES; n++)); do
  (lane "$n") >"$E2E_TMP/lane-$n.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
cat "$E2E_TMP"/lane-*.log | sort -t' ' -k2,2n | tee "$E2E_ARTIFACTS/cycles.txt"
done_cycles=$(grep -c '^cycle .*: status 0' "$E2E_ARTIFACTS/cycles.txt" || true)
if [ "$KEEP_GOING" = 1 ]; then
  echo "e2e: cycles: $E2E_CYCLES run, $((E2E_CYCLES - done_cycles)) failed"
else
  [ "$failed" = 0 ] || fail "a cycle failed (see above)"
  [ "$done_cycles" = "$E2E_CYCLES" ] || fail "$done_cycles of $E2E_CYCLES cycles passed"
fi
awk '$3 == "status" && $4 == "0," {print $6}' "$E2E_ARTIFACTS/cycles.txt" | sort -n |
  awk 'NR {a[NR]=$1} END{if (NR) printf "e2e: exit after the close: median %d ms, slowest %d ms\n", a[int((NR+1)/2)], a[NR]}'
[ "$KEEP_GOING" = 1 ] || expect_clean_log

# The second pass, which runs only in the first: the script again, one lane told to fail.
if [ -z "${E2E_CYCLES_FAIL_LANE:-}" ] && [ "$KEEP_GOING" != 1 ]; then
  step "a run whose lane fails leaves no X server or game running"
  plant=$E2E_TMP/planted
  mark="planted-$$-$(now_ms)"
  planted_status=0
  E2E_PLANT_MARK=$mark E2E_CYCLES=8 E2E_CYCLES_FAIL_LANE=2 E2E_NAME="${E2E_NAME}_planted" \
    E2E_ARTIFACTS="$E2E_ARTIFACTS/planted" bash "$0" >"$plant.log" 2>&1 || planted_status=$?
  [ "$planted_status" != 0 ] || fail "the run with a failing lane passed; $(tail -n 20 "$plant.log")"
  grep -q 'planted failure' "$plant.log" || fail "the lane did not fail as told; $(tail -n 20 "$plant.log")"
  # Whatever that run started carries its mark.
  left_behind() { { grep -lzxF "E2E_PLANT_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3; }
  nothing_left() { [ -z "$(left_behind)" ]; }
  if ! POLL_TIMEOUT=5 poll nothing_left; then
    left=$(left_behind)
    ps -o pid=,args= -p "$(echo $left | tr ' ' ',')" >&2 || true
    kill -KILL $left 2>/dev/null || true
    fail "the run with a failing lane left these running (above)"
  fi
fi

finish
