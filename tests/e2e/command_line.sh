#!/usr/bin/env bash
# The command line: --help and --version answer without a display, an unknown option or argument is one
# line and status 2 before any window, no reachable display is one line and status 1, and Qt's own
# options still reach Qt.
# usage: command_line.sh VERSION
source "$(dirname "$0")/lib.sh"
VERSION=${1:?}

OUT=$E2E_TMP/out
ERR=$E2E_TMP/err
# run ENV... -- ARGS...: the program with exactly the given display settings, at most 20 s.
run() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  STATUS=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${settings[@]}" \
    timeout -s KILL 20 "$E2E_PROGRAM" "$@" >"$OUT" 2>"$ERR" </dev/null || STATUS=$?
  { echo "---- $* (${settings[*]}): status $STATUS"; cat "$OUT" "$ERR"; } >>"$E2E_LOG"
}
lines() { wc -l <"$1"; }

# Each case: settings | arguments | status | what stdout must be ("-" empty, "=TEXT" exactly, "~RE" a
# match) | what stderr's single line must match ("-" for an empty stderr).
cases=(
  "|--help|0|~^Usage: tamaroku .*--version|-"
  "|-h|0|~^Usage: tamaroku |-"
  "|--bogus --help|0|~^Usage: tamaroku |-"
  "|--version|0|=tamaroku $VERSION|-"
  "QT_QPA_PLATFORM=offscreen|--bogus|2|-|^tamaroku: unknown option '--bogus'"
  "QT_QPA_PLATFORM=offscreen|-x|2|-|^tamaroku: unknown option '-x'"
  "QT_QPA_PLATFORM=offscreen|extra|2|-|^tamaroku: unexpected argument 'extra'"
  "|-platform offscreen -style Fusion -reverse --bogus|2|-|^tamaroku: unknown option '--bogus'"
  "||1|-|^tamaroku: cannot connect to a display \(DISPLAY is not set, WAYLAND_DISPLAY is not set\)$"
  "DISPLAY=:0.nowhere||1|-|^tamaroku: cannot connect to a display \(DISPLAY is \":0.nowhere\", WAYLAND_DISPLAY is not set\)$"
  "WAYLAND_DISPLAY=no-such-compositor QT_QPA_PLATFORM=wayland||1|-|^tamaroku: cannot connect to a display .*WAYLAND_DISPLAY is \"no-such-compositor\""
  "|--bogus|1|-|^tamaroku: cannot connect to a display"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r settings arguments status out err <<<"$entry"
  # shellcheck disable=SC2086 # the fields are word lists
  step "tamaroku $arguments ${settings:+($settings)} exits $status"
  # shellcheck disable=SC2086
  run $settings -- $arguments
  [ "$STATUS" = "$status" ] || fail "status $STATUS; stdout: $(head -c 300 "$OUT"); stderr: $(head -c 300 "$ERR")"
  case $out in
    -) [ ! -s "$OUT" ] || fail "stdout is not empty: $(head -c 300 "$OUT")" ;;
    =*) [ "$(cat "$OUT")" = "${out#=}" ] || fail "stdout is '$(cat "$OUT")', expected '${out#=}'" ;;
    ~*) tr '\n' ' ' <"$OUT" | grep -qE -- "${out#\~}" || fail "stdout does not match ${out#\~}: $(head -c 300 "$OUT")" ;;
  esac
  if [ "$err" = - ]; then
    [ ! -s "$ERR" ] || fail "stderr is not empty: $(cat "$ERR")"
  else
    [ "$(lines "$ERR")" = 1 ] || fail "stderr has $(lines "$ERR") lines, expected one: $(cat "$ERR")"
    grep -qE -- "$err" "$ERR" || fail "stderr does not match $err: $(cat "$ERR")"
  fi
done

step "the usage text names every option and the manual page"
run -- --help
for word in --help --version -platform TAMAROKU_HOMEPAGE_URL TAMAROKU_SOUNDFONT 'tamaroku(6)'; do
  grep -qF -- "$word" "$OUT" || fail "the usage text does not mention $word"
done

step "with DISPLAY unset, Qt's -display option opens the title on the given X server"
start_x
display=$DISPLAY
cd "$E2E_TMP"
env -u DISPLAY QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy PATH="$E2E_GAME_PATH" \
  "$E2E_PROGRAM" -display "$display" >>"$E2E_LOG" 2>&1 &
GAME_PID=$!
find_window tamaroku 669x325 >/dev/null || fail "no title window of 669x325 on $display"

finish
