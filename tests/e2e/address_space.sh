#!/usr/bin/env bash
# Under an address-space limit below the game's peak (ulimit -v 330000, in KiB: it peaks at about 349 MB),
# the game still shows its title, plays a round on the Normal screen and exits with status 0: a thread
# that cannot start, or memory the sound cannot have, leaves that sound silent and the game playing.
source "$(dirname "$0")/lib.sh"

LIMIT_KIB=330000

start_x
copy_sounds "$E2E_TMP/play"
cd "$E2E_TMP/play"
start_game -- prlimit --as=$((LIMIT_KIB * 1024)) -- "$E2E_PROGRAM"

step "under an address space of $LIMIT_KIB KiB the title window appears at $TITLE_SIZE"
expect_title
limit=$(awk '/^Max address space/ { print $4 }' "/proc/$GAME_PID/limits")
[ "$limit" = $((LIMIT_KIB * 1024)) ] || fail "the game runs with an address-space limit of '$limit' bytes"

step "clicking 普通 opens the Normal screen"
open_normal

step "a round in normal mode comes to a point"
play_until_point
game_running || fail "the game ended during the round"

step "closing the Normal screen and the title ends the program with status 0"
close_normal_by_close_box
close_title_and_exit

finish
