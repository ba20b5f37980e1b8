#!/usr/bin/env bash
# The desktop's sound server knows the game, and the game finds it again: on a server of the test's own
# (PulseAudio, or PipeWire with its PulseAudio service and WirePlumber, as the first argument says), in a
# private folder with a null sink and no devices, the title music plays as a stream named for the game,
# with the desktop entry's icon and the game's media role, where the user's own settings still win; when
# the server is killed during the Normal level's music and started again, the music is heard on the sink
# again within 2 s of the restart; without a server the game plays on. What is not installed is skipped,
# never installed, replaced or touched: the desktop's own sound stack stays as it is.
# usage: sound_server.sh pulseaudio|pipewire
source "$(dirname "$0")/lib.sh"

KIND=${1:-pulseaudio}
case "$KIND" in
  pulseaudio) needed=(pulseaudio pactl parec sox) ;;
  pipewire) needed=(pipewire pipewire-pulse wireplumber pactl parec sox) ;;
  *) fail "usage: sound_server.sh pulseaudio|pipewire" ;;
esac
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null ||
    skip "$tool is not installed, so there is no private $KIND server to test on (the desktop's sound stack is left as it is)"
done

SOUND_DIR=$E2E_TMP/sound
mkdir -m 0700 "$SOUND_DIR" "$SOUND_DIR/runtime"
SINK=tamaroku_e2e
# A null sink that may rewind starts a new recording only after its current block, up to 2 s later.
set_time_limit RESTART_LIMIT_MS 2000
SERVER_PIDS=()
# Ends the server's processes (children of this shell) with SIGNAL and waits for them.
stop_servers() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do kill "-${1:-TERM}" "$pid" 2>/dev/null || true; done
  for pid in "${SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SERVER_PIDS=()
}
E2E_CLEANUP_HOOKS+=(stop_servers)

# Everything the servers and their clients read lives in the private folder: no user's server is
# reached, and no desktop's session bus.
export HOME=$SOUND_DIR XDG_CONFIG_HOME=$SOUND_DIR/config XDG_STATE_HOME=$SOUND_DIR/state
export PULSE_RUNTIME_PATH=$SOUND_DIR/runtime PULSE_STATE_PATH=$SOUND_DIR/state
export PIPEWIRE_RUNTIME_DIR=$SOUND_DIR/runtime
export PULSE_SERVER=unix:$SOUND_DIR/native
export DBUS_SESSION_BUS_ADDRESS=unix:path=$SOUND_DIR/no-bus
unset PULSE_PROP PULSE_SINK PIPEWIRE_REMOTE

if [ "$KIND" = pipewire ]; then
  # The daemon with a null sink of its own, a session manager that opens no device and needs no bus,
  # and the PulseAudio service on the private socket.
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_CONFIG_HOME/pipewire/pipewire-pulse.conf.d" \
    "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/50-e2e-sink.conf" <<EOF
context.objects = [
  { factory = adapter
    args = {
      factory.name     = support.null-audio-sink
      node.name        = "$SINK"
      media.class      = Audio/Sink
      audio.position   = [ FL FR ]
      monitor.channel-volumes = true
    }
  }
]
EOF
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire-pulse.conf.d/50-e2e-socket.conf" <<EOF
pulse.properties = {
  server.address = [ "$PULSE_SERVER" ]
}
EOF
  cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-e2e-no-devices.lua" <<EOF
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
  echo "bluez_monitor.enabled = false" >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-e2e-no-devices.lua"
fi

# Starts the server (all of its processes) and waits until it answers with the null sink as its default.
start_servers() {
  local log=$E2E_ARTIFACTS/$KIND.log
  if [ "$KIND" = pulseaudio ]; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no --realtime=no \
      --high-priority=no --disable-shm=yes --log-target=stderr \
      -L "module-native-protocol-unix socket=$SOUND_DIR/native auth-anonymous=1" \
      -L "module-null-sink sink_name=$SINK norewinds=1" >>"$log" 2>&1 </dev/null &
    SERVER_PIDS+=($!)
  else
    pipewire >>"$log" 2>&1 </dev/null &
    SERVER_PIDS+=($!)
    wireplumber >>"$log" 2>&1 </dev/null &
    SERVER_PIDS+=($!)
    pipewire-pulse >>"$log" 2>&1 </dev/null &
    SERVER_PIDS+=($!)
  fi
  poll pactl info >/dev/null 2>&1 || fail "the server did not answer; $(tail -n 5 "$log")"
  poll sink_made_default || fail "the server did not take $SINK as its default; $(pactl info 2>&1 | grep -i sink)
$(pactl list short sinks 2>&1)"
}
# PipeWire's session manager keeps the default sink: until it has started, pactl answers but cannot set
# it, and once it starts it may put back a default of its own; so the setting is tried again until it
# holds through a second of checks.
sink_is_default() { pactl info 2>/dev/null | grep -x "Default Sink: $SINK" >/dev/null; }
sink_made_default() {
  pactl set-default-sink "$SINK" 2>/dev/null || true
  local check
  for check in 1 2 3 4 5; do
    sink_is_default || return 1
    sleep 0.2
  done
}

stop_game() {
  [ -n "$GAME_PID" ] || return 0
  kill "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
}

