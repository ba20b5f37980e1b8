# What the end-to-end scripts know of the game's screens: the places of its elements (twips from the
# client area's top-left corner, as the design gives them), their colours, and the walks through them
# that several scripts share. Sourced by lib.sh.

TITLE_SIZE=669x325
NORMAL_SIZE=834x622
TITLE_BG="192 255 255"
NORMAL_BG="192 255 192"

# The title.
BOX_TITLE_TEXT="2497 300 5040 720"
BOX_LEVEL_NORMAL="1635 2910 1635 675"
BOX_LEVEL_STRONG="4200 2910 1635 675"
BOX_LEVEL_STRONGEST="6750 2910 1635 675"
BOX_README_LINK="7710 960 1890 285"
TITLE_DARK="0 192 0"
TITLE_LIGHT="128 255 128"

# The Normal screen.
BOX_GO="2970 4290 1395 735"
BOX_HANDS=("4163 8070 1275 1275" "5618 8070 1275 1275" "7073 8070 1275 1275")
# The hand displays without their frames.
BOX_DEME="5258 5678 2025 2025"
BOX_DEME2="5228 1628 2025 2025"
BOX_CPU_SCORE="8190 2040 1125 1005"
BOX_PLAYER_SCORE="8190 6360 1125 1005"
BOX_CHANT="4448 4020 3615 1200"
# The band that the centred mode name takes, left of the buttons at the top right.
BOX_MODE="2250 210 7200 960"
BOX_CHEER="1170 6240 2085 2085"
BOX_CLOSE="9600 240 2505 585"
BOX_HOMEPAGE="9600 960 2475 585"
CHANT_COLOUR="0 255 0"
MODE_COLOUR="128 128 255"

# ---- what a screenshot of the Normal screen shows ---------------------------------------------------

# True when at least PERCENT of twips box BOX in FILE differs from the Normal background.
covered() {
  local file=$1 box=$2 percent=$3
  read -r l t w h <<<"$box"
  local area=$(((w / 15) * (h / 15)))
  [ "$(count_other "$file" $box $NORMAL_BG)" -ge $((area * percent / 100)) ]
}
# True when no more than a few pixels of the box differ from the background.
bare() {
  local file=$1 box=$2
  [ "$(count_other "$file" $box $NORMAL_BG)" -le 20 ]
}

go_shown() { covered "$1" "$BOX_GO" 50; }
# True when the Normal screen has been drawn: its top-left corner, empty, shows the background. A window
# just mapped and not yet drawn is black, which differs from the background everywhere.
normal_drawn() { [ "$(count_colour "$1" 0 0 2250 1200 $NORMAL_BG)" -ge $((150 * 80 * 9 / 10)) ]; }
fresh_normal_shown() { normal_drawn "$1" && go_shown "$1"; }
go_hidden() { bare "$1" "$BOX_GO"; }
hands_shown() { covered "$1" "${BOX_HANDS[0]}" 15 && covered "$1" "${BOX_HANDS[1]}" 15 && covered "$1" "${BOX_HANDS[2]}" 15; }
hands_hidden() { bare "$1" "${BOX_HANDS[0]}" && bare "$1" "${BOX_HANDS[1]}" && bare "$1" "${BOX_HANDS[2]}"; }
displays_filled() { covered "$1" "$BOX_DEME" 15 && covered "$1" "$BOX_DEME2" 15; }
displays_blank() { bare "$1" "$BOX_DEME" && bare "$1" "$BOX_DEME2"; }
chant_shown() { [ "$(count_colour "$1" $BOX_CHANT $CHANT_COLOUR)" -ge 50 ]; }
mode_shown() { [ "$(count_colour "$1" $BOX_MODE $MODE_COLOUR)" -ge 50 ]; }
cheer_shown() { covered "$1" "$BOX_CHEER" 30; }
score_changed() { [ "$(count_changed "$1" "$2" $3)" -ge 30 ]; }

