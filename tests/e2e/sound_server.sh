#!/usr/bin/env bash
# The desktop's sound server knows the game: on a PulseAudio server of the test's own (private runtime
# folder, a null sink) the title music plays as a stream named for the game, with the desktop entry's
# icon, where the user's own settings still win; without a server the game plays on.
source "$(dirname "$0")/lib.sh"

command -v pulseaudio >/dev/null && command -v pactl >/dev/null && command -v parec >/dev/null ||
  fail "pulseaudio and pulseaudio-utils are missing (scripts/setup installs them)"

PULSE_DIR=$E2E_TMP/pulse
mkdir -m 0700 "$PULSE_DIR"
SINK=tamaroku_e2e
PULSE_PID=
stop_pulse() { stop_server PULSE_PID; }
E2E_CLEANUP_HOOKS+=(stop_pulse)

# Everything the server and its clients read lives in the private folder: no user's server is touched.
export HOME=$PULSE_DIR PULSE_RUNTIME_PATH=$PULSE_DIR/runtime PULSE_STATE_PATH=$PULSE_DIR/state
export PULSE_SERVER=unix:$PULSE_DIR/native
unset PULSE_PROP PULSE_SINK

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
  echo "clients:"; pactl list clients 2>&1 | grep -E '^Client|application.name|process.id' | head -n 40
  echo "sink inputs:"; pactl list sink-inputs 2>&1 | head -c 3000
}

expect_property() {
  local actual
  actual=$(game_stream_property "$1")
  [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'; $(pactl list sink-inputs 2>&1 | head -c 3000)"
}

step "a PulseAudio server of its own starts with a null sink"
(
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no --realtime=no \
    --high-priority=no --disable-shm=yes --log-target=stderr \
    -L "module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
    -L "module-null-sink sink_name=$SINK" >"$E2E_ARTIFACTS/pulseaudio.log" 2>&1 </dev/null &
  echo $! >"$PULSE_DIR/pid"
)
PULSE_PID=$(cat "$PULSE_DIR/pid")
poll pactl info >/dev/null 2>&1 || fail "the server did not answer; $(tail -n 5 "$E2E_ARTIFACTS/pulseaudio.log")"
pactl set-default-sink "$SINK"

start_x
cd "$E2E_SOUNDS"

step "the title music plays through SDL's pulseaudio driver as the game's stream"
start_game SDL_AUDIODRIVER=pulseaudio
find_window tamaroku 669x325 >/dev/null || fail "no title window"
poll game_stream_shown || fail "the game (pid $GAME_PID) has no stream on the server; $(server_state)"
expect_property application.name "タマロク"
expect_property media.name "音楽と効果音"
expect_property application.icon_name "org.example.tamaroku"
expect_property application.process.binary "$(basename "$E2E_PROGRAM")"

step "what reaches the null sink is the music, not silence"
timeout 3 parec -d "$SINK.monitor" --raw --format=s16le --channels=1 --rate=8000 --latency-msec=50 \
  >"$E2E_TMP/heard.raw" 2>/dev/null || true
peak=$(sox -t raw -r 8000 -e signed -b 16 -c 1 "$E2E_TMP/heard.raw" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.05) }' || fail "the sink's monitor heard a peak of ${peak:-nothing}"
stop_game

step "the user's own PULSE_PROP and SDL hint win over the game's"
start_game SDL_AUDIODRIVER=pulseaudio \
  PULSE_PROP="application.icon_name='users-icon' tamaroku.test='kept'" SDL_AUDIO_DEVICE_APP_NAME="user's name"
find_window tamaroku 669x325 >/dev/null || fail "no title window"
poll game_stream_shown || fail "the game (pid $GAME_PID) has no stream on the server; $(server_state)"
expect_property application.icon_name "users-icon"
expect_property tamaroku.test "kept"
expect_property application.name "user's name"
expect_property media.name "音楽と効果音"
stop_game

step "without a sound server the game still shows its title and plays on"
stop_pulse
start_game SDL_AUDIODRIVER=pulseaudio
find_window tamaroku 669x325 >/dev/null || fail "no title window without a sound server"
# The output opens after the title's first picture; give it time to fail over, then the game must live.
sleep 3
game_running || fail "the game ended without a sound server"
stop_game
expect_clean_log

finish
