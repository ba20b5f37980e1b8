#!/usr/bin/env bash
# The game changes its environment only while it has a single thread, and the programs it starts get
# the environment the user gave it. A preloaded library writes down every setenv, putenv, unsetenv and
# clearenv with the process's thread count, over the paths that open the audio output, close it after
# silence and open it again, and start the opener; any change made while a second thread runs fails.
# The opener records its environment: without the user's own PULSE_PROP and session bus address it
# has neither; with them, it has exactly the user's.
source "$(dirname "$0")/lib.sh"

: "${E2E_ENV_WATCH_LIBRARY:?}"
ENV_LOG=$E2E_ARTIFACTS/environment.log
# The environment the user gives the game in the second run: values of the user's own.
USER_PULSE_PROP="application.icon_name='users-icon' tamaroku.test='kept'"
USER_BUS=unix:path=/nonexistent/users-bus

# A stand-in opener that keeps the whole environment of each start, NUL-separated, one file a start.
OPENER_DIR=$E2E_TMP/env-opener
mkdir -p "$OPENER_DIR/bin" "$OPENER_DIR/calls"
cat >"$OPENER_DIR/bin/xdg-open" <<EOF
#!/bin/sh
env -0 >"$OPENER_DIR/calls/\$\$.env"
printf '%s\n' "\$*" >>"$E2E_OPENER_LOG"
EOF
chmod 0755 "$OPENER_DIR/bin/xdg-open"
E2E_GAME_PATH="$OPENER_DIR/bin:$PATH"

opener_calls() { find "$OPENER_DIR/calls" -name '*.env' | wc -l; }
opener_called() { [ "$(opener_calls)" -ge "$1" ]; }
# The value of variable NAME in the environment file FILE, or "(unset)".
env_value() {
  local value
  if value=$(tr '\0' '\n' <"$2" | grep "^$1=" | sed -n 1p); then echo "${value#*=}"; else echo "(unset)"; fi
}
expect_env() {
  local actual
  actual=$(env_value "$1" "$2")
  [ "$actual" = "$3" ] || fail "the opener saw $1 as '$actual', expected '$3'"
}

# The capture's size in bytes; the disk driver starts the file anew each time the output opens.
capture_bytes() { stat -c %s "$E2E_CAPTURE" 2>/dev/null || echo 0; }
capture_growing() {
  local before
  before=$(capture_bytes)
  sleep 0.3
  [ "$(capture_bytes)" -gt "$before" ]
}
# True once the capture has not grown for a second: the output has closed.
capture_still() {
  local before
  before=$(capture_bytes)
  sleep 1
  [ "$(capture_bytes)" = "$before" ]
}

# The lines of the log that the game itself wrote (children load the library too).
game_lines() { awk -v pid="$1" '$1 == pid' "$ENV_LOG"; }

# Plays through the paths that open, close and reopen the output and start the opener, then exits.
# Arguments: NAME=VALUE settings for the game's environment.
walk_watched() {
  start_x
  mkdir -p "$E2E_TMP/work"
  copy_sounds "$E2E_TMP/work"
  cd "$E2E_TMP/work"
  rm -f "$E2E_CAPTURE"
  preload_path "$E2E_ENV_WATCH_LIBRARY"
  start_game LD_PRELOAD="$PRELOAD_PATH" E2E_ENV_LOG="$ENV_LOG" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
  WATCHED_PID=$GAME_PID
  expect_title
  poll capture_growing || fail "the title music did not start the output"
  open_normal
  poll capture_growing || fail "the Normal screen's music is not heard"
  click_twips "$NORMAL" $BOX_HOMEPAGE
  poll opener_called $((calls_before + 1)) || fail "the homepage button did not start the opener"
  close_normal_by_close_box
  # Past the close-after-silence delay on the silent title, the output closes...
  POLL_TIMEOUT=15 poll capture_still || fail "the output did not close after the silence"
  # ...and the next play opens it again.
  open_normal
  poll capture_growing || fail "the next play did not open the output again"
  close_normal_by_close_box
  click_twips "$TITLE" $BOX_README_LINK
  poll opener_called $((calls_before + 2)) || fail "the readme link did not start the opener"
  close_title_and_exit
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

expect_single_threaded_changes() {
  grep -q "^$WATCHED_PID loaded " "$ENV_LOG" || fail "the watch library was not loaded into the game"
  local late
  late=$(game_lines "$WATCHED_PID" | awk '$2 != "loaded" && $2 != "exit" && $4 != "threads=1"')
  if [ -n "$late" ]; then
    echo "$late" >&2
    fail "the game changed its environment while other threads ran (above)"
  fi
  echo "e2e: environment changes of the game: $(game_lines "$WATCHED_PID" | awk '$2 != "loaded" && $2 != "exit" {print $2 " " $3 " (" $4 ")"}' | tr '\n' ';')"
}

unset PULSE_PROP DBUS_SESSION_BUS_ADDRESS QT_NO_SYNTHESIZED_BOLD_LIMIT
calls_before=0

step "title, Normal screen, silence past the output's close, the next play and both links: no change of the environment with a second thread"
walk_watched
expect_single_threaded_changes

step "without a PULSE_PROP or bus address of the user's, the opener has none, nor the game's own settings"
for file in "$OPENER_DIR"/calls/*.env; do
  expect_env PULSE_PROP "$file" "(unset)"
  expect_env DBUS_SESSION_BUS_ADDRESS "$file" "(unset)"
  expect_env QT_NO_SYNTHESIZED_BOLD_LIMIT "$file" "(unset)"
  expect_env PATH "$file" "$E2E_GAME_PATH"
done

step "with the user's own PULSE_PROP and bus address, the opener has exactly the user's"
rm -f "$OPENER_DIR"/calls/*.env "$ENV_LOG"
walk_watched PULSE_PROP="$USER_PULSE_PROP" DBUS_SESSION_BUS_ADDRESS="$USER_BUS" QT_NO_SYNTHESIZED_BOLD_LIMIT=0
expect_single_threaded_changes
for file in "$OPENER_DIR"/calls/*.env; do
  expect_env PULSE_PROP "$file" "$USER_PULSE_PROP"
  expect_env DBUS_SESSION_BUS_ADDRESS "$file" "$USER_BUS"
  expect_env QT_NO_SYNTHESIZED_BOLD_LIMIT "$file" "0"
done

finish
