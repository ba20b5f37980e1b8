# Shared steps of the end-to-end scripts: a private X server, the game started with its audio captured,
# finding windows, clicking in twips, screenshots and pixel probes, listening to the capture, and the
# script's summary. The caller sets these (the CMake test does) and sources this file:
#   E2E_PROGRAM    the game
#   E2E_BIN        the folder of our helper programs (xclose, e2e_probe, e2e_tones, the no-audio library)
#   E2E_SOUNDS     the folder of the test sound files (make_sounds.sh)
#   E2E_ARTIFACTS  where this script's screenshots and logs are kept after it ends

set -euo pipefail

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$E2E_BIN/sound_inventory.sh"
source "$E2E_LIB_DIR/tones.sh"

: "${E2E_PROGRAM:?}" "${E2E_BIN:?}" "${E2E_SOUNDS:?}" "${E2E_ARTIFACTS:?}"
E2E_TIMEOUT=${E2E_TIMEOUT:-30}   # seconds any one wait may take: generous, for a loaded machine
E2E_RATE=48000                   # the rate the game asks the device for; the disk driver keeps it
E2E_FRAME_BYTES=8                # 32-bit float stereo

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-e2e.XXXXXX")
# Every process this script starts, in any subshell, and every process those start inherit this mark:
# the cleanup ends them all by it, whichever step failed and wherever they were started.
export E2E_RUN_MARK="$E2E_TMP"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS"
E2E_CAPTURE="$E2E_TMP/capture.raw"
E2E_LOG="$E2E_ARTIFACTS/program.log"
E2E_OPENER_LOG="$E2E_TMP/opened.txt"
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_PASSED=0
E2E_CURRENT=
E2E_FINISHED=0
E2E_SKIPPED=0
XVFB_PID=
GAME_PID=
GAME_STATUS=
E2E_CLEANUP_HOOKS=()

# A stand-in for the desktop's opener, first on the game's PATH, so no test ever opens a real viewer.
mkdir "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_OPENER_LOG"
EOF
chmod 0755 "$E2E_TMP/bin/xdg-open"
E2E_GAME_PATH="$E2E_TMP/bin:$PATH"

now_ms() { date +%s%3N; }

# Sets PRELOAD_PATH to a path for LD_PRELOAD of the library $1: ld.so splits that list at spaces and
# colons, which a checkout's or TMPDIR's path may hold, so the library is copied to a private folder
# whose path has none.
preload_path() {
  local dir=$E2E_TMP/preload
  if [[ $dir == *[[:space:]:]* ]]; then
    dir=$(mktemp -d /tmp/tamaroku-preload.XXXXXX)
    E2E_CLEANUP_HOOKS+=("rm -rf '$dir'")
  fi
  mkdir -p "$dir"
  cp "$1" "$dir/"
  PRELOAD_PATH="$dir/$(basename "$1")"
}

# ---- steps and the summary -------------------------------------------------------------------------

step() {
  if [ -n "$E2E_CURRENT" ]; then E2E_PASSED=$((E2E_PASSED + 1)); fi
  E2E_CURRENT="$*"
  echo "e2e: step $((E2E_PASSED + 1)): $*"
}

fail() {
  echo "e2e: FAILED: ${E2E_CURRENT:-setup}: $*" >&2
  exit 1
}

finish() {
  if [ -n "$E2E_CURRENT" ]; then E2E_PASSED=$((E2E_PASSED + 1)); fi
  E2E_CURRENT=
  E2E_FINISHED=1
  exit 0
}

# Ends the script as skipped (ctest's SKIP_RETURN_CODE 77): what it needs is not there.
skip() {
  echo "e2e: skipped: $*"
  E2E_SKIPPED=1
  exit 77
}

