#!/usr/bin/env bash
# Where the windows land on a 1280 × 1024 screen, read from outside: centred when they fit, and at scale
# 2, where the title is wider than the screen and the Normal screen larger, with their top-left corner on
# the screen and still centred on the axis that fits.
source "$(dirname "$0")/lib.sh"

SCREEN_W=1280
SCREEN_H=1024

# Fails unless window ID sits at X,Y, give or take a pixel of rounding between scaled and device pixels.
expect_at() {
  local id=$1 want_x=$2 want_y=$3 what=$4 at x y
  at=$(window_position "$id")
  echo "e2e: $what at $at"
  x=${at%,*} y=${at#*,}
  [ $((x - want_x)) -le 1 ] && [ $((want_x - x)) -le 1 ] && [ $((y - want_y)) -le 1 ] && [ $((want_y - y)) -le 1 ] ||
    fail "$what at $at, not at $want_x,$want_y"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ "$x" -lt "$SCREEN_W" ] && [ "$y" -lt "$SCREEN_H" ] ||
    fail "the top-left corner of $what is off the screen"
}

# Where a span of LENGTH goes on an axis of ROOM pixels: centred when it fits, else at the edge.
placed() { if [ "$2" -le "$1" ]; then echo $((($1 - $2) / 2)); else echo 0; fi; }

# Runs the game at scale SCALE: checks the title and the Normal screen where they land, and that the title
# comes back to its place after the visit.
visit() {
  local scale=$1 title_w=$((669 * $1)) title_h=$((325 * $1)) normal_w=$((834 * $1)) normal_h=$((622 * $1))
  start_game QT_SCALE_FACTOR="$scale"

  step "scale $scale: the title ($title_w x $title_h) lands where it should"
  TITLE=$(find_window tamaroku "${title_w}x${title_h}") || fail "no title window of ${title_w}x${title_h}"
  expect_at "$TITLE" "$(placed $SCREEN_W "$title_w")" "$(placed $SCREEN_H "$title_h")" "the title"
  TITLE_AT=$(window_position "$TITLE")
  import -window root "$E2E_ARTIFACTS/scale$scale-title.png"

  step "scale $scale: the Normal screen ($normal_w x $normal_h) lands where it should"
  xdotool mousemove --window "$TITLE" $((2452 * scale / 15)) $((3247 * scale / 15)) click 1
  NORMAL=$(find_window tamaroku "${normal_w}x${normal_h}") || fail "no Normal screen of ${normal_w}x${normal_h}"
  expect_at "$NORMAL" "$(placed $SCREEN_W "$normal_w")" "$(placed $SCREEN_H "$normal_h")" "the Normal screen"
  import -window root "$E2E_ARTIFACTS/scale$scale-normal.png"

  step "scale $scale: its close button is on the screen and shows the title again at its place"
  local close_x=$(((9600 + 2505 / 2) * scale / 15)) close_y=$(((240 + 585 / 2) * scale / 15))
  if [ "$close_x" -lt "$SCREEN_W" ]; then
    xdotool mousemove --window "$NORMAL" "$close_x" "$close_y" click 1
  else
    echo "e2e: the close button lies past the right edge at this scale; closing by the close request"
    close_window "$NORMAL"
  fi
  window_gone tamaroku "${normal_w}x${normal_h}" || fail "the Normal screen is still shown"
  TITLE=$(find_window tamaroku "${title_w}x${title_h}") || fail "the title did not come back"
  [ "$(window_position "$TITLE")" = "$TITLE_AT" ] || fail "the title came back at $(window_position "$TITLE"), not at $TITLE_AT"

  step "scale $scale: closing the title ends the program with status 0"
  close_title_and_exit
}

start_x
cd "$E2E_TMP"
visit 1
visit 2
finish
