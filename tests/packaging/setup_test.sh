#!/usr/bin/env bash
# scripts/setup installs the packages of a purpose and the purposes before it, with the running release's
# names (and trixie's on a release it does not know, which it says), and never removes anything: an
# optional package whose install would remove one is left out with the reason, any other conflict stops
# it before apt installs a thing, and apt itself is told --no-remove. apt-get and dpkg-query are stand-ins
# here that answer from the case's tables and log what they were asked.
# usage: setup_test.sh SOURCE_DIR
set -euo pipefail
SETUP=$1/scripts/setup
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-setup.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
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
# installed: the packages dpkg knows; conflicts: "WANTED REMOVED" pairs that apt's plan would remove.
BIN=$SCRATCH/bin
mkdir -p "$BIN"
cat >"$BIN/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
grep -qFx "${!#}" "$CASE/installed" && printf installed || exit 1
FAKE
cat >"$BIN/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CASE/apt.log"
simulate=0
for word in "$@"; do [ "$word" = -s ] && simulate=1; done
[ "$1" = update ] && exit 0
if [ "$simulate" = 1 ]; then
  for word in "$@"; do
    case $word in -* | install) continue ;; esac
    echo "Inst $word (1.0 Debian:stable [amd64])"
    awk -v w="$word" '$1 == w { print "Remv " $2 " [0.9]" }' "$CASE/conflicts"
  done
  exit 0
fi
for word in "$@"; do [ "$word" = --no-remove ] && exit 0; done
echo "installed without --no-remove" >>"$CASE/apt.log"
FAKE
printf '#!/bin/sh\nexec "$@"\n' >"$BIN/sudo"
chmod +x "$BIN"/*

run_case() { # NAME PURPOSE INSTALLED CONFLICTS: sets STATUS, OUT; the case's folder is $CASE
  export CASE=$SCRATCH/$1
  mkdir -p "$CASE"
  printf '%s\n' $3 >"$CASE/installed"
  printf '%s\n' "$4" >"$CASE/conflicts"
  : >"$CASE/apt.log"
  STATUS=0
  OUT=$(PATH="$BIN:$PATH" "$SETUP" "$2" 2>&1) || STATUS=$?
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
run_case optional test "compiler runtime-old packer" "sound-server desktop-sound"
[ "$STATUS" = 0 ] || fail "optional conflict: status $STATUS: $OUT"
[ "$(installs)" = "tester only-on-bookworm" ] || fail "optional conflict installed: $(installs)"
grep -qF "leaving out sound-server: installing it would remove desktop-sound" <<<"$OUT" ||
  fail "the optional package's conflict is not named: $OUT"
grep -q "^apt-get update" "$CASE/apt.log" || fail "the lists were not brought up to date before installing"

# Left out and nothing else to install: no update, no install.
run_case optional-only test "compiler runtime-old packer tester only-on-bookworm" "sound-server desktop-sound"
[ "$STATUS" = 0 ] && [ -z "$(installs)" ] || fail "only the optional package missing: status $STATUS, installed $(installs)"
grep -q "^apt-get update" "$CASE/apt.log" && fail "the lists were updated though nothing was to be installed"

# A required package that would remove one: stopped before anything is installed, the conflict named.
run_case conflict test "compiler" "packer old-packer"
[ "$STATUS" != 0 ] || fail "a conflict of a required package did not stop the setup"
[ -z "$(installs)" ] || fail "a conflict still installed: $(installs)"
grep -qF "packer conflicts with old-packer" <<<"$OUT" || fail "the conflicting pair is not named: $OUT"
grep -q "installed without --no-remove" "$CASE/apt.log" && fail "apt installed without --no-remove"

if [ "$FAILURES" -ne 0 ]; then
  echo "setup_test: $FAILURES check(s) failed" >&2
  exit 1
fi
echo "setup_test: all checks passed"