# The processes whose environment holds E2E_RUN_MARK=MARK, other than this shell.
marked_processes() {
  local file pid
  for file in $(grep -lzxF "E2E_RUN_MARK=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || echo "$pid"
  done
}

# Ends every process that carries mark MARK: asked first, then killed after a few seconds.
end_marked() {
  local pids
  pids=$(marked_processes "$1")
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null
  POLL_TIMEOUT=5 poll none_marked "$1" && return 0
  kill -KILL $(marked_processes "$1") 2>/dev/null
}
none_marked() { [ -z "$(marked_processes "$1")" ]; }

e2e_cleanup() {
  local status=$?
  set +e
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  end_marked "$E2E_RUN_MARK"
  wait 2>/dev/null
  local hook
  for hook in "${E2E_CLEANUP_HOOKS[@]}"; do eval "$hook" || true; done
  if [ -s "$E2E_CAPTURE" ]; then
    "$E2E_BIN/e2e_tones" report "$E2E_CAPTURE" $E2E_ALL_TONES >"$E2E_ARTIFACTS/tones.tsv" 2>/dev/null
  fi
  local summary
  if [ "$E2E_SKIPPED" = 1 ]; then
    summary="e2e: skipped ($E2E_NAME)"
  elif [ "$E2E_FINISHED" = 1 ]; then
    summary="e2e: $E2E_PASSED passed, 0 failed ($E2E_NAME)"
  else
    summary="e2e: $E2E_PASSED passed, 1 failed ($E2E_NAME)"
    if [ -s "$E2E_LOG" ]; then
      echo "---- the program's output (last 40 lines of $E2E_LOG) ----" >&2
      tail -n 40 "$E2E_LOG" >&2
    fi
    [ "$status" = 0 ] && status=1
  fi
  echo "$summary"
  echo "$summary" >"$E2E_ARTIFACTS/summary.txt"
  rm -rf "$E2E_TMP"
  exit "$status"
}
trap e2e_cleanup EXIT

# Runs COMMAND until it succeeds, for up to E2E_TIMEOUT seconds (or $POLL_TIMEOUT when set).
poll() {
  local deadline=$(($(now_ms) + ${POLL_TIMEOUT:-$E2E_TIMEOUT} * 1000))
  while :; do
    "$@" && return 0
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# Stops a server whose pid is in the variable NAME and clears it; the server is no child of this shell
# (the common cleanup waits for every child before its hooks run), so it is polled until it is gone.
stop_server() {
  local name=$1 pid=${!1}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  POLL_TIMEOUT=10 poll eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
  printf -v "$name" '%s' ''
}

# ---- time limits ------------------------------------------------------------------------------------

# Sets variable NAME to a time limit in ms that the design gives as MS. The release build is held to MS
# as it stands. A sanitizer build runs the program's own code slower and checks its whole heap for leaks
# as it ends: there the limit is MS times E2E_SANITIZER_FACTOR times the machine's present slowdown, the
# wall time over the CPU time of five bare starts and ends of the same program (--version, with the
# environment the game gets) made now, in this run (1 on an idle machine, more under load); the script
# says so.
E2E_SANITIZER_FACTOR=2
E2E_SLOWDOWN=
set_time_limit() {
  local name=$1 limit=$2 i times="$E2E_TMP/bare-times"
  if grep -qa __asan_init "$E2E_PROGRAM"; then
    if [ -z "$E2E_SLOWDOWN" ]; then
      : >"$times"
      for i in 1 2 3 4 5; do
        { TIMEFORMAT='%R %U %S'
          time env QT_QPA_PLATFORM=offscreen PATH="$E2E_GAME_PATH" "$E2E_PROGRAM" --version >/dev/null 2>&1; } 2>>"$times" ||
          fail "the bare start of $E2E_PROGRAM --version failed"
      done
      # In hundredths, at least 1.00: wall time a busy machine adds, never less than the program's own.
      E2E_SLOWDOWN=$(awk '{ wall += $1; cpu += $2 + $3 } END { r = cpu > 0 ? wall / cpu : 1; printf "%d", (r < 1 ? 1 : r) * 100 }' "$times")
    fi
    echo "e2e: a sanitizer build: $name is $limit ms x $E2E_SANITIZER_FACTOR x a slowdown of" \
      "$((E2E_SLOWDOWN / 100)).$(printf '%02d' $((E2E_SLOWDOWN % 100))) (five bare starts now)"
    limit=$((limit * E2E_SANITIZER_FACTOR * E2E_SLOWDOWN / 100))
  fi
  printf -v "$name" '%s' "$limit"
}

# ---- the X server and the game ------------------------------------------------------------------------

# Starts Xvfb on a display number it picks itself. The number of an earlier start goes first: the new
# server's redirection empties the file only once it runs, so an old number could be read meanwhile.
start_x() {
  local fdfile="$E2E_TMP/display"
  rm -f "$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  poll test -s "$fdfile" || fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  unset WAYLAND_DISPLAY
}

# Starts the game in the background in the current folder, its audio written to E2E_CAPTURE. Arguments
# are NAME=VALUE settings for its environment (they win over the defaults), then optionally "--" and
# the command that starts it (default: E2E_PROGRAM).
start_game() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  [ $# -gt 0 ] || set -- "$E2E_PROGRAM"
  env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_CAPTURE" PATH="$E2E_GAME_PATH" \
    "${settings[@]}" "$@" >>"$E2E_LOG" 2>&1 &
  GAME_PID=$!
}

# Waits for the game to exit; sets GAME_STATUS to its exit status, or "timeout".
wait_exit() {
  GAME_STATUS=timeout
  if poll game_ended; then
    GAME_STATUS=0
    wait "$GAME_PID" || GAME_STATUS=$?
    GAME_PID=
  fi
}

game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null || [ "$(ps -o stat= -p "$GAME_PID" 2>/dev/null | cut -c1)" = Z ]; }

game_running() { [ -n "$GAME_PID" ] && ! game_ended; }

# Fails unless the program's output is free of sanitizer reports and crash messages.
expect_clean_log() {
  if grep -E -n 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer|Segmentation fault|Aborted|terminate called' \
      "$E2E_LOG" >&2; then
    fail "the program reported an error (see $E2E_LOG)"
  fi
}

# ---- windows and input --------------------------------------------------------------------------------

window_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
window_position() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print x "," y}'; }

