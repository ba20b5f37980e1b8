#!/usr/bin/env bash
# Why a sound is silent: by default the game says nothing on stderr of the sounds it cannot play, but for
# one line at the start when its folder holds none of its sound files; with --verbose, or Qt's logging
# rule for the category tamaroku.sound, it prints a line for each sound event.
source "$(dirname "$0")/lib.sh"

ERR=$E2E_TMP/stderr
# The folder as a player may keep one: spaces and Japanese in its name.
FOLDER="$E2E_TMP/my games/タマロク"
# TEXT as an extended regular expression that matches it alone.
re_quote() { sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1"; }
FOLDER_RE=$(re_quote "$FOLDER")
START_LINE="^tamaroku: none of the sound files is in $FOLDER_RE, the folder the game plays them from \(scripts/play and the installed tamaroku start it in the sound pack's folder\)$"
lines() { wc -l <"$ERR"; }

# Starts the game in FOLDER with its stderr apart, SETTINGS... then -- and the game's arguments.
start_in_folder() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  rm -f "$E2E_CAPTURE"  # the run's own capture, from its first frame
  (cd "$FOLDER" && exec env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_CAPTURE" \
    PATH="$E2E_GAME_PATH" "${settings[@]}" "$E2E_PROGRAM" "$@" >>"$E2E_LOG" 2>"$ERR") &
  GAME_PID=$!
  expect_title
}

# Lets the sound run a second past the title, so that whatever it has to say has been said.
let_the_sound_run() { wait_capture "$(frames_in 1)"; }

stderr_has() { grep -qE -- "$1" "$ERR"; }

# Ends the run; ERR then holds what the game said, without the two lines the test's disk driver of SDL
# prints on every start (a player's driver says nothing).
end_run() {
  close_title_and_exit
  { echo "---- stderr"; cat "$ERR"; } >>"$E2E_LOG"
  grep -vE '^CRITICAL: (You are using the SDL disk i/o audio driver!| Writing to file \[.*\]\.)$' "$ERR" >"$ERR.game" || true
  mv "$ERR.game" "$ERR"
}

start_x
mkdir -p "$FOLDER"

step "started where none of its sound files is, the game says so in one line and nothing else"
start_in_folder --
let_the_sound_run
end_run
[ "$(lines)" = 1 ] || fail "stderr has $(lines) lines, expected one: $(cat "$ERR")"
stderr_has "$START_LINE" || fail "the line does not say where the game looks: $(cat "$ERR")"

step "started among its sound files, the game says nothing on stderr"
copy_sounds "$FOLDER"
start_in_folder --
let_the_sound_run
end_run
[ ! -s "$ERR" ] || fail "stderr is not empty: $(cat "$ERR")"

step "with --verbose, a missing file is named with its folder, and the output with its driver and rate"
rm "$FOLDER/openmu2.mp3"
start_in_folder -- --verbose
POLL_TIMEOUT=10 poll stderr_has "^tamaroku\.sound: openmu2\.mp3 not found in $FOLDER_RE$" ||
  fail "no line for the missing file: $(cat "$ERR")"
stderr_has "^tamaroku\.sound: output opened: disk at $E2E_RATE Hz$" || fail "no line for the output: $(cat "$ERR")"
end_run
stderr_has "^tamaroku: none of the sound files" && fail "the start line came while sound files are there: $(cat "$ERR")"

step "QT_LOGGING_RULES=tamaroku.sound.debug=true does the same: the file played is named, and closed"
copy_sounds "$FOLDER"
start_in_folder QT_LOGGING_RULES=tamaroku.sound.debug=true --
POLL_TIMEOUT=10 poll stderr_has "^tamaroku\.sound: playing $FOLDER_RE/openmu2\.mp3$" ||
  fail "no line for the file played: $(cat "$ERR")"
end_run
stderr_has "^tamaroku\.sound: closed $FOLDER_RE/openmu2\.mp3$" || fail "no line for the title's music closed: $(cat "$ERR")"

finish
