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

source "$(dirname "$0")/matches.sh"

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
