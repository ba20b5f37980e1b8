#!/usr/bin/env bash
# A screen-reader user's game, with no mouse and no pixel read: the game on a private X server and a
# private session bus carrying the desktop's accessibility bus (at-spi2-core), read and played through
# AT-SPI by a real client (python3-pyatspi). The title's and the Normal screen's trees match the fixtures
# the unit tests keep; a whole Normal match is played by the elements' press actions, each round's hands,
# score and result read from the tree, Stop pressed in the late-play rounds, the score heard once a
# point and the blinking result once.
source "$(dirname "$0")/lib.sh"

PYTHON=/usr/bin/python3
CLIENT="$E2E_LIB_DIR/atspi_client.py"
TREES=${E2E_TREES:?the folder of the accessibility tree fixtures}
LAUNCHER=/usr/libexec/at-spi-bus-launcher

step "the accessibility bus and its client are installed"
command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing (scripts/setup installs it)"
[ -x "$LAUNCHER" ] || fail "$LAUNCHER is missing: at-spi2-core (scripts/setup installs it)"
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/setup installs it)"

# Everything the buses read and write lives in the test's folder: no user's session or bus is touched.
BUS_DIR=$E2E_TMP/bus
mkdir -m 0700 "$BUS_DIR"
export HOME=$BUS_DIR
cat >"$BUS_DIR/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$BUS_DIR/session</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
BUS_PID=
LAUNCHER_PID=
REGISTRY_PID=
# The launcher ends its accessibility bus, and the registry (which the bus started on its own, not as a
# child) ends with the bus; each is watched until it has gone.
stop_buses() {
  local pids
  pids=$(descendants "$LAUNCHER_PID")
  stop_server LAUNCHER_PID
  for pid in $pids; do
    POLL_TIMEOUT=10 poll eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
  done
  stop_server REGISTRY_PID
  stop_server BUS_PID
}
descendants() {
  [ -n "$1" ] || return 0
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
E2E_CLEANUP_HOOKS+=(stop_buses)

step "a session bus of its own, with the accessibility bus on it"
start_x
dbus-daemon --config-file="$BUS_DIR/session.conf" --fork --print-pid=3 3>"$BUS_DIR/pid" \
  >"$E2E_ARTIFACTS/dbus.log" 2>&1 || fail "the session bus did not start; $(cat "$E2E_ARTIFACTS/dbus.log")"
BUS_PID=$(cat "$BUS_DIR/pid")
export DBUS_SESSION_BUS_ADDRESS=unix:path=$BUS_DIR/session
bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep 'boolean true' >/dev/null
}
# Started from a subshell, so it is no child of this one (the common cleanup waits for every child).
(
  "$LAUNCHER" --launch-immediately --a11y=1 >"$E2E_ARTIFACTS/at-spi-bus-launcher.log" 2>&1 </dev/null &
  echo $! >"$BUS_DIR/launcher.pid"
)
LAUNCHER_PID=$(cat "$BUS_DIR/launcher.pid")
poll bus_has org.a11y.Bus || fail "the accessibility bus launcher did not take its name"

step "the game joins the accessibility bus"
mkdir "$E2E_TMP/play"
cd "$E2E_TMP/play"
copy_sounds "$E2E_TMP/play"
start_game QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
expect_title
# The registry's process, for the cleanup: the one on the accessibility bus that owns the registry's name.
registry_pid() {
  local a11y_bus
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)
  dbus-send --bus="${a11y_bus// /}" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null |
    awk '{ print $2 }'
}
registry_found() { REGISTRY_PID=$(registry_pid) && [ -n "$REGISTRY_PID" ]; }
poll registry_found || fail "no registry on the accessibility bus"
client() { "$PYTHON" "$CLIENT" "$GAME_PID" "$@" 2>&1 | tee -a "$E2E_ARTIFACTS/client.log"; return "${PIPESTATUS[0]}"; }

# Writes the tree of the shown window holding MARKER as NAME among the artefacts and compares it with
# the fixture NAME.txt.
expect_tree() {
  local marker=$1 name=$2
  client tree "$marker" "$E2E_ARTIFACTS/tree-$name.txt" || fail "no tree of the $name window"
  diff -u "$TREES/$name.txt" "$E2E_ARTIFACTS/tree-$name.txt" >&2 ||
    fail "the $name window reads otherwise than its fixture ($TREES/$name.txt)"
}

step "the title reads as its fixture: a frame, its labels, the link, the level buttons, the hands"
expect_tree 普通 title

step "the press action of 普通 opens the Normal screen"
client press 普通 || fail "普通 could not be pressed"
NORMAL=$(find_window tamaroku "$NORMAL_SIZE") || fail "no Normal screen of $NORMAL_SIZE"

step "the Normal screen reads as its fixture"
expect_tree "勝　負" normal

step "a whole Normal match is played and read through the tree alone"
client match || fail "the match did not go as the tree told"

step "the close button's press action closes the screen and shows the title"
client press "レベル普通/終了" || fail "the close button could not be pressed"
window_gone tamaroku "$NORMAL_SIZE" || fail "the Normal screen is still shown"
expect_title

step "closing the title ends the program with status 0"
close_title_and_exit

finish
