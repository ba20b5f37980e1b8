# Shared steps of the end-to-end scripts: a private X server, finding windows, clicking in twips.
# The caller sets PROGRAM (the game) and XCLOSE (our close-request sender) and sources this file.

set -euo pipefail

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-e2e.XXXXXX")
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
E2E_STEPS=0
E2E_FAILED=0
XVFB_PID=
GAME_PID=

e2e_cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Starts Xvfb on a display number it picks itself.
start_x() {
  local fdfile="$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

step() {
  E2E_STEPS=$((E2E_STEPS + 1))
  echo "e2e: step $E2E_STEPS: $*"
}

fail() {
  echo "e2e: FAILED: $*" >&2
  E2E_FAILED=$((E2E_FAILED + 1))
  exit 1
}

# Prints the id of the visible window called NAME whose size is WxH, waiting up to 10 s for it.
find_window() {
  local name=$1 size=$2 id geometry
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
      geometry=$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
      if [ "$geometry" = "$size" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# True while no visible window called NAME of size WxH exists (waits up to 10 s for it to go).
window_gone() {
  local name=$1 size=$2 id geometry found
  for _ in $(seq 200); do
    found=0
    for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
      geometry=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
      [ "$geometry" = "$size" ] && found=1
    done
    [ $found = 0 ] && return 0
    sleep 0.05
  done
  return 1
}

# Clicks the middle of a box given in twips (left top width height) inside window ID.
click_twips() {
  local id=$1 left=$2 top=$3 width=$4 height=$5
  local x=$(( (left + width / 2) / 15 )) y=$(( (top + height / 2) / 15 ))
  xdotool mousemove --window "$id" "$x" "$y" click 1
}

close_window() {
  "$XCLOSE" "$1"
}

# Waits up to 10 s for the game to exit; sets GAME_STATUS to its exit status, or "timeout".
wait_exit() {
  GAME_STATUS=timeout
  for _ in $(seq 200); do
    if ! kill -0 "$GAME_PID" 2>/dev/null || [ "$(ps -o stat= -p "$GAME_PID" 2>/dev/null | cut -c1)" = Z ]; then
      GAME_STATUS=0
      wait "$GAME_PID" || GAME_STATUS=$?
      GAME_PID=
      return 0
    fi
    sleep 0.05
  done
}
