#!/usr/bin/env bash
# scripts/setup installs the packages of a purpose and the purposes before it, with the running release's
# names (and trixie's on a release it does not know, which it says), and never removes anything: an
# optional package whose install would remove one is left out with the reason, any other conflict stops
# it before apt installs a thing, and apt itself is told --no-remove. Of alternatives it takes the one
# that fits what is installed; it names its plan before sudo, and without sudo's rights hands over the
# command. apt-get, apt-cache, dpkg-query, sudo and id are stand-ins here that answer from the case's
# tables and log what they were asked. Then scripts/play: the display checked first, its arguments passed
# to the game, and, as root in another user's checkout, the build made as that user.
# usage: setup_test.sh SOURCE_DIR
set -euo pipefail
SETUP=$1/scripts/setup
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-setup.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$SCRATCH"' EXIT
FAILURES=0
fail() {
  echo "setup_test: FAILED: $*" >&2
  FAILURES=$((FAILURES + 1))
}

cat >"$SCRATCH/packages" <<'LIST'
# A list in the real one's form.
[play]
compiler
bookworm=runtime-old trixie=runtime-new
[package]
packer
[test]
tester
sound-server optional
trixie=only-on-trixie bookworm=only-on-bookworm
LIST
export TAMAROKU_PACKAGES=$SCRATCH/packages
release() { printf 'ID=debian\n%s\n' "$1" >"$SCRATCH/os-release"; }
export TAMAROKU_OS_RELEASE=$SCRATCH/os-release

# --- the list by purpose and release ------------------------------------------------------------------
check_list() { # CODENAME-LINE PURPOSE EXPECTED...
  local line=$1 purpose=$2
  shift 2
  release "$line"
  local got expected
  got=$("$SETUP" --list "$purpose" 2>"$SCRATCH/list.err" | tr '\n' ' ')
  expected="$* "
  [ "$got" = "$expected" ] || fail "--list $purpose with '$line': got '$got', expected '$expected'"
}
check_list VERSION_CODENAME=bookworm play compiler runtime-old
check_list VERSION_CODENAME=trixie play compiler runtime-new
check_list VERSION_CODENAME=bookworm package compiler runtime-old packer
check_list VERSION_CODENAME=bookworm test compiler runtime-old packer tester only-on-bookworm "sound-server optional"
check_list VERSION_CODENAME=trixie test compiler runtime-new packer tester only-on-trixie "sound-server optional"
[ ! -s "$SCRATCH/list.err" ] || fail "a known release drew a note: $(cat "$SCRATCH/list.err")"
for line in VERSION_CODENAME=forky "NAME=Other"; do
  check_list "$line" play compiler runtime-new
  grep -q "knows Debian's bookworm trixie and tries the names of trixie" "$SCRATCH/list.err" ||
    fail "an unknown release ('$line') is not told which releases setup knows: $(cat "$SCRATCH/list.err")"
done
release VERSION_CODENAME=bookworm
"$SETUP" --list everything >/dev/null 2>&1 && fail "an unknown purpose is accepted"

# --- installing through stand-ins ---------------------------------------------------------------------
# Each case's folder holds its tables: installed, the packages dpkg knows; depends, "PACKAGE A|B ..." one
# dependency a line (alternatives as apt reads them: the first that is wanted or installed, else the
# first); conflicts, "A B" pairs that cannot be installed together; sudo, how sudo answers (yes, password,
# no). apt-get plans from them as apt does: what the packages bring, what conflicts with that, and what
# then loses a dependency. apt-cache shows the conflicts; id says the user is not root unless FAKE_UID=0.
BIN=$SCRATCH/bin
mkdir -p "$BIN"
cat >"$BIN/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
grep -qFx "${!#}" "$CASE/installed" && printf installed || exit 1
FAKE
cat >"$BIN/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CASE/apt.log"
# Lists too old to know the packages in "stale" until they are brought up to date.
[ "$1" = update ] && { rm -f "$CASE/stale"; exit 0; }
simulate=0
wanted=()
for word in "$@"; do
  case $word in -s) simulate=1 ;; -* | install) ;; *) wanted+=("$word") ;; esac