# The ids of the visible windows called NAME whose size is WxH.
windows_named() {
  local name=$1 size=$2 id
  for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
    [ "$(window_size "$id")" = "$size" ] && echo "$id"
  done
  return 0
}

window_shown() { [ -n "$(windows_named "$1" "$2")" ]; }
window_hidden() { ! window_shown "$1" "$2"; }

# Prints the id of the visible window called NAME whose size is WxH, waiting for it.
find_window() {
  poll window_shown "$1" "$2" || return 1
  windows_named "$1" "$2" | sed -n 1p
}

# Waits until no visible window called NAME of size WxH is left.
window_gone() { poll window_hidden "$1" "$2"; }

# Clicks the middle of a box given in twips (left top width height) inside window ID.
click_twips() {
  local id=$1 left=$2 top=$3 width=$4 height=$5
  local x=$(((left + width / 2) / 15)) y=$(((top + height / 2) / 15))
  xdotool mousemove --window "$id" "$x" "$y" click 1
}

# Gives window ID the keyboard focus (there is no window manager to do it) and types KEY there.
key_in() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.1
  xdotool key "$2"
}

close_window() { "$E2E_BIN/xclose" "$1"; }

# ---- screenshots and pixels -----------------------------------------------------------------------------

# Takes a screenshot of window ID into the scratch folder and prints its path (a fresh name each time:
# callers run this in a subshell, where no counter would survive).
grab() {
  local file
  file=$(mktemp "$E2E_TMP/grab-XXXXXX.png")
  if ! import -window "$1" "$file" 2>/dev/null; then
    rm -f "$file"
    return 1
  fi
  echo "$file"
}

# Takes a screenshot of window ID that is kept among the artefacts as NAME.png; prints its path.
shot() {
  local file
  file=$(grab "$1") || fail "no screenshot of window $1"
  cp "$file" "$E2E_ARTIFACTS/$(printf '%02d' "$((E2E_PASSED + 1))")-$2.png"
  echo "$file"
}

# Keeps an already taken screenshot among the artefacts as NAME.png.
keep() { cp "$1" "$E2E_ARTIFACTS/$(printf '%02d' "$((E2E_PASSED + 1))")-$2.png"; }

# Converts a box in twips to one in pixels, "left top width height".
px() { echo $(($1 / 15)) $(($2 / 15)) $(($3 / 15)) $(($4 / 15)); }

# How many pixels of a twips box in screenshot FILE are within tolerance of R G B / are not.
count_colour() { local f=$1; shift; "$E2E_BIN/e2e_probe" count "$f" $(px "$1" "$2" "$3" "$4") "$5" "$6" "$7"; }
count_other() { local f=$1; shift; "$E2E_BIN/e2e_probe" other "$f" $(px "$1" "$2" "$3" "$4") "$5" "$6" "$7"; }
# How many pixels of a twips box differ between two screenshots.
count_changed() { "$E2E_BIN/e2e_probe" diff "$1" "$2" $(px "$3" "$4" "$5" "$6"); }

# ---- listening -----------------------------------------------------------------------------------------

# The number of frames in the capture so far.
capture_frames() {
  local bytes
  bytes=$(stat -c %s "$E2E_CAPTURE" 2>/dev/null || echo 0)
  echo $((bytes / E2E_FRAME_BYTES))
}

capture_past() { [ "$(capture_frames)" -ge "$1" ]; }

# Waits until the capture reaches frame FRAME: the output runs at its own pace, so time is its samples.
wait_capture() { poll capture_past "$1" || fail "the capture stopped growing before frame $1"; }

# Frames in SECONDS (a decimal number) of capture.
frames_in() { awk -v s="$1" -v r="$E2E_RATE" 'BEGIN{printf "%d", s * r}'; }

# Fails unless the tone HZ sounds / stays silent between the frames FROM and TO ("end" for the end).
expect_heard() {
  "$E2E_BIN/e2e_tones" heard "$E2E_CAPTURE" "$1" "$2" "$3" || fail "the $1 Hz tone was not heard ($4)"
}
expect_silent() {
  "$E2E_BIN/e2e_tones" silent "$E2E_CAPTURE" "$1" "$2" "$3" || fail "the $1 Hz tone was heard ($4)"
}

# Puts the test sound files into folder DIR.
copy_sounds() {
  mkdir -p "$1"
  cp "$E2E_SOUNDS"/*.mp3 "$E2E_SOUNDS"/*.mid "$1"/
}

source "$E2E_LIB_DIR/screens.sh"
