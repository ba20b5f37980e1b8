# Playing the game through its real windows, for the scripts that source it after lib.sh: which of the
# program's windows shows, opening a level from the title, and winning a match there by clicks alone (the
# roulette stopped by e2e_stopper at a winning hand). The caller sets ACTIONS, the log of what was done.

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
# press at a winning hand in the roulettes. Sets PLAYER and CPU to the final scores. A caller may set
# TIMING_MODE_HOOK to a command that runs, with the level, as each timing-mode round's roulettes start.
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
        [ -z "${TIMING_MODE_HOOK:-}" ] || "$TIMING_MODE_HOOK" "$1"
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
