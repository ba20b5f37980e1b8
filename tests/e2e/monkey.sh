#!/usr/bin/env bash
# Random play on every screen: clicks with any mouse button on every button and anywhere else, keys and
# close requests, on the title and on each game screen as the player unlocks it by winning matches, then
# the title closed. The program must survive all of it, show exactly one of its windows at any time, and
# end with status 0, no sanitizer report and no window left.
#
#   E2E_SEED=N              repeats the same random choices (the seed is printed at the start); what they
#                           meet still depends on the machine's timing and on the computer's own hands
#   E2E_MONKEY_SECONDS=N    seconds of random input in all (default 60), shared between three stretches:
#                           before the first unlock, after it, and after the second
#   E2E_MONKEY_ENDING=1     also wins the Strongest match and plays at random through the ending roll
source "$(dirname "$0")/lib.sh"

SEED=${E2E_SEED:-$(($(date +%s%N) % 32768))}
RANDOM=$SEED
E2E_NAME="$E2E_NAME, seed $SEED"   # so the summary in the test log names it too
MONKEY_SECONDS=${E2E_MONKEY_SECONDS:-60}
echo "e2e: monkey seed $SEED (E2E_SEED=$SEED repeats these choices), $MONKEY_SECONDS s of random input"
ACTIONS="$E2E_ARTIFACTS/actions.log"

# ---- the screens --------------------------------------------------------------------------------------

# Index 0 is the title, 1 to 3 the Normal, Strong and Strongest screens.
CAPTIONS=(tamaroku tamaroku tamaroku2 tamaroku3)
SIZES=("$TITLE_SIZE" "$NORMAL_SIZE" 827x634 823x628)
NAMES=(title Normal Strong Strongest)
BACKGROUNDS=("$TITLE_BG" "$NORMAL_BG" "255 255 192" "255 192 255")
LEVEL_BUTTONS=("$BOX_LEVEL_NORMAL" "$BOX_LEVEL_STRONG" "$BOX_LEVEL_STRONGEST")

# The places of a game screen's elements (twips): the Normal screen has its own, the other two share theirs.
set_screen() {
  SCREEN_BG=${BACKGROUNDS[$1]}
  if [ "$1" = 1 ]; then
    S_GO="2970 4290 1395 735"
    S_HANDS=("4163 8070 1275 1275" "5618 8070 1275 1275" "7073 8070 1275 1275")
    S_TEISI="5610 8010 1425 705" S_TEISI2="5423 4313 1665 705"
    S_HOMEPAGE="9600 960 2475 585" S_CLOSE="9600 240 2505 585"
    S_DEME="5258 5678 2025 2025" S_DEME2="5228 1628 2025 2025"
    S_PLAYER_SCORE="8190 6360 1125 1005" S_CPU_SCORE="8190 2040 1125 1005"
  else
    S_GO="2850 4350 1395 735"
    S_HANDS=("4043 8130 1275 1275" "5498 8130 1275 1275" "6953 8130 1275 1275")
    S_TEISI="5490 8070 1425 705" S_TEISI2="5340 4373 1665 705"
    S_HOMEPAGE="9480 1020 2475 585" S_CLOSE="9480 300 2505 585"
    S_DEME="5138 5738 2025 2025" S_DEME2="5108 1688 2025 2025"
    S_PLAYER_SCORE="8070 6420 1125 1005" S_CPU_SCORE="8070 2100 1125 1005"
  fi
}

# What a screenshot of the current game screen shows, against its own background.
s_covered() {
  local l t w h
  read -r l t w h <<<"$2"
  [ "$(count_other "$1" $2 $SCREEN_BG)" -ge $(((w / 15) * (h / 15) * $3 / 100)) ]
}
s_bare() { [ "$(count_other "$1" $2 $SCREEN_BG)" -le 20 ]; }
s_go_shown() { s_covered "$1" "$S_GO" 50; }
s_hands_shown() { s_covered "$1" "${S_HANDS[0]}" 15 && s_covered "$1" "${S_HANDS[1]}" 15 && s_covered "$1" "${S_HANDS[2]}" 15; }
# The middle hand button's box is where the Stop button shows, so only the outer two tell.
s_hands_hidden() { s_bare "$1" "${S_HANDS[0]}" && s_bare "$1" "${S_HANDS[2]}"; }
s_displays_blank() { s_bare "$1" "$S_DEME" && s_bare "$1" "$S_DEME2"; }
s_scored() { [ "$(count_changed "$ROUND_BEFORE" "$1" $2)" -ge 30 ]; }
s_judged() { s_displays_blank "$1" || s_scored "$1" "$S_PLAYER_SCORE" || s_scored "$1" "$S_CPU_SCORE"; }

# The ids of the visible windows of screen INDEX.
screen_windows() { windows_named "${CAPTIONS[$1]}" "${SIZES[$1]}"; }