done
for word in "${wanted[@]}"; do
  if [ -f "$CASE/stale" ] && grep -qFx "$word" "$CASE/stale"; then echo "E: Unable to locate package $word"; exit 100; fi
done
if [ "$simulate" = 0 ]; then
  for word in "$@"; do [ "$word" = --no-remove ] && exit 0; done
  echo "installed without --no-remove" >>"$CASE/apt.log"
  exit 0
fi
is_in() { local x=$1; shift; for y in "$@"; do [ "$x" = "$y" ] && return 0; done; return 1; }
mapfile -t installed < <(grep . "$CASE/installed")
deps() { awk -v p="$1" '$1 == p { $1 = ""; print }' "$CASE/depends"; }
conflict() { awk -v a="$1" -v b="$2" '($1 == a && $2 == b) || ($1 == b && $2 == a) { found = 1 } END { exit !found }' "$CASE/conflicts"; }
brought=()
queue=("${wanted[@]}")
while [ ${#queue[@]} -gt 0 ]; do
  pkg=${queue[0]}
  queue=("${queue[@]:1}")
  is_in "$pkg" ${brought[@]+"${brought[@]}"} && continue
  is_in "$pkg" ${installed[@]+"${installed[@]}"} && continue
  brought+=("$pkg")
  for dep in $(deps "$pkg"); do
    pick=
    for alt in ${dep//|/ }; do
      is_in "$alt" "${wanted[@]}" ${installed[@]+"${installed[@]}"} && { pick=$alt; break; }
    done
    queue+=("${pick:-${dep%%|*}}")
  done
done
removed=()
for old in ${installed[@]+"${installed[@]}"}; do
  for new in "${brought[@]}"; do conflict "$new" "$old" && { removed+=("$old"); break; }; done
done
# What loses every alternative of a dependency goes too.
changed=1
while [ "$changed" = 1 ]; do
  changed=0
  for old in ${installed[@]+"${installed[@]}"}; do
    is_in "$old" ${removed[@]+"${removed[@]}"} && continue
    for dep in $(deps "$old"); do
      kept=0
      for alt in ${dep//|/ }; do
        if is_in "$alt" "${brought[@]}" || { is_in "$alt" "${installed[@]}" && ! is_in "$alt" ${removed[@]+"${removed[@]}"}; }; then kept=1; fi
      done
      [ "$kept" = 1 ] || { removed+=("$old"); changed=1; break; }
    done
  done
done
for pkg in ${removed[@]+"${removed[@]}"}; do echo "Remv $pkg [0.9]"; done
for pkg in "${brought[@]}"; do echo "Inst $pkg (1.0 Debian:stable [amd64])"; done
FAKE
cat >"$BIN/apt-cache" <<'FAKE'
#!/usr/bin/env bash
pkg=${!#}
echo "Package: $pkg"
echo "Conflicts: $(awk -v p="$pkg" '$1 == p { print $2 } $2 == p { print $1 }' "$CASE/conflicts" | paste -sd, | sed 's/,/, /g')"
FAKE
cat >"$BIN/sudo" <<'FAKE'
#!/usr/bin/env bash
echo "sudo $*" >>"$CASE/sudo.log"
answer=$(cat "$CASE/sudo" 2>/dev/null || echo yes)
case $1 in
  -n)
    case $answer in
      yes) exit 0 ;;
      password) echo "sudo: a password is required" >&2; exit 1 ;;
      no) echo "Sorry, user hana may not run sudo on testhost." >&2; exit 1 ;;
    esac ;;
  -v) [ "$answer" = no ] && { echo "hana is not in the sudoers file." >&2; exit 1; }; exit 0 ;;
esac
[ "$answer" = no ] && { echo "hana is not in the sudoers file." >&2; exit 1; }
exec "$@"
FAKE
cat >"$BIN/id" <<'FAKE'
#!/usr/bin/env bash
case "$*" in
  -u) echo "${FAKE_UID:-1000}" ;;
  -un) echo hana ;;
  *) exec /usr/bin/id "$@" ;;
