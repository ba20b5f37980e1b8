#!/usr/bin/env bash
# scripts/check tidies every source of src/ a changed header reaches, however indirectly: in a clone of
# the tree (with its uncommitted changes to tracked files), a clang-tidy finding planted in a header that
# no source of src/ includes directly, only through other headers, makes the check fail at its tidy step,
# naming the planted line, while the layout and the build pass. The clone's build compiles through the
# compiler cache the checkout's own build filled, when ccache is installed.
# usage: quick_check_test.sh SOURCE_DIR
set -euo pipefail
top=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "quick_check_test: FAILED: $*" >&2
  exit 1
}

commit=$(git -C "$top" stash create)
commit=${commit:-$(git -C "$top" rev-parse HEAD)}
git clone --quiet --shared --no-checkout "$top" "$scratch/tree"
git -C "$scratch/tree" checkout --quiet --detach "$commit"
cd "$scratch/tree"
# The cache matches paths taken relative to the base folder: the clone's own top, not the checkout's that
# scripts/test hands down, which the clone is not under.
export CCACHE_BASEDIR=$scratch/tree

# A header included by headers only: the round's board where it still is one, else the first such.
reached_only_through_headers() {
  local name=${1#src/}
  ! git grep -q -F "#include \"$name\"" -- 'src/*.cpp' && git grep -q -F "#include \"$name\"" -- 'src/*.h' &&
    grep -q '^namespace [a-z:]* {$' "$1"
}
header=
for candidate in src/round/Board.h $(git ls-files 'src/*.h'); do
  if reached_only_through_headers "$candidate"; then
    header=$candidate
    break
  fi
done
[ -n "$header" ] || fail "no header of src/ is included by headers only"
# A const parameter in a declaration: clang-tidy's readability-avoid-const-params-in-decls, which the
# compilers and clang-format let through.
sed -i '0,/^namespace [a-z:]* {$/s//&\nvoid tidyBait(const int x);/' "$header"
grep -q '^void tidyBait(const int x);$' "$header" || fail "could not plant the finding in $header"

# Twice: on the fresh clone the check learns what to tidy from its build's records, afterwards from the
# records of the build before, while it builds.
for run in "in a fresh clone" "on a built clone"; do
  status=0
  scripts/check >"$scratch/check.log" 2>&1 || status=$?
  cat "$scratch/check.log"
  [ "$status" != 0 ] || fail "scripts/check $run passed with a tidy finding planted in $header"
  grep -q '^check: build in' "$scratch/check.log" || fail "scripts/check $run failed before its tidy step"
  grep -q "${header#src/}:[0-9]*:[0-9]*: error: .*readability-avoid-const-params-in-decls" "$scratch/check.log" ||
    fail "scripts/check $run failed, but not on the finding planted in $header"
  echo "quick_check_test: scripts/check $run fails on a tidy finding in $header, which sources reach through headers"
done
