# A private desktop session for the scripts that source it after lib.sh: a session bus of its own with
# the accessibility bus (at-spi2-core) on it, and the registry found there. Everything the buses read and
# write lives in the test's folder, HOME too: no user's session or bus is touched.
#   start_session_bus       the session bus; exports DBUS_SESSION_BUS_ADDRESS and HOME
#   start_a11y_bus [ARG...] the accessibility bus launcher, with ARGs (e.g. --a11y=1)
#   find_registry           waits for the registry on the accessibility bus (for the cleanup)

A11Y_LAUNCHER=/usr/libexec/at-spi-bus-launcher
BUS_DIR=$E2E_TMP/bus
BUS_PID=
LAUNCHER_PID=
REGISTRY_PID=

# Fails unless the session and accessibility buses can be had (scripts/setup installs them).
expect_buses_installed() {
  command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing (scripts/setup installs it)"
  [ -x "$A11Y_LAUNCHER" ] || fail "$A11Y_LAUNCHER is missing: at-spi2-core (scripts/setup installs it)"
}

start_session_bus() {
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
  E2E_CLEANUP_HOOKS+=(stop_buses)
  dbus-daemon --config-file="$BUS_DIR/session.conf" --fork --print-pid=3 3>"$BUS_DIR/pid" \
    >"$E2E_ARTIFACTS/dbus.log" 2>&1 || fail "the session bus did not start; $(cat "$E2E_ARTIFACTS/dbus.log")"
  BUS_PID=$(cat "$BUS_DIR/pid")
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$BUS_DIR/session
}

bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

start_a11y_bus() {
  # Started from a subshell, so it is no child of this one (the common cleanup waits for every child).
  (
    "$A11Y_LAUNCHER" --launch-immediately "$@" >"$E2E_ARTIFACTS/at-spi-bus-launcher.log" 2>&1 </dev/null &
    echo $! >"$BUS_DIR/launcher.pid"
  )
  LAUNCHER_PID=$(cat "$BUS_DIR/launcher.pid")
  poll bus_has org.a11y.Bus || fail "the accessibility bus launcher did not take its name"
}

# The registry's process: the one on the accessibility bus that owns the registry's name.
registry_pid() {
  local a11y_bus
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)
  dbus-send --bus="${a11y_bus// /}" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null |
    awk '{ print $2 }'
}
registry_found() { REGISTRY_PID=$(registry_pid) && [ -n "$REGISTRY_PID" ]; }
find_registry() { poll registry_found || fail "no registry on the accessibility bus"; }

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
