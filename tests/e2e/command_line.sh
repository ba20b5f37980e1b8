#!/usr/bin/env bash
# The command line: --help and --version answer without a display, an unknown option or argument is one
# line and status 2 before any window, with a display or without one, no reachable display is one line and
# status 1 (naming Qt's Wayland plugin when it is what is missing), any other reason Qt cannot start is
# Qt's own, text from outside is printed escaped, and Qt's own options still reach Qt.
# usage: command_line.sh VERSION
source "$(dirname "$0")/lib.sh"
VERSION=${1:?}

OUT=$E2E_TMP/out
ERR=$E2E_TMP/err
# run ENV... -- ARGS...: the program with exactly the given display settings, at most 20 s.
run() {
  local settings=() program=$E2E_PROGRAM
  while [ "$1" != -- ]; do
    case $1 in PROGRAM=no-wayland) program=$NO_WAYLAND/tamaroku ;; *) settings+=("$1") ;; esac
    shift
  done
  shift
  STATUS=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH \
    "${settings[@]}" timeout -s KILL 20 "$program" "$@" >"$OUT" 2>"$ERR" </dev/null || STATUS=$?
  { echo "---- $* (${settings[*]}): status $STATUS"; cat "$OUT" "$ERR"; } >>"$E2E_LOG"
}
lines() { wc -l <"$1"; }

