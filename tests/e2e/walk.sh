#!/usr/bin/env bash
# The real program under a real X server, watched and heard only from outside: the title with its music
# and blink, the Normal screen with its music, rounds in normal mode to a point with its cheer or laugh,
# closing by the close box, the locked levels, the keyboard, and a clean exit.
source "$(dirname "$0")/lib.sh"

start_x
copy_sounds "$E2E_TMP/play"
cd "$E2E_TMP/play"
start_game

step "the title window appears at $TITLE_SIZE"
expect_title
shot "$TITLE" title >/dev/null

step "the opening music sounds"
wait_capture "$(frames_in 1.0)"
expect_heard "$TONE_OPENING" 0 end "$SOUND_OpeningMusic at the start"
expect_silent "$TONE_NORMAL" 0 end "$SOUND_NormalMusic before any level is open"

step "the title text blinks between its two greens"
seen_dark=
seen_light=
deadline=$(($(now_ms) + 10000))
while [ -z "$seen_dark" ] || [ -z "$seen_light" ]; do
  [ "$(now_ms)" -lt "$deadline" ] || fail "the title text did not show both colours within 10 s"
  file=$(grab "$TITLE") || fail "no screenshot of the title"
  dark=$(count_colour "$file" $BOX_TITLE_TEXT $TITLE_DARK)
  light=$(count_colour "$file" $BOX_TITLE_TEXT $TITLE_LIGHT)
  if [ -z "$seen_dark" ] && [ "$dark" -ge 200 ] && [ "$light" -le $((dark / 5)) ]; then
    seen_dark=$file
    keep "$file" title-dark
  elif [ -z "$seen_light" ] && [ "$light" -ge 200 ] && [ "$dark" -le $((light / 5)) ]; then
    seen_light=$file
    keep "$file" title-light
  fi
  sleep 0.1
done

step "普通 opens the Normal screen ($NORMAL_SIZE) and hides the title"
open_normal
opened_at=$(capture_frames)
expect_fresh_normal

step "the Normal level music sounds and the opening music stops"
wait_capture $((opened_at + $(frames_in 1.5)))
expect_heard "$TONE_NORMAL" "$opened_at" end "$SOUND_NormalMusic on the Normal screen"
expect_silent "$TONE_OPENING" $((opened_at + $(frames_in 0.3))) end "$SOUND_OpeningMusic after 普通"

step "rounds in normal mode until a point: count-in, hand buttons, pick, judge, tie replays"
play_until_point click
echo "e2e: the $POINT scored after $ROUNDS round(s)"

step "the point sounds: the cheer for the player, the laugh for the computer"
expect_point_sound

step "closing by the close box shows the title again at its place and stops the level music"
close_normal_by_close_box
closed_at=$(capture_frames)
wait_capture $((closed_at + $(frames_in 1.5)))
expect_silent "$TONE_NORMAL" $((closed_at + $(frames_in 0.3))) end "$SOUND_NormalMusic after the close"
expect_silent "$TONE_OPENING" $((opened_at + $(frames_in 0.3))) end "$SOUND_OpeningMusic again after the visit"
shot "$TITLE" title-again >/dev/null

step "the locked levels 強 and 最強 ignore clicks"
click_twips "$TITLE" $BOX_LEVEL_STRONG
click_twips "$TITLE" $BOX_LEVEL_STRONGEST
sleep 1.5
for caption in tamaroku2 tamaroku3; do
  [ -z "$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null)" ] || fail "a $caption window opened"
done
window_shown tamaroku "$NORMAL_SIZE" && fail "a Normal screen opened"
window_shown tamaroku "$TITLE_SIZE" || fail "the title went away"

step "Enter on the focused 普通 opens the Normal screen again"
key_in "$TITLE" Return
NORMAL=$(find_window tamaroku "$NORMAL_SIZE") || fail "Enter did not open the Normal screen"
window_gone tamaroku "$TITLE_SIZE" || fail "the title is still shown"
expect_fresh_normal

step "space on the focused 勝　負 starts a round, played to a point"
play_until_point space
echo "e2e: the $POINT scored after $ROUNDS round(s)"

step "the close button レベル普通/終了 shows the title again"
click_twips "$NORMAL" $BOX_CLOSE
window_gone tamaroku "$NORMAL_SIZE" || fail "the Normal screen is still shown"
expect_title

step "closing the title ends the program with status 0"
close_title_and_exit

finish
