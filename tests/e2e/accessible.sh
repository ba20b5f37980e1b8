#!/usr/bin/env bash
# A screen-reader user's game, with no mouse and no pixel read: the game on a private X server and a
# private session bus carrying the desktop's accessibility bus (at-spi2-core), read and played through
# AT-SPI by a real client (python3-pyatspi). The title's and the Normal screen's trees match the fixtures
# the unit tests keep; a whole Normal match is played by the elements' press actions, each round's hands,
# score and result read from the tree, Stop pressed in the late-play rounds, the score heard once a
# point and the blinking result once.
source "$(dirname "$0")/lib.sh"
source "$E2E_LIB_DIR/desktop.sh"

PYTHON=/usr/bin/python3
CLIENT="$E2E_LIB_DIR/atspi_client.py"
TREES=${E2E_TREES:?the folder of the accessibility tree fixtures}

step "the accessibility bus and its client are installed"
expect_buses_installed
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/setup installs it)"

step "a session bus of its own, with the accessibility bus on it"
start_x
start_session_bus
start_a11y_bus --a11y=1

step "the game joins the accessibility bus"
mkdir "$E2E_TMP/play"
cd "$E2E_TMP/play"
copy_sounds "$E2E_TMP/play"
start_game QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
expect_title
find_registry
client() { "$PYTHON" "$CLIENT" "$GAME_PID" "$@" 2>&1 | tee -a "$E2E_ARTIFACTS/client.log"; return "${PIPESTATUS[0]}"; }

# Writes the tree of the shown window holding MARKER as NAME among the artefacts and compares it with
# the fixture NAME.txt.
expect_tree() {
  local marker=$1 name=$2
  client tree "$marker" "$E2E_ARTIFACTS/tree-$name.txt" || fail "no tree of the $name window"
  diff -u "$TREES/$name.txt" "$E2E_ARTIFACTS/tree-$name.txt" >&2 ||
    fail "the $name window reads otherwise than its fixture ($TREES/$name.txt)"
}

step "the title reads as its fixture: a frame, its labels, the link, the level buttons, the hands"
expect_tree 普通 title

step "the press action of 普通 opens the Normal screen"
client press 普通 || fail "普通 could not be pressed"
NORMAL=$(find_window tamaroku "$NORMAL_SIZE") || fail "no Normal screen of $NORMAL_SIZE"

step "the Normal screen reads as its fixture"
expect_tree "勝　負" normal

step "a whole Normal match is played and read through the tree alone"
client match || fail "the match did not go as the tree told"

step "the close button's press action closes the screen and shows the title"
client press "レベル普通/終了" || fail "the close button could not be pressed"
window_gone tamaroku "$NORMAL_SIZE" || fail "the Normal screen is still shown"
expect_title

step "closing the title ends the program with status 0"
close_title_and_exit

finish