# Qt's plugin folder as this Qt has it, and one like it without the Wayland plugin, seen by a copy of the
# program that a qt.conf beside it sends there (the way a system without qt6-wayland looks to Qt).
QT_PLUGINS=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
NO_WAYLAND=$E2E_TMP/no-wayland
mkdir -p "$NO_WAYLAND/plugins/platforms"
for plugin in "$QT_PLUGINS"/platforms/*.so; do
  case $(basename "$plugin") in libqwayland*) ;; *) ln -s "$plugin" "$NO_WAYLAND/plugins/platforms/" ;; esac
done
cp "$E2E_PROGRAM" "$NO_WAYLAND/tamaroku"
printf '[Paths]\nPlugins=%s\n' "$NO_WAYLAND/plugins" >"$NO_WAYLAND/qt.conf"
ls "$QT_PLUGINS"/platforms/libqwayland* >/dev/null 2>&1 || fail "this Qt has no Wayland plugin to hide"
# A socket where a compositor would listen: the display is there, only the plugin to reach it is not.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/wayland-e2e"

# Each case: settings | arguments | status | what stdout must be ("-" empty, "=TEXT" exactly, "~RE" a
# match) | what stderr must be ("-" empty, "1:RE" one line matching RE, "*:RE" lines among which one
# matches RE). A setting PROGRAM=no-wayland runs the copy without the Wayland plugin.
NO_DISPLAY='^tamaroku: cannot connect to a display'
ESC=$'\e'
cases=(
  "|--help|0|~^Usage: tamaroku .*--version|-"
  "|-h|0|~^Usage: tamaroku |-"
  "|--bogus --help|0|~^Usage: tamaroku |-"
  "|--version|0|=tamaroku $VERSION|-"
  "|--verbose --help|0|~^Usage: tamaroku \\[--verbose\\]|-"
  # --verbose is ours: it is never passed on to Qt, nor taken for an unknown option.
  "QT_QPA_PLATFORM=offscreen|--verbose --bogus|2|-|1:^tamaroku: unknown option '--bogus'"
  "|--verbose|1|-|1:$NO_DISPLAY \\(DISPLAY is not set, WAYLAND_DISPLAY is not set\\)$"
  # Unknown options and arguments: status 2, with a display and without one.
  "QT_QPA_PLATFORM=offscreen|--bogus|2|-|1:^tamaroku: unknown option '--bogus' \(tamaroku --help"
  "QT_QPA_PLATFORM=offscreen|-x|2|-|1:^tamaroku: unknown option '-x'"
  "QT_QPA_PLATFORM=offscreen|extra|2|-|1:^tamaroku: unexpected argument 'extra'"
  "|-platform offscreen -style Fusion -reverse --bogus|2|-|1:^tamaroku: unknown option '--bogus'"
  "|--bogus|2|-|1:^tamaroku: unknown option '--bogus'"
  "|extra|2|-|1:^tamaroku: unexpected argument 'extra'"
  "DISPLAY=:0.nowhere|-style Fusion -display :1 --reverse --bogus|2|-|1:^tamaroku: unknown option '--bogus'"
  "WAYLAND_DISPLAY=wayland-e2e PROGRAM=no-wayland|--bogus|2|-|1:^tamaroku: unknown option '--bogus'"
  # A value of Qt's option is Qt's, whatever it looks like.
  "|-style --bogus|1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is not set\)$"
  # Text from outside reaches the terminal with its control characters escaped.
  "QT_QPA_PLATFORM=offscreen|${ESC}[31mred${ESC}]0;x|2|-|1:^tamaroku: unexpected argument '\\\\e\\[31mred\\\\e\\]0;x'"
  "DISPLAY=${ESC}[2J||1|-|1:$NO_DISPLAY \(DISPLAY is \"\\\\e\\[2J\""
  # No display to reach: one line naming where Qt was sent.
  "||1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is not set\)$"
  "DISPLAY=:0.nowhere||1|-|1:$NO_DISPLAY \(DISPLAY is \":0.nowhere\", WAYLAND_DISPLAY is not set\)$"
  "DISPLAY=:0.nowhere|-display :977|1|-|1:$NO_DISPLAY \(-display is \":977\", WAYLAND_DISPLAY is not set\)$"
  "WAYLAND_DISPLAY=no-such-compositor QT_QPA_PLATFORM=wayland||1|-|1:$NO_DISPLAY .*WAYLAND_DISPLAY is \"no-such-compositor\"\)$"
  # A compositor named while Qt's Wayland plugin is missing: the line says so, and only then.
  "WAYLAND_DISPLAY=wayland-e2e PROGRAM=no-wayland||1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-e2e\"\): Qt's Wayland plugin is missing \(the package qt6-wayland\)$"
  "WAYLAND_DISPLAY=wayland-e2e||1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-e2e\"\)$"
  "WAYLAND_DISPLAY=wayland-e2e PROGRAM=no-wayland QT_PLUGIN_PATH=$QT_PLUGINS||1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-e2e\"\)$"
  "WAYLAND_DISPLAY=wayland-e2e PROGRAM=no-wayland QT_QPA_PLATFORM=xcb||1|-|1:$NO_DISPLAY \(DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-e2e\"\)$"
  # Qt cannot start for another reason: Qt's own words.
  "|-platform bogus|1|-|*:Could not find the Qt platform plugin \"bogus\""
  "QT_QPA_PLATFORM=bogus||1|-|*:Could not find the Qt platform plugin \"bogus\""
)
for entry in "${cases[@]}"; do
  IFS='|' read -r settings arguments status out err <<<"$entry"
  # shellcheck disable=SC2086 # the fields are word lists
  step "tamaroku ${arguments//$ESC/\\e} ${settings:+(${settings//$ESC/\\e}) }exits $status"
  # shellcheck disable=SC2086
  run $settings -- $arguments
  [ "$STATUS" = "$status" ] || fail "status $STATUS; stdout: $(head -c 300 "$OUT"); stderr: $(head -c 300 "$ERR")"
  case $out in
    -) [ ! -s "$OUT" ] || fail "stdout is not empty: $(head -c 300 "$OUT")" ;;
    =*) [ "$(cat "$OUT")" = "${out#=}" ] || fail "stdout is '$(cat "$OUT")', expected '${out#=}'" ;;
    ~*) tr '\n' ' ' <"$OUT" | grep -E -- "${out#\~}" >/dev/null || fail "stdout does not match ${out#\~}: $(head -c 300 "$OUT")" ;;
  esac
  LC_ALL=C grep -q "$ESC" "$ERR" && fail "stderr holds a raw escape character: $(cat -v "$ERR")"
  case $err in
    -) [ ! -s "$ERR" ] || fail "stderr is not empty: $(cat "$ERR")" ;;
    1:*)
      [ "$(lines "$ERR")" = 1 ] || fail "stderr has $(lines "$ERR") lines, expected one: $(cat "$ERR")"
      grep -qE -- "${err#1:}" "$ERR" || fail "stderr does not match ${err#1:}: $(cat "$ERR")"
      ;;
    \*:*)
      grep -qE -- "${err#\*:}" "$ERR" || fail "stderr does not match ${err#\*:}: $(cat "$ERR")"
      grep -q "$NO_DISPLAY" "$ERR" && fail "the display line hides Qt's own reason: $(cat "$ERR")"
      ;;
  esac
done

step "the usage text names every option and the manual page"
run -- --help
for word in --help --version --verbose QT_LOGGING_RULES=\"tamaroku.sound.debug=true\" -platform TAMAROKU_HOMEPAGE_URL \
    TAMAROKU_SOUNDFONT 'tamaroku(6)'; do
  grep -qF -- "$word" "$OUT" || fail "the usage text does not mention $word"
done

step "with DISPLAY unset, Qt's -display option opens the title on the given X server"
start_x
display=$DISPLAY
cd "$E2E_TMP"
env -u DISPLAY QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy PATH="$E2E_GAME_PATH" \
  "$E2E_PROGRAM" -display "$display" >>"$E2E_LOG" 2>&1 &
GAME_PID=$!
title=$(find_window tamaroku 669x325) || fail "no title window of 669x325 on $display"

step "the title's window carries the crab icon in every size of the icon theme"
# _NET_WM_ICON holds width, height and the pixels of each size in turn; the large sizes follow the first
# paint.
icon_sizes() {
  xprop -id "$title" -notype 32c _NET_WM_ICON | cut -d= -f2 | tr -d ' ' | tr ',' '\n' | awk '
    { v[NR] = $1 }
    END { for (i = 1; i + 1 <= NR; i += 2 + v[i] * v[i + 1]) printf "%dx%d ", v[i], v[i + 1] }'
}
all_icon_sizes() { [ "$(icon_sizes)" = "16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 " ]; }
POLL_TIMEOUT=10 poll all_icon_sizes || fail "_NET_WM_ICON holds $(icon_sizes)"

finish
