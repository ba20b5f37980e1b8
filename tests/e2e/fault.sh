#!/usr/bin/env bash
# The real program in a broken setting plays on: it shows the title, opens the Normal screen, plays a
# round to a point, closes, and exits with status 0, with nothing reported by the sanitizers.
# usage: fault.sh CASE, one of:
#   no-sound-files        the working directory holds none of the sound files
#   empty-sound-files     every sound file is empty
#   garbage-sound-files   every sound file begins like its kind and then holds nothing playable
#   no-soundfont          the soundfont is missing: the MP3 files still sound
#   no-such-audio-driver  SDL is asked for an audio driver that does not exist
#   no-audio-device       no audio device opens, whichever driver SDL tries
#   fonts-missing         fontconfig knows only DejaVu: none of the design fonts' substitutes
#   cwd-removed           the working directory was removed before the start
#   cwd-unreadable        the working directory cannot be read (as root: the run is made as nobody)
#   xdg-open-missing      no opener on PATH: the readme link and the homepage button do nothing
#   symlink-elsewhere     started through a symbolic link from another folder
case_name=${1:?usage: fault.sh CASE}
E2E_NAME="${E2E_NAME:-fault-$case_name}"
source "$(dirname "$0")/lib.sh"

settings=()
command=("$E2E_PROGRAM")
workdir="$E2E_TMP/work"
mkdir -p "$workdir"
expect_capture=yes     # whether the disk driver writes the capture at all
expect_sound=no        # whether the test tones must be heard (else every one stays silent)
leave_workdir=no       # whether the script leaves the game's working directory once the game runs

# Writes a file NAME in DIR that begins like its kind and holds nothing playable after that.
write_garbage() {
  local dir=$1 name=$2
  case "$name" in
    *.mp3) { printf 'ID3\x04\x00\x00\x00\x00\x00\x10'; head -c 65536 < <(yes 'no sound here'); } >"$dir/$name" ;;
    # A header, then a track whose length runs far past the end of the file.
    *.mid) { printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x7f\xff\xff\xff\x00\x90\x3c'; head -c 4096 < <(yes 'no notes'); } >"$dir/$name" ;;
  esac
}

every_sound_name() {
  local entry name
  for entry in "${E2E_MP3_FILES[@]}" "${E2E_MIDI_FILES[@]}"; do
    read -r name _ <<<"$entry"
    echo "$name"
  done
}

case "$case_name" in
  no-sound-files) ;;
  empty-sound-files)
    while read -r name; do : >"$workdir/$name"; done < <(every_sound_name) ;;
  garbage-sound-files)
    while read -r name; do write_garbage "$workdir" "$name"; done < <(every_sound_name) ;;
  no-soundfont)
    copy_sounds "$workdir"
    settings+=(TAMAROKU_SOUNDFONT=/nonexistent/soundfont.sf2)
    expect_sound=yes ;;
  no-such-audio-driver)
    copy_sounds "$workdir"
    settings+=(SDL_AUDIODRIVER=no-such-driver)
    expect_capture=no ;;
  no-audio-device)
    copy_sounds "$workdir"
    [ -f "${E2E_NO_AUDIO_LIBRARY:-}" ] || fail "E2E_NO_AUDIO_LIBRARY does not name the no-audio library"
    # The library is not built with the sanitizers, so it may come before their runtime.
    preload_path "$E2E_NO_AUDIO_LIBRARY"
    settings+=(LD_PRELOAD="$PRELOAD_PATH" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
    expect_capture=no ;;
  fonts-missing)
    copy_sounds "$workdir"
    dejavu=/usr/share/fonts/truetype/dejavu
    [ -d "$dejavu" ] || fail "no DejaVu fonts in $dejavu"
    cat >"$E2E_TMP/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$dejavu</dir>
  <cachedir>$E2E_TMP/fontcache</cachedir>