# Takes screenshots of window ID until PREDICATE holds for one; prints that screenshot's path.
grab_until() {
  local id=$1 predicate=$2 file
  local deadline=$(($(now_ms) + ${POLL_TIMEOUT:-$E2E_TIMEOUT} * 1000))
  while :; do
    if file=$(grab "$id"); then
      if "$predicate" "$file"; then
        echo "$file"
        return 0
      fi
      rm -f "$file"
    fi
    [ "$(now_ms)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# ---- walks -------------------------------------------------------------------------------------------

# Waits for the title; sets TITLE to its window id and TITLE_AT to its position.
expect_title() {
  TITLE=$(find_window tamaroku "$TITLE_SIZE") || fail "no title window of $TITLE_SIZE"
  TITLE_AT=$(window_position "$TITLE")
}

# Clicks 普通 on the title; waits for the Normal screen and the title to go. Sets NORMAL.
open_normal() {
  click_twips "$TITLE" $BOX_LEVEL_NORMAL
  NORMAL=$(find_window tamaroku "$NORMAL_SIZE") || fail "no Normal screen of $NORMAL_SIZE"
  window_gone tamaroku "$TITLE_SIZE" || fail "the title is still shown"
}

# Checks the Normal screen as it opens: both displays empty, the start button, no hand buttons, no chant.
expect_fresh_normal() {
  local file
  file=$(POLL_TIMEOUT=10 grab_until "$NORMAL" fresh_normal_shown) || fail "the start button 勝　負 is not shown"
  keep "$file" normal-open
  displays_blank "$file" || fail "a hand display is not empty"
  hands_hidden "$file" || fail "a hand button is shown before a round"
  chant_shown "$file" && fail "the chant is shown before a round"
  cheer_shown "$file" && fail "the cheer picture is shown before a round"
  # Every opening starts a new match: the scores read as they did at the first opening of the run.
  if [ -n "$FIRST_NORMAL" ]; then
    score_changed "$FIRST_NORMAL" "$file" "$BOX_CPU_SCORE" && fail "the computer's score is not back at 0"
    score_changed "$FIRST_NORMAL" "$file" "$BOX_PLAYER_SCORE" && fail "the player's score is not back at 0"
  else
    FIRST_NORMAL=$file
  fi
  return 0
}
FIRST_NORMAL=

# Takes screenshots through a round's count-in: the start button hidden and the chant shown, then the
# hand buttons. Sets COUNT_IN_END to the screenshot with the hand buttons. The chant shows for 1400 ms,
# so it can fall between two screenshots only when the machine stalls for longer than that.
await_count_in() {
  local file chant=no last now gap=0
  local deadline=$(($(now_ms) + E2E_TIMEOUT * 1000))
  last=$(now_ms)
  while :; do
    if file=$(grab "$NORMAL"); then
      now=$(now_ms)
      [ $((now - last)) -gt "$gap" ] && gap=$((now - last))
      last=$now
      if chant_shown "$file"; then
        go_hidden "$file" || fail "round $ROUNDS: the start button is shown during the count-in"
        [ "$chant" = no ] && keep "$file" "round$ROUNDS-chant"
        chant=yes
      elif hands_shown "$file"; then
        if [ "$chant" = no ]; then
          [ "$gap" -gt 1000 ] || fail "round $ROUNDS: the hand buttons showed, but the chant never did"
          echo "e2e: note: round $ROUNDS: the chant fell between two screenshots $gap ms apart"
        fi
        COUNT_IN_END=$file
        return 0
      else
        rm -f "$file"
      fi
    fi
    [ "$(now_ms)" -lt "$deadline" ] || fail "round $ROUNDS: the count-in did not end with the hand buttons"
    sleep 0.05
  done
}

# The moment of a judged round, for the sound checks: the capture frame at the pick.
PICK_FRAME=0
# The screenshot taken before the round's start, against which the scores are compared.
ROUND_BEFORE=

# Plays rounds in normal mode until a side scores, starting with "click" (on 勝　負) or "space" (on the
# focused start button). Checks each step as the player sees it; a tie must replay the count-in without
# the start button. Sets POINT to "player" or "cpu", ROUNDS to the rounds played.
play_until_point() {
  local start_by=${1:-click}
  local file point_file started elapsed pick=0
  ROUND_BEFORE=$(shot "$NORMAL" before-round)
  go_shown "$ROUND_BEFORE" || fail "the start button is not shown before the round"
  started=$(now_ms)
  if [ "$start_by" = space ]; then key_in "$NORMAL" space; else click_twips "$NORMAL" $BOX_GO; fi
  ROUNDS=1
  while :; do
    await_count_in
    file=$COUNT_IN_END
    elapsed=$(($(now_ms) - started))
    keep "$file" "round$ROUNDS-hands"
    if [ "$ROUNDS" = 1 ] && [ "$elapsed" -lt 2000 ]; then
      fail "the hand buttons showed $elapsed ms after the start, before the count-in could end"
    fi
    mode_shown "$file" || fail "round $ROUNDS: the mode name ノーマルモード is not shown"
    go_hidden "$file" || fail "round $ROUNDS: the start button is shown with the hand buttons"
    displays_blank "$file" || fail "round $ROUNDS: a hand display is not empty before the pick"

    started=$(now_ms)
    click_twips "$NORMAL" ${BOX_HANDS[pick]}
    PICK_FRAME=$(capture_frames)
    pick=$(((pick + 1) % 3))
    # The pick hides the hand buttons and fills both displays in one step; a screenshot delayed past the
    # judging delay may already show a tie's empty displays instead.
    file=$(POLL_TIMEOUT=10 grab_until "$NORMAL" hands_hidden) || fail "round $ROUNDS: the hand buttons stayed after the pick"
    if displays_filled "$file"; then
      keep "$file" "round$ROUNDS-picked"
      file=$(grab_until "$NORMAL" judged) || fail "round $ROUNDS: no judgement came"
    elif ! judged "$file"; then
      fail "round $ROUNDS: the displays did not fill at the pick"
    fi
    elapsed=$(($(now_ms) - started))
    [ "$elapsed" -ge 900 ] || fail "round $ROUNDS: judged $elapsed ms after the pick, before the judging delay"
    if displays_blank "$file"; then
      keep "$file" "round$ROUNDS-tie"
      go_hidden "$file" || fail "round $ROUNDS: the start button came back after a tie"
      ROUNDS=$((ROUNDS + 1))
      [ "$ROUNDS" -le 12 ] || fail "twelve ties in a row"
      continue
    fi
    keep "$file" "round$ROUNDS-point"
    point_file=$file
    if score_changed "$ROUND_BEFORE" "$file" "$BOX_PLAYER_SCORE"; then POINT=player; else POINT=cpu; fi
    if [ "$POINT" = player ] && score_changed "$ROUND_BEFORE" "$file" "$BOX_CPU_SCORE"; then
      fail "both scores changed at one point"
    fi
    file=$(POLL_TIMEOUT=10 grab_until "$NORMAL" go_shown) || fail "the start button did not come back after the point"
    displays_filled "$file" || fail "the hands left the displays after the point"
    # The point, the start button and the cheer come in one step, and the cheer stays 2 s or more: a
    # machine that stalls the screenshots for longer may show it only in the point's own screenshot.
    if [ "$POINT" = player ]; then
      cheer_shown "$point_file" || cheer_shown "$file" || fail "the cheer picture is not shown after the player's point"
    fi
    return 0
  done
}

# A screenshot of the Normal screen after a pick shows a judgement: a score changed since the round's
# start, or a tie blanked both displays.
judged() {
  displays_blank "$1" || score_changed "$ROUND_BEFORE" "$1" "$BOX_PLAYER_SCORE" ||
    score_changed "$ROUND_BEFORE" "$1" "$BOX_CPU_SCORE"
}

# Checks that the point's sound sounds, the cheer for the player or the laugh for the computer, and the
# other one does not.
expect_point_sound() {
  local heard=$TONE_LAUGH quiet=$TONE_CHEER
  [ "$POINT" = player ] && heard=$TONE_CHEER quiet=$TONE_LAUGH
  wait_capture $(($(capture_frames) + $(frames_in 1.0)))
  expect_heard "$heard" "$PICK_FRAME" end "the sound of the $POINT's point"
  expect_silent "$quiet" "$PICK_FRAME" end "the sound of the other side's point"
}

# Closes the Normal screen by its window's close box and waits for the title at its old place.
close_normal_by_close_box() {
  close_window "$NORMAL"
  window_gone tamaroku "$NORMAL_SIZE" || fail "the Normal screen is still shown"
  local at=$TITLE_AT
  expect_title
  [ "$TITLE_AT" = "$at" ] || fail "the title came back at $TITLE_AT, not at $at"
}

# Closes the title and expects the program to end with status 0 and a clean log.
close_title_and_exit() {
  close_window "$TITLE"
  wait_exit
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
  expect_clean_log
}
