#!/usr/bin/env bash
# The program ends within a second of the title's close, with status 0, whatever the sound is doing (in a
# sanitizer build within the scaled limit of set_time_limit in lib.sh).
# usage: exit.sh CASE, one of:
#   stuck-output     the audio device's open never returns
#   hostile-sounds   every sound file is built to stall its loader: a million notes at once, a flood of
#                    resets, an MP3 of the largest size read
case_name=${1:?usage: exit.sh CASE}
E2E_NAME="${E2E_NAME:-exit-$case_name}"
source "$(dirname "$0")/lib.sh"

set_time_limit E2E_EXIT_LIMIT_MS 1000
workdir="$E2E_TMP/work"
mkdir -p "$workdir"
settings=()
mark="$E2E_TMP/stuck"

# A Standard MIDI File of one track whose events are COUNT copies of the hex bytes EVENT.
write_midi() {
  perl -e '
    my ($file, $count, $event) = @ARGV;
    my $body = pack("H*", $event) x $count . pack("H*", "00ff2f00");
    open(my $out, ">:raw", $file) or die "$file: $!";
    print $out "MThd", pack("NnnnN", 6, 0, 1, 500), "MTrk", pack("N", length $body), $body;
  ' "$@"
}

case "$case_name" in
  stuck-output)
    copy_sounds "$workdir"
    [ -f "${E2E_STUCK_AUDIO_LIBRARY:-}" ] || fail "E2E_STUCK_AUDIO_LIBRARY does not name the stuck-device library"
    # The library is not built with the sanitizers, so it may come before their runtime.
    preload_path "$E2E_STUCK_AUDIO_LIBRARY"
    settings+=(LD_PRELOAD="$PRELOAD_PATH" E2E_STUCK_MARK="$mark"
               ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0") ;;
  hostile-sounds)
    kind=0
    for entry in "${E2E_MIDI_FILES[@]}"; do
      read -r name _ <<<"$entry"
      case $((kind++ % 3)) in
        0) write_midi "$workdir/$name" 1000000 0090403c0080403c ;;   # a million note pairs at tick 0
        1) write_midi "$workdir/$name" 200000 00f0057e7f0901f7 ;;    # 200,000 resets at tick 0
        2) write_midi "$workdir/$name" 300000 0190403c0080403c ;;    # 600,000 events a tick apart
      esac
    done
    largest="$E2E_TMP/largest.mp3"   # frames of a test tone, cut at exactly the 16 MiB the game reads
    mp3s=("$E2E_SOUNDS"/*.mp3)
    one=${mp3s[0]}
    while [ "$(stat -c %s "$largest" 2>/dev/null || echo 0)" -lt $((16 * 1024 * 1024)) ]; do cat "$one" >>"$largest"; done
    truncate -s $((16 * 1024 * 1024)) "$largest"
    for entry in "${E2E_MP3_FILES[@]}"; do
      read -r name _ <<<"$entry"
      cp "$largest" "$workdir/$name"
    done ;;
  *) fail "unknown case $case_name" ;;
esac

start_x
cd "$workdir"
start_game "${settings[@]}"

step "the title window appears at $TITLE_SIZE"
expect_title
if [ "$case_name" = stuck-output ]; then
  step "the sound output's open has begun and hangs"
  poll test -e "$mark" || fail "the audio device was never opened"
fi

step "closing the title ends the program with status 0 within $E2E_EXIT_LIMIT_MS ms"
closed_at=$(now_ms)
close_window "$TITLE"
POLL_TIMEOUT=$((E2E_EXIT_LIMIT_MS / 1000 + 10)) wait_exit
took=$(($(now_ms) - closed_at))
echo "e2e: the program ended ${took} ms after the title's close (status $GAME_STATUS)"
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
[ "$took" -lt "$E2E_EXIT_LIMIT_MS" ] || fail "the exit took $took ms"
expect_clean_log

finish
