#!/usr/bin/env bash
# A long run of the end-to-end monkey test: random clicks, keys and close requests on every screen,
# through the ending roll too, for as long as asked (an hour by default), on the sanitizer build.
# usage: bench/monkey/run.sh [BUILD_DIR] [SECONDS] [SEED]
#   BUILD_DIR  a build configured with -DTAMAROKU_SANITIZE=ON, already built (default build-san)
#   SEED       repeats an earlier run's choices (each run prints its seed)
# The screenshots, the list of actions and the program's output are kept in BUILD_DIR/e2e-artifacts/monkey-long/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-build-san}" && pwd)
seconds=${2:-3600}
e2e="$build/tests/e2e"
[ -x "$build/tamaroku" ] && [ -x "$e2e/e2e_stopper" ] || { echo "build $build first" >&2; exit 2; }
# The test sounds, made as the e2e suite's first test makes them, when no ctest run has made them yet.
[ -d "$e2e/sounds" ] ||
  bash "$top/tests/e2e/make_sounds.sh" "$e2e/sounds" "$e2e/e2e_midi_tone" "$e2e/sound_inventory.sh"

export E2E_NAME=monkey-long E2E_PROGRAM="$build/tamaroku" E2E_BIN="$e2e" E2E_SOUNDS="$e2e/sounds"
export E2E_ARTIFACTS="$build/e2e-artifacts/monkey-long" E2E_NO_AUDIO_LIBRARY="$e2e/e2e_no_audio_device.so"
export E2E_MONKEY_SECONDS=$seconds E2E_MONKEY_ENDING=1
[ -n "${3:-}" ] && export E2E_SEED=$3
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions='$top/tests/e2e/lsan.supp':print_suppressions=0"
start=$(date +%s)
status=0
bash "$top/tests/e2e/monkey.sh" || status=$?
echo "monkey: $(($(date +%s) - start)) s in all, status $status; artefacts in $E2E_ARTIFACTS"
exit "$status"