esac
FAKE
chmod +x "$BIN"/*

run_case() { # NAME PURPOSE INSTALLED CONFLICTS [DEPENDS]: sets STATUS, OUT; the case's folder is $CASE
  export CASE=$SCRATCH/$1
  mkdir -p "$CASE"
  printf '%s\n' $3 >"$CASE/installed"
  printf '%s\n' "$4" >"$CASE/conflicts"
  printf '%s\n' "${5:-}" >"$CASE/depends"
  [ -n "${SUDO_ANSWER:-}" ] && echo "$SUDO_ANSWER" >"$CASE/sudo"
  [ -n "${STALE:-}" ] && printf '%s\n' $STALE >"$CASE/stale"
  : >"$CASE/apt.log"
  STATUS=0
  # In a session of its own: no terminal for a sudo to ask a password on.
  OUT=$(PATH="$BIN:$PATH" setsid -w "$SETUP" "$2" 2>&1 </dev/null) || STATUS=$?
}
installs() { grep -E "^apt-get install -y .*--no-remove" "$CASE/apt.log" | sed 's/.*--no-remove //'; }

# All there: nothing is asked of apt at all.
run_case complete test "compiler runtime-old packer tester only-on-bookworm sound-server" ""
[ "$STATUS" = 0 ] && [ ! -s "$CASE/apt.log" ] || fail "a complete machine: status $STATUS, apt asked: $(cat "$CASE/apt.log")"

# Playing needs only its own part.
run_case play play "" ""
[ "$STATUS" = 0 ] || fail "play: status $STATUS: $OUT"
[ "$(installs)" = "compiler runtime-old" ] || fail "play installed: $(installs)"

# The optional sound server would remove the desktop's: left out, named, and the rest installed.
run_case optional test "compiler runtime-old packer desktop-sound" "sound-server desktop-sound"
[ "$STATUS" = 0 ] || fail "optional conflict: status $STATUS: $OUT"
[ "$(installs)" = "tester only-on-bookworm" ] || fail "optional conflict installed: $(installs)"
grep -qF "leaving out sound-server: installing it would remove desktop-sound" <<<"$OUT" ||
  fail "the optional package's conflict is not named: $OUT"
grep -q "^apt-get update" "$CASE/apt.log" || fail "the lists were not brought up to date before installing"

# Left out and nothing else to install: no update, no install.
run_case optional-only test "compiler runtime-old packer tester only-on-bookworm desktop-sound" "sound-server desktop-sound"
[ "$STATUS" = 0 ] && [ -z "$(installs)" ] || fail "only the optional package missing: status $STATUS, installed $(installs)"
grep -q "^apt-get update" "$CASE/apt.log" && fail "the lists were updated though nothing was to be installed"

# A required package that would remove one: stopped before anything is installed, the conflict named.
run_case conflict test "compiler old-packer" "packer old-packer"
[ "$STATUS" != 0 ] || fail "a conflict of a required package did not stop the setup"
[ -z "$(installs)" ] || fail "a conflict still installed: $(installs)"
grep -qF "packer conflicts with old-packer" <<<"$OUT" || fail "the conflicting pair is not named: $OUT"
grep -q "installed without --no-remove" "$CASE/apt.log" && fail "apt installed without --no-remove"

# --- JACK: the alternative that fits what is installed ----------------------------------------------
# The real list's JACK line before a synthesizer whose development files need JACK's, which apt by itself
# would take from JACK 1 (the first alternative of the dependency), as with FluidSynth's.
jack_line=$(grep -E '^libjack-jackd2-dev .*\|' "$1/scripts/packages") || fail "scripts/packages has no JACK alternatives line"
printf '[play]\n%s\nsynth-dev\n' "$jack_line" >"$SCRATCH/packages-jack"
printf '[play]\nsynth-dev\n' >"$SCRATCH/packages-plain"
JACK_DEPENDS="synth-dev libjack-dev|libjack-jackd2-dev
libjack-dev libjack0
libjack-jackd2-dev libjack-jackd2-0
jackd2 libjack-jackd2-0
alsa-plugins libjack-jackd2-0|libjack0
qjackctl jackd2"
JACK_CONFLICTS="libjack0 libjack-jackd2-0
libjack-dev libjack-jackd2-dev
old-tool libjack-jackd2-0"
export TAMAROKU_PACKAGES=$SCRATCH/packages-jack
sorted() { tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' '; }
check_jack() { # NAME INSTALLED EXPECTED-INSTALL
  run_case "$1" play "$2" "$JACK_CONFLICTS" "$JACK_DEPENDS"
  local expected
  expected=$(sorted <<<"$3")
  [ "$STATUS" = 0 ] || fail "JACK with $1: status $STATUS: $OUT"
  [ "$(installs | sorted)" = "$expected" ] || fail "JACK with $1 installed '$(installs)', expected '$3'"
  grep -q "installed without --no-remove" "$CASE/apt.log" && fail "JACK with $1: apt installed without --no-remove"
  [ "$(sed -n 's/.*needs these packages, not installed here: //p' <<<"$OUT" | sorted)" = "$expected" ] ||
    fail "JACK with $1: the plan is not named: $OUT"
}
check_jack jackd2-library "libjack-jackd2-0 alsa-plugins" "libjack-jackd2-dev synth-dev"
check_jack jackd2-server "libjack-jackd2-0 jackd2 qjackctl" "libjack-jackd2-dev synth-dev"
check_jack jack1-library "libjack0 alsa-plugins" "libjack-dev synth-dev"
check_jack pipewire-jack "pipewire-jack" "libjack-jackd2-dev synth-dev"
check_jack no-jack "" "libjack-jackd2-dev synth-dev"
# With neither library, one that jackd2's would remove: the alternative that removes nothing.
check_jack no-jack-old-tool "old-tool" "libjack-dev synth-dev"
# Development files of either kind already there meet the line.
check_jack jack1-dev-there "libjack0 libjack-dev" "synth-dev"
run_case jack-complete play "libjack-jackd2-0 libjack-jackd2-dev synth-dev" "$JACK_CONFLICTS" "$JACK_DEPENDS"
[ "$STATUS" = 0 ] && [ ! -s "$CASE/apt.log" ] || fail "JACK complete: status $STATUS, apt asked: $(cat "$CASE/apt.log")"

# Lists too old to answer: the choice waits for fresh ones, and with them takes what removes nothing; a
# user without sudo is handed one of the two, not both (they conflict).
STALE="libjack-jackd2-dev libjack-dev" run_case jack-stale play "old-tool" "$JACK_CONFLICTS" "$JACK_DEPENDS"
[ "$STATUS" = 0 ] && [ "$(installs | sorted)" = "libjack-dev synth-dev" ] ||
  fail "JACK with stale lists: status $STATUS, installed '$(installs)': $OUT"
grep -qF "needs these packages, not installed here: synth-dev libjack-jackd2-dev|libjack-dev" <<<"$OUT" ||
  fail "JACK with stale lists: the open choice is not named: $OUT"
SUDO_ANSWER=no STALE="libjack-jackd2-dev libjack-dev" run_case jack-stale-no-sudo play "" "$JACK_CONFLICTS" "$JACK_DEPENDS"
grep -qxF "  apt-get update && apt-get install --no-install-recommends --no-remove synth-dev libjack-jackd2-dev" <<<"$OUT" ||
  fail "JACK with stale lists, no sudo: the administrator's line: $OUT"

# Without the line, apt's own choice removes jackd2: the message names the packages really in conflict
# (JACK 1's library against jackd2's, not the synthesizer), the command and what it would remove.
export TAMAROKU_PACKAGES=$SCRATCH/packages-plain
run_case jack-conflict play "libjack-jackd2-0 jackd2 qjackctl" "$JACK_CONFLICTS" "$JACK_DEPENDS"
[ "$STATUS" != 0 ] || fail "the JACK conflict did not stop the setup"
[ -z "$(installs)" ] || fail "the JACK conflict still installed: $(installs)"
grep -qF "libjack0, which synth-dev brings, conflicts with libjack-jackd2-0 (installed)" <<<"$OUT" ||
  fail "the JACK conflict does not name the pair in conflict: $OUT"
grep -qF "This would install them and remove libjack-jackd2-0 jackd2 qjackctl:" <<<"$OUT" ||
  fail "the JACK conflict does not say what the command would remove: $OUT"
grep -qxF "  sudo apt-get install --no-install-recommends synth-dev" <<<"$OUT" ||
  fail "the JACK conflict does not give the command: $OUT"

# --- who may install -----------------------------------------------------------------------------------
export TAMAROKU_PACKAGES=$SCRATCH/packages
release VERSION_CODENAME=bookworm
# A user sudo gives no rights: the plan and the administrator's line, status 1, apt never asked to change.
for answer in no password; do
  SUDO_ANSWER=$answer run_case "sudo-$answer" play "" ""
  [ "$STATUS" = 1 ] || fail "sudo answering '$answer': status $STATUS: $OUT"
  grep -q "^apt-get \(update\|install -y\)" "$CASE/apt.log" && fail "sudo answering '$answer': apt was run: $(cat "$CASE/apt.log")"
  grep -qxF "setup: play on bookworm needs these packages, not installed here: compiler runtime-old" <<<"$OUT" ||
    fail "sudo answering '$answer': the plan is not named: $OUT"
  grep -qxF "  apt-get update && apt-get install --no-install-recommends --no-remove compiler runtime-old" <<<"$OUT" ||
    fail "sudo answering '$answer': no line for an administrator: $OUT"
  grep -q "setup: you (hana) may not install packages here: " <<<"$OUT" || fail "sudo answering '$answer': no reason: $OUT"
done
grep -qF "may not run sudo on testhost" <<<"$(SUDO_ANSWER=no run_case sudo-no play "" ""; echo "$OUT")" ||
  fail "sudo's own refusal is not passed on"
# A password with no terminal to ask on is no right either, and it is said so.
SUDO_ANSWER=password run_case sudo-password play "" ""
grep -qF "no terminal to ask on" <<<"$OUT" || fail "a sudo wanting a password without a terminal: $OUT"
# With the rights, through sudo; as root, without it.
SUDO_ANSWER=yes run_case sudo-yes play "" ""
[ "$STATUS" = 0 ] && [ "$(installs)" = "compiler runtime-old" ] || fail "sudo with rights: status $STATUS: $OUT"
grep -q "^sudo apt-get install -y" "$CASE/sudo.log" || fail "sudo with rights: not installed through sudo"
FAKE_UID=0 run_case root play "" ""
[ "$STATUS" = 0 ] && [ "$(installs)" = "compiler runtime-old" ] || fail "as root: status $STATUS: $OUT"
[ ! -e "$CASE/sudo.log" ] || fail "as root, sudo was asked: $(cat "$CASE/sudo.log")"

# --- scripts/play: the display first, the arguments passed on, and who builds -------------------------
# A checkout of scripts/play alone, with stand-ins for the setup, CMake and the game that log who ran them.
PLAY=$SCRATCH/checkout
PLAY_BIN=$SCRATCH/play-bin
mkdir -p "$PLAY/scripts" "$PLAY_BIN"
cp "$1/scripts/play" "$PLAY/scripts/play"
PLAY_LOG=$SCRATCH/play.log
cat >"$PLAY/scripts/setup" <<FAKE
#!/usr/bin/env bash
echo "setup \$(id -u) \$*" >>"$PLAY_LOG"
FAKE
cat >"$PLAY_BIN/game" <<FAKE
#!/usr/bin/env bash
{ printf 'game %s' "\$(id -u)"; printf ' <%s>' "\$@"; echo; } >>"$PLAY_LOG"
FAKE
cat >"$PLAY_BIN/cmake" <<FAKE
#!/usr/bin/env bash
echo "cmake \$(id -u) \$1" >>"$PLAY_LOG"
if [ "\$1" = --build ]; then
  mkdir -p build/sounds
  cp "$PLAY_BIN/game" build/tamaroku
else
  mkdir -p build
  touch build/CMakeCache.txt
fi
FAKE
chmod +x "$PLAY/scripts/"* "$PLAY_BIN"/*
run_play() { # ENV-SETTINGS... -- ARGS...: sets STATUS, OUT
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  : >"$PLAY_LOG"
  STATUS=0
  OUT=$(cd "$PLAY" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$PLAY_BIN:$PATH" "${settings[@]}" \
    scripts/play "$@" 2>&1 </dev/null) || STATUS=$?
}

run_play -- 
[ "$STATUS" = 1 ] || fail "play with no display: status $STATUS"
[ "$OUT" = "tamaroku: cannot connect to a display (DISPLAY is not set, WAYLAND_DISPLAY is not set)" ] ||
  fail "play with no display said: $OUT"
[ ! -s "$PLAY_LOG" ] || fail "play with no display still ran: $(cat "$PLAY_LOG")"
run_play DISPLAY= -- 
grep -qF '(DISPLAY is "", WAYLAND_DISPLAY is not set)' <<<"$OUT" || fail "play with an empty DISPLAY said: $OUT"

# A platform given (or a display) needs no check; the arguments reach the game as they were given.
for settings in "DISPLAY=:99" "WAYLAND_DISPLAY=wayland-9" "QT_QPA_PLATFORM=offscreen"; do
  run_play "$settings" -- -style fusion "two words" 'ス ペ'
  [ "$STATUS" = 0 ] || fail "play with $settings: status $STATUS: $OUT"
  grep -qxF "game $(id -u) <-style> <fusion> <two words> <ス ペ>" "$PLAY_LOG" ||
    fail "play with $settings did not pass the arguments: $(cat "$PLAY_LOG")"
done
run_play -- -platform offscreen
grep -qxF "game $(id -u) <-platform> <offscreen>" "$PLAY_LOG" || fail "play -platform offscreen: $OUT $(cat "$PLAY_LOG")"
rm -rf "$PLAY/build"

if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && getent passwd 65534 >/dev/null; then
  # As root in nobody's checkout: installed as root, built and played as nobody; nothing left as root's.
  chmod 0755 "$SCRATCH"
  chown -R 65534:65534 "$PLAY"
  : >"$PLAY_LOG"
  chmod 0666 "$PLAY_LOG"
  run_play QT_QPA_PLATFORM=offscreen -- --x
  [ "$STATUS" = 0 ] || fail "root in another's checkout: status $STATUS: $OUT"
  [ "$(cut -d' ' -f1,2 "$PLAY_LOG" | paste -sd,)" = "setup 0,cmake 65534,cmake 65534,game 65534" ] ||
    fail "root in another's checkout ran as: $(cat "$PLAY_LOG")"
  left=$(find "$PLAY" ! -user 65534)
  [ -z "$left" ] || fail "root in another's checkout left files of root's: $left"
  # The owner's plain run meets a build folder an older run left as root's: named, with the mend.
  chown 0:0 "$PLAY/build/CMakeCache.txt"
  : >"$PLAY_LOG"
  OUT=$(cd "$PLAY" && setpriv --reuid=65534 --regid=65534 --clear-groups -- \
    env PATH="$PLAY_BIN:$PATH" QT_QPA_PLATFORM=offscreen scripts/play 2>&1) && fail "a root-owned build folder did not stop play"
  grep -qF "build/CMakeCache.txt belongs to root" <<<"$OUT" && grep -qF "sudo chown -R nobody: '$PLAY/build'" <<<"$OUT" ||
    fail "a root-owned build folder is not explained: $OUT"
  [ ! -s "$PLAY_LOG" ] || fail "play went on past a root-owned build folder: $(cat "$PLAY_LOG")"
  chown -R 0:0 "$PLAY"
else
  echo "setup_test: not root: the runs as root in another user's checkout are left out"
fi

if [ "$FAILURES" -ne 0 ]; then
  echo "setup_test: $FAILURES check(s) failed" >&2
  exit 1
fi
echo "setup_test: all checks passed"