# The value of KEY in the properties of the game's sink input, empty while there is none.
game_stream_property() {
  pactl list sink-inputs 2>/dev/null | awk -v pid="$GAME_PID" -v key="$1" '
    /^Sink Input #/ { if (mine) exit; delete found; mine = 0 }
    $1 == key && $2 == "=" { v = $0; sub(/^[^=]*= "/, "", v); sub(/"$/, "", v); found[$1] = v }
    $1 == "application.process.id" && $3 == "\"" pid "\"" { mine = 1 }
    END { if (mine) print found[key] }'
}
game_stream_shown() { [ -n "$(game_stream_property media.name)" ]; }
# What the server knows, for a failure's message.
server_state() {
  echo "clients:"; pactl list clients 2>&1 | grep -E '^Client|application.name|process.id' | sed -n 1,40p
  echo "sink inputs:"; pactl list sink-inputs 2>&1 | sed -n 1,60p
}

expect_property() {
  local actual
  actual=$(game_stream_property "$1")
  [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'; $(pactl list sink-inputs 2>&1 | sed -n 1,60p)"
}

# Records SECONDS of the null sink's monitor into FILE, as the capture's format (float stereo 48 kHz).
record_sink() {
  timeout "$2" parec -d "$SINK.monitor" --raw --format=float32le --channels=2 --rate=$E2E_RATE \
    --latency-msec=50 >"$1" 2>/dev/null || true
}

step "a $KIND server of its own starts with a null sink"
start_servers

start_x
cd "$E2E_SOUNDS"

step "the title music plays through SDL's pulseaudio driver as the game's stream"
start_game SDL_AUDIODRIVER=pulseaudio
find_window tamaroku 669x325 >/dev/null || fail "no title window"
poll game_stream_shown || fail "the game (pid $GAME_PID) has no stream on the server; $(server_state)"
expect_property application.name "タマロク"
expect_property media.name "音楽と効果音"
expect_property application.icon_name "org.example.tamaroku"
expect_property media.role "game"
expect_property application.process.binary "$(basename "$E2E_PROGRAM")"

step "what reaches the null sink is the title music, not silence"
record_sink "$E2E_TMP/heard.raw" 3
"$E2E_BIN/e2e_tones" heard "$E2E_TMP/heard.raw" "$TONE_OPENING" 0 end ||
  fail "the sink's monitor did not hear the title music"
stop_game

step "the user's own PULSE_PROP and SDL hint win over the game's"
start_game SDL_AUDIODRIVER=pulseaudio \
  PULSE_PROP="application.icon_name='users-icon' media.role='music' tamaroku.test='kept'" \
  SDL_AUDIO_DEVICE_APP_NAME="user's name"
find_window tamaroku 669x325 >/dev/null || fail "no title window"
poll game_stream_shown || fail "the game (pid $GAME_PID) has no stream on the server; $(server_state)"
expect_property application.icon_name "users-icon"
expect_property media.role "music"
expect_property tamaroku.test "kept"
expect_property application.name "user's name"
expect_property media.name "音楽と効果音"
stop_game

step "the server killed during the Normal level's music and started again: the music is heard within 2 s"
start_game SDL_AUDIODRIVER=pulseaudio
expect_title
open_normal
poll game_stream_shown || fail "the game (pid $GAME_PID) has no stream on the server; $(server_state)"
record_sink "$E2E_TMP/before.raw" 2
"$E2E_BIN/e2e_tones" heard "$E2E_TMP/before.raw" "$TONE_NORMAL" 0 end || fail "the Normal music is not heard"
stop_servers KILL
rm -f "$SOUND_DIR/native"
sleep 1
game_running || fail "the game ended with its sound server"
start_servers
restarted=$(now_ms)
record_sink "$E2E_TMP/after.raw" 4 &
recording_from=$(($(now_ms) - restarted))
wait $!
cp "$E2E_TMP/after.raw" "$E2E_ARTIFACTS/after-restart.raw"
# The first 50 ms window in which the Normal music sounds, in seconds from the recording's start.
first=$("$E2E_BIN/e2e_tones" report "$E2E_TMP/after.raw" "$TONE_NORMAL" |
  awk 'NR > 1 && $2 + 0 >= 0.05 && !found { print $1; found = 1 }')
[ -n "$first" ] || fail "the Normal music was not heard again within 4 s of the restart"
# The recording starts a little after the restart (and parec connects first): counted from the restart,
# the lateness is measured in full, or more.
back_ms=$(awk -v f="$first" -v s="$recording_from" 'BEGIN { printf "%d", f * 1000 + s }')
echo "e2e: the music was heard again $back_ms ms after the restart"
[ "$back_ms" -le "$RESTART_LIMIT_MS" ] || fail "the music came back $back_ms ms after the restart"
game_running || fail "the game ended"
poll game_stream_shown || fail "the game has no stream on the restarted server; $(server_state)"
expect_property media.role "game"
stop_game

step "without a sound server the game still shows its title and plays on"
stop_servers
start_game SDL_AUDIODRIVER=pulseaudio
find_window tamaroku 669x325 >/dev/null || fail "no title window without a sound server"
# The output opens after the title's first picture; give it time to fail over, then the game must live.
sleep 3
game_running || fail "the game ended without a sound server"
stop_game
expect_clean_log

finish
