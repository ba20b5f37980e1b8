#!/usr/bin/env bash
# The game on Wayland: under a headless weston of the test's own, with only WAYLAND_DISPLAY to go by, Qt's
# Wayland plugin shows the title natively and its 669 × 325 client area appears in the compositor's
# screenshot.
source "$(dirname "$0")/lib.sh"

command -v weston >/dev/null && command -v weston-screenshooter >/dev/null ||
  fail "weston is missing (scripts/setup installs it)"

SOCKET=tamaroku-e2e-$$
WESTON_PID=
stop_weston() { stop_server WESTON_PID; }
E2E_CLEANUP_HOOKS+=(stop_weston)

step "a headless weston starts on a socket of its own"
(
  # --debug lets weston-screenshooter take screenshots.
  weston --backend=headless-backend.so --use-pixman --socket="$SOCKET" --debug --width=1024 --height=768 \
    --idle-time=0 >"$E2E_ARTIFACTS/weston.log" 2>&1 </dev/null &
  echo $! >"$E2E_TMP/weston.pid"
)
WESTON_PID=$(cat "$E2E_TMP/weston.pid")
poll test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "weston made no socket; $(tail -n 5 "$E2E_ARTIFACTS/weston.log")"

step "the game started with only WAYLAND_DISPLAY set shows its title's 669 × 325 client area"
cd "$E2E_SOUNDS"
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$SOCKET" SDL_AUDIODRIVER=dummy PATH="$E2E_GAME_PATH" \
  "$E2E_PROGRAM" >>"$E2E_LOG" 2>&1 &
GAME_PID=$!
SHOTS=$E2E_TMP/shots
mkdir "$SHOTS"
# The title's background, 192 255 255, fills its client area to the edges and nothing else on screen.
title_in_screenshot() {
  game_running || return 1
  rm -f "$SHOTS"/*.png
  (cd "$SHOTS" && WAYLAND_DISPLAY="$SOCKET" weston-screenshooter >/dev/null 2>&1) || return 1
  local shots=("$SHOTS"/*.png)
  SHOT=${shots[0]}
  [ -f "$SHOT" ] || return 1
  BOUNDS=$("$E2E_BIN/e2e_probe" bounds "$SHOT" 192 255 255 0)
  [ "${BOUNDS#* * }" = "669 325" ]
}
if ! poll title_in_screenshot; then
  [ -n "${SHOT:-}" ] && cp "$SHOT" "$E2E_ARTIFACTS/last.png"
  game_running || fail "the game ended on Wayland"
  fail "no 669 × 325 title in the screenshot (the title's colour spans: ${BOUNDS:-nothing})"
fi
cp "$SHOT" "$E2E_ARTIFACTS/title.png"
read -r left top _ _ <<<"$BOUNDS"
# Most of the box is the background: the title's elements cover only part of it.
background=$("$E2E_BIN/e2e_probe" count "$SHOT" "$left" "$top" 669 325 192 255 255 0)
[ "$background" -gt $((669 * 325 / 2)) ] || fail "only $background pixels of the box are the title's background"

step "the game ends on SIGTERM with a clean log"
kill "$GAME_PID"
wait_exit
[ "$GAME_STATUS" != timeout ] || fail "the game did not end on SIGTERM"
expect_clean_log

finish