# Finds the one visible window of the program; sets SHOWN (the screen's index) and WID. Fails when two show
# at once or none does for longer than a moment of change allows.
SHOWN=
WID=
find_shown() {
  local deadline=$(($(now_ms) + E2E_TIMEOUT * 1000)) i ids found
  while :; do
    game_running || fail "the program ended during the random play (see $ACTIONS)"
    found=()
    for i in 0 1 2 3; do
      ids=$(screen_windows "$i")
      [ -n "$ids" ] && found+=("$i:$(head -n 1 <<<"$ids")")
    done
    if [ "${#found[@]}" = 1 ]; then
      SHOWN=${found[0]%%:*} WID=${found[0]#*:}
      return 0
    fi
    [ "$(now_ms)" -lt "$deadline" ] ||
      fail "expected one window of the program, found ${#found[@]}: ${found[*]:-none} (see $ACTIONS)"
    sleep 0.05
  done
}

# Waits until screen INDEX is the one shown.
await_screen() {
  local deadline=$(($(now_ms) + E2E_TIMEOUT * 1000))
  while :; do
    find_shown
    [ "$SHOWN" = "$1" ] && return 0
    [ "$(now_ms)" -lt "$deadline" ] || fail "the ${NAMES[$1]} screen did not show (the ${NAMES[$SHOWN]} did)"
    sleep 0.05
  done
}

# Back to the title from wherever the program is, by the screen's close button.
to_title() {
  find_shown
  if [ "$SHOWN" != 0 ]; then
    set_screen "$SHOWN"
    click_twips "$WID" $S_CLOSE
    await_screen 0
  fi
  TITLE=$WID
}

# Opens level LEVEL (1 to 3) from the title by its button.
open_level() {
  to_title
  click_twips "$TITLE" ${LEVEL_BUTTONS[$(($1 - 1))]}
  await_screen "$1"
  set_screen "$1"
}

# ---- random input -------------------------------------------------------------------------------------

# Sets PICKED to one of the arguments, at random. (Never in a subshell: it would not advance this shell's
# random numbers, and the run would not repeat from its seed.)
pick() { shift $((RANDOM % $#)); PICKED=$1; }

act() {
  echo "$(now_ms) ${NAMES[$SHOWN]} $*" >>"$ACTIONS"
  "$@" >/dev/null 2>&1 || true
}

click_box() {
  local button=$1 left=$2 top=$3 width=$4 height=$5
  xdotool mousemove --window "$WID" $(((left + RANDOM % width) / 15)) $(((top + RANDOM % height) / 15)) click "$button"
}

click_anywhere() {
  local size=${SIZES[$SHOWN]}
  xdotool mousemove --window "$WID" $((RANDOM % ${size%x*})) $((RANDOM % ${size#*x})) click "$1"
}

KEYS=(Tab shift+Tab space Return KP_Enter Escape Up Down Left Right a alt+F4 ctrl+w F1)

# One random action on whatever window is shown, then a short random pause.
random_action() {
  local r=$((RANDOM % 100)) button pause
  pick 1 1 1 1 1 1 3 2
  button=$PICKED
  if [ "$SHOWN" = 0 ]; then
    if [ "$r" -lt 40 ]; then pick "${LEVEL_BUTTONS[@]}"; act click_box "$button" $PICKED
    elif [ "$r" -lt 50 ]; then act click_box "$button" $BOX_README_LINK
    elif [ "$r" -lt 65 ]; then act click_anywhere "$button"
    else pick "${KEYS[@]}"; act key_in "$WID" "$PICKED"
    fi
  else
    if [ "$r" -lt 45 ]; then
      pick "$S_GO" "${S_HANDS[@]}" "$S_TEISI" "$S_TEISI2" "$S_HOMEPAGE"
      act click_box "$button" $PICKED
    elif [ "$r" -lt 60 ]; then act click_anywhere "$button"
    elif [ "$r" -lt 80 ]; then pick "${KEYS[@]}"; act key_in "$WID" "$PICKED"
    elif [ "$r" -lt 85 ]; then act click_box "$button" $S_CLOSE
    elif [ "$r" -lt 89 ]; then act close_window "$WID"
    else act sleep "0.$((RANDOM % 10))"
    fi
  fi
  pause=$((1000 + RANDOM % 300))
  sleep "0.${pause#1}"
}

ACTIONS_ON=(0 0 0 0)

# Random input for SECONDS on whatever is shown, starting on screen START (0 the title, 1 to 3 a level),
# or, without START, on the one shown now.
monkey() {
  local seconds=$1 start=${2:-} end level
  if [ "$start" = 0 ]; then to_title; elif [ -n "$start" ]; then open_level "$start"; fi
  level=${start:-$SHOWN}
  end=$(($(now_ms) + seconds * 1000))
  while [ "$(now_ms)" -lt "$end" ]; do
    find_shown
    [ "$SHOWN" != 0 ] && set_screen "$SHOWN"
    if [ "$SHOWN" = 0 ] && [ "$level" -gt 0 ] && [ $((RANDOM % 2)) = 0 ]; then
      # Back to the stretch's own level half the time, so that it gets its share of the input.
      act click_box 1 ${LEVEL_BUTTONS[level - 1]}
      sleep 0.2
    else
      random_action
    fi
    ACTIONS_ON[SHOWN]=$((ACTIONS_ON[SHOWN] + 1))
  done
}

# ---- winning a match ------------------------------------------------------------------------------------

# Stops the roulette on the screen as soon as the player's hand beats the computer's, by a press on BOX.
stop_roulette() {
  local hands
  hands=$("$E2E_BIN/e2e_stopper" "$WID" $(px $S_DEME) $(px $S_DEME2) $(px_centre $1) $((E2E_TIMEOUT * 1000))) ||
    fail "the roulette did not come to a winning hand"
  echo "e2e: stopped on $hands" >>"$ACTIONS"
}
px_centre() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }

# Plays a match on level LEVEL from its opening to its end: a random hand in the normal mode, the Stop
# press at a winning hand in the roulettes. Sets PLAYER and CPU to the final scores.
play_match() {
  local file mode
  open_level "$1"
  PLAYER=0 CPU=0
  while [ "$PLAYER" -lt 5 ] && [ "$CPU" -lt 5 ]; do
    ROUND_BEFORE=$(POLL_TIMEOUT=10 grab_until "$WID" s_go_shown) || fail "the start button is not shown at $CPU:$PLAYER"
    click_twips "$WID" $S_GO
    mode=$(((PLAYER + CPU) % 3))
    while :; do
      file=$(POLL_TIMEOUT=10 grab_until "$WID" s_displays_blank) || fail "the hand displays were not blanked"
      rm -f "$file"
      if [ "$mode" = 0 ]; then
        file=$(grab_until "$WID" s_hands_shown) || fail "no hand buttons in the normal mode"
        click_twips "$WID" ${S_HANDS[RANDOM % 3]}
        file=$(POLL_TIMEOUT=10 grab_until "$WID" s_hands_hidden) || fail "the hand buttons stayed after the pick"
      elif [ "$mode" = 1 ]; then
        stop_roulette "$S_TEISI"
      else
        stop_roulette "$S_TEISI2"
      fi
      file=$(grab_until "$WID" s_judged) || fail "no judgement came at $CPU:$PLAYER"
      s_displays_blank "$file" || break
      echo "e2e: a tie at $CPU:$PLAYER" >>"$ACTIONS"
    done
    if s_scored "$file" "$S_PLAYER_SCORE"; then PLAYER=$((PLAYER + 1)); else CPU=$((CPU + 1)); fi
    echo "e2e: $CPU:$PLAYER" >>"$ACTIONS"
  done
  echo "e2e: the ${NAMES[$1]} match ended $CPU:$PLAYER (computer:player)"
}

# Plays matches on LEVEL until the player wins one.
win_match() {
  local tries
  for tries in 1 2 3 4 5 6; do
    play_match "$1"
    [ "$PLAYER" = 5 ] && return 0
  done
  fail "six ${NAMES[$1]} matches lost in a row"
}

# The ending roll has taken the screen: black where the score board stood.
ending_shown() { [ "$(count_colour "$1" $S_CPU_SCORE 0 0 0)" -ge $((75 * 67 * 9 / 10)) ]; }

# ---- the run ------------------------------------------------------------------------------------------

start_x
copy_sounds "$E2E_TMP/play"
cd "$E2E_TMP/play"
start_game
expect_title
third=$(((MONKEY_SECONDS + 2) / 3))

step "random input on the title and the Normal screen"
monkey "$third" 0

step "winning a Normal match unlocks 強"
win_match 1

step "random input with the Strong screen open to it"
monkey "$third" 2

step "winning a Strong match unlocks 最強"
win_match 2

step "random input with every screen open to it"
monkey "$((MONKEY_SECONDS - 2 * third))" 3

if [ "${E2E_MONKEY_ENDING:-0}" = 1 ]; then
  step "winning the Strongest match starts the ending roll"
  win_match 3
  file=$(POLL_TIMEOUT=10 grab_until "$WID" ending_shown) || fail "the screen did not turn black for the ending"
  keep "$file" ending
  step "random input through the ending roll and after"
  monkey "$third" 3
fi

step "every screen had random input"
echo "e2e: random actions: title ${ACTIONS_ON[0]}, Normal ${ACTIONS_ON[1]}, Strong ${ACTIONS_ON[2]}, Strongest ${ACTIONS_ON[3]}"
for i in 0 1 2 3; do
  [ "${ACTIONS_ON[i]}" -gt 0 ] || fail "the ${NAMES[$i]} screen had no random input"
done

step "back on the title, closing it ends the program with status 0 and leaves no window"
to_title
close_title_and_exit
# Nothing else draws on this X server: once the program is gone, the root has no window left.
left=$(xwininfo -root -children | awk '/children/ {print $1}')
[ "$left" = 0 ] || fail "$left windows left on the screen after the exit"

finish
