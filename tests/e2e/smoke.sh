#!/usr/bin/env bash
# The real program under a real X server: the title, the Normal screen, back, and a clean exit.
# usage: smoke.sh PROGRAM XCLOSE
PROGRAM=$1
XCLOSE=$2
source "$(dirname "$0")/lib.sh"

start_x
cd "$E2E_TMP"
"$PROGRAM" &
GAME_PID=$!

step "the title window appears at 669x325"
title=$(find_window tamaroku 669x325) || fail "no title window"

step "clicking 普通 opens the Normal screen (834x622) and hides the title"
click_twips "$title" 1635 2910 1635 675
normal=$(find_window tamaroku 834x622) || fail "no Normal screen"
window_gone tamaroku 669x325 || fail "the title is still shown"

step "closing the Normal screen by its close box shows the title again"
close_window "$normal"
window_gone tamaroku 834x622 || fail "the Normal screen is still shown"
title=$(find_window tamaroku 669x325) || fail "the title did not come back"

step "closing the title ends the program with status 0"
close_window "$title"
wait_exit
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

echo "e2e: $E2E_STEPS passed, 0 failed"
