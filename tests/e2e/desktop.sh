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
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep 'boolean true' >/dev/null
}

start_a11y_bus() {
  # Started from a subshell, so it is no child of this one (the common cleanup waits for every child).
  # Its settings (whether accessibility is on, which a screen reader switches) live in its memory only.
  (
    GSETTINGS_BACKEND=memory "$A11Y_LAUNCHER" --launch-immediately "$@" >"$E2E_ARTIFACTS/at-spi-bus-launcher.log" 2>&1 </dev/null &
    echo $! >"$BUS_DIR/launcher.pid"
  )
  LAUNCHER_PID=$(cat "$BUS_DIR/launcher.pid")
  poll bus_has org.a11y.Bus || fail "the accessibility bus launcher did not take its name"
}

# What the bus tells programs about assistive technology: "IsEnabled=… ScreenReaderEnabled=…".
a11y_status() {
  local name value out=
  for name in IsEnabled ScreenReaderEnabled; do
    value=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Get string:org.a11y.Status "string:$name" 2>/dev/null | awk '{ print $NF }')
    out+="$name=${value:-?} "
  done
  echo "${out% }"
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

# ---- the screen reader ----------------------------------------------------------------------------------

SPEECH_DIR=$E2E_TMP/speech
SPEECH_PID=
ORCA_PID=

# Fails unless Orca and its speech server can be had (scripts/setup installs them).
expect_screen_reader_installed() {
  command -v speech-dispatcher >/dev/null || fail "speech-dispatcher is missing (scripts/setup installs it)"
  /usr/bin/python3 -c 'import speechd, pyatspi' 2>/dev/null ||
    fail "python3-speechd or python3-pyatspi is missing (scripts/setup installs them)"
}

# Starts speech-dispatcher with a configuration, socket and module folder of its own, its one output
# module writing every utterance to FILE, one a line. Exports SPEECHD_ADDRESS for its clients.
start_speech() {
  local file=$1
  mkdir -p "$SPEECH_DIR/config/modules" "$SPEECH_DIR/modules" "$SPEECH_DIR/log"
  install -m 0755 "$E2E_LIB_DIR/speech_to_file.py" "$SPEECH_DIR/modules/sd_file"
  printf 'SpeechFile "%s"\n' "$file" >"$SPEECH_DIR/config/modules/file.conf"
  # The symbol tables of the system's own configuration stay: they shape the text as any synthesiser
  # is given it.
  cat >"$SPEECH_DIR/config/speechd.conf" <<EOF
LogLevel 3
LogDir "$SPEECH_DIR/log"
DefaultVolume 100
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
AddModule "file" "$SPEECH_DIR/modules/sd_file" "$SPEECH_DIR/config/modules/file.conf"
DefaultModule "file"
EOF
  : >"$file"
  speech-dispatcher --run-single --timeout 0 --config-dir "$SPEECH_DIR/config" \
    --module-dir "$SPEECH_DIR/modules" --communication-method unix_socket --socket-path "$SPEECH_DIR/socket" \
    --pid-file "$SPEECH_DIR/pid" --log-dir "$SPEECH_DIR/log" >"$E2E_ARTIFACTS/speech-dispatcher.log" 2>&1 &
  SPEECH_PID=$!
  export SPEECHD_ADDRESS=unix_socket:$SPEECH_DIR/socket
  poll test -S "$SPEECH_DIR/socket" || fail "speech-dispatcher did not open its socket"
}

# Starts Orca on this session with a settings folder of its own (and its debug log among the artefacts).
# Orca refuses to start while another Orca of the same user runs, which it asks pgrep about: on its PATH a
# pgrep goes first that answers for this test's own processes only, so another desktop's Orca (or another
# test's) neither stops this one nor is stopped by it.
start_orca() {
  local prefs=$E2E_TMP/orca
  mkdir -p "$prefs" "$E2E_TMP/orca-bin"
  cat >"$E2E_TMP/orca-bin/pgrep" <<EOF
#!/bin/sh
for pid in \$(/usr/bin/pgrep "\$@"); do
  grep -qzxF "E2E_RUN_MARK=$E2E_RUN_MARK" /proc/\$pid/environ 2>/dev/null && echo "\$pid"
done
exit 0
EOF
  chmod 0755 "$E2E_TMP/orca-bin/pgrep"
  env PATH="$E2E_TMP/orca-bin:$PATH" GSETTINGS_BACKEND=memory XDG_CONFIG_HOME="$HOME/.config" \
    XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" \
    orca --user-prefs "$prefs" --debug-file "$E2E_ARTIFACTS/orca-debug.txt" >"$E2E_ARTIFACTS/orca.log" 2>&1 &
  ORCA_PID=$!
}
