#!/usr/bin/env bash
# The real program under a real X server, in the fewest steps: the title, the Normal screen, back, and a
# clean exit.
source "$(dirname "$0")/lib.sh"

start_x
cd "$E2E_TMP"
start_game

step "the title window appears at $TITLE_SIZE"
expect_title

step "clicking 普通 opens the Normal screen ($NORMAL_SIZE) and hides the title"
open_normal

step "closing the Normal screen by its close box shows the title again"
close_normal_by_close_box

step "closing the title ends the program with status 0"
close_title_and_exit

finish