</fontconfig>
EOF
    settings+=(FONTCONFIG_FILE="$E2E_TMP/fonts.conf")
    expect_sound=yes ;;
  cwd-removed)
    workdir="$E2E_TMP/removed"
    mkdir "$workdir"
    leave_workdir=yes ;;
  cwd-unreadable)
    copy_sounds "$workdir"
    if [ "$(id -u)" = 0 ]; then
      # Root reads any folder, so the game runs as nobody; that needs its files and ours reachable.
      command -v setpriv >/dev/null || skip "root without setpriv"
      as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
      "${as_nobody[@]}" test -x "$E2E_PROGRAM" || skip "nobody cannot run $E2E_PROGRAM"
      if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
        lsan_file=${LSAN_OPTIONS#*suppressions=}
        # A path with spaces comes quoted, as the sanitizers read it.
        if [[ $lsan_file == \'* ]]; then lsan_file=${lsan_file#\'}; lsan_file=${lsan_file%%\'*}; else lsan_file=${lsan_file%%:*}; fi
        "${as_nobody[@]}" test -r "$lsan_file" || skip "nobody cannot read $lsan_file"
      fi
      chmod 0755 "$E2E_TMP"
      mkdir -p "$E2E_TMP/nobody/runtime"
      chmod 0700 "$E2E_TMP/nobody/runtime"
      touch "$E2E_CAPTURE"
      chmod 0666 "$E2E_CAPTURE"
      chown -R 65534:65534 "$E2E_TMP/nobody"
      settings+=(HOME="$E2E_TMP/nobody" XDG_RUNTIME_DIR="$E2E_TMP/nobody/runtime")
      command=("${as_nobody[@]}" "$E2E_PROGRAM")
    fi
    E2E_CLEANUP_HOOKS+=("chmod 0755 '$workdir'")
    leave_workdir=yes ;;
  xdg-open-missing)
    copy_sounds "$workdir"
    mkdir "$E2E_TMP/no-opener"
    E2E_GAME_PATH="$E2E_TMP/no-opener"
    expect_sound=yes ;;
  symlink-elsewhere)
    workdir="$E2E_TMP/elsewhere"
    copy_sounds "$workdir"
    mkdir "$E2E_TMP/links"
    ln -s "$E2E_PROGRAM" "$E2E_TMP/links/tamaroku-link"
    command=("$E2E_TMP/links/tamaroku-link")
    settings+=(TAMAROKU_HOMEPAGE_URL=https://example.invalid/tamaroku-e2e)
    expect_sound=yes ;;
  *) fail "unknown case $case_name" ;;
esac

start_x
cd "$workdir"
case "$case_name" in
  cwd-removed) rmdir "$workdir" ;;
  cwd-unreadable) chmod 000 "$workdir" ;;
esac
start_game "${settings[@]}" -- "${command[@]}"
[ "$leave_workdir" = yes ] && cd "$E2E_TMP"

step "the title window appears at $TITLE_SIZE"
expect_title
shot "$TITLE" title >/dev/null
if [ "$case_name" = cwd-unreadable ]; then
  uid=$(ps -o uid= -p "$GAME_PID" | tr -d ' ')
  [ "$uid" = 0 ] && fail "the game runs as root, which reads any folder"
  echo "e2e: the game runs as uid $uid in a folder of mode $(stat -c %a "$workdir")"
fi

# True when window ID is the only visible window with a name: nothing else was opened.
only_window() { [ "$(xdotool search --onlyvisible --name . 2>/dev/null | sort -u)" = "$1" ]; }
# True when the opener log holds line LINE.
opened() { [ -f "$E2E_OPENER_LOG" ] && grep -Fxq "$1" "$E2E_OPENER_LOG"; }

case "$case_name" in
  xdg-open-missing)
    step "without an opener the readme link お読みください does nothing"
    click_twips "$TITLE" $BOX_README_LINK
    sleep 1
    game_running || fail "the game ended"
    only_window "$TITLE" || fail "another window appeared" ;;
  symlink-elsewhere)
    step "the readme link opens the readme beside the program file, not beside the link"
    readme="$(dirname "$(readlink -f "$E2E_PROGRAM")")/お読みください.txt"
    [ -f "$readme" ] || fail "no readme at $readme"
    click_twips "$TITLE" $BOX_README_LINK
    poll opened "$readme" || fail "the opener was not given $readme (it got: $(cat "$E2E_OPENER_LOG" 2>/dev/null))" ;;
esac

# The opening music has a second to sound before 普通 closes it.
[ "$expect_sound" = yes ] && wait_capture "$(frames_in 1.0)"

step "普通 opens the Normal screen"
open_normal
opened_at=$(capture_frames)
expect_fresh_normal

case "$case_name" in
  xdg-open-missing)
    step "without an opener the homepage button ホームページ does nothing"
    click_twips "$NORMAL" $BOX_HOMEPAGE
    sleep 1
    only_window "$NORMAL" || fail "another window appeared" ;;
  symlink-elsewhere)
    step "the homepage button opens the homepage"
    click_twips "$NORMAL" $BOX_HOMEPAGE
    poll opened https://example.invalid/tamaroku-e2e || fail "the opener was not given the homepage" ;;
esac

step "a round in normal mode is played to a point"
play_until_point click
echo "e2e: the $POINT scored after $ROUNDS round(s)"

step "closing by the close box shows the title again at its place"
close_normal_by_close_box

step "closing the title ends the program with status 0"
close_title_and_exit

if [ "$expect_capture" = no ]; then
  step "the disk driver was never opened"
  [ ! -e "$E2E_CAPTURE" ] || fail "the capture $E2E_CAPTURE was written"
elif [ "$expect_sound" = yes ]; then
  step "the opening music and the level music sounded from the working directory"
  expect_heard "$TONE_OPENING" 0 "$opened_at" "$SOUND_OpeningMusic"
  expect_heard "$TONE_NORMAL" "$opened_at" end "$SOUND_NormalMusic"
else
  step "nothing sounded"
  [ "$(capture_frames)" -ge "$(frames_in 1.0)" ] || fail "the capture is shorter than a second"
  for hz in $E2E_ALL_TONES; do expect_silent "$hz" 0 end "with no playable sound file"; done
fi

finish
