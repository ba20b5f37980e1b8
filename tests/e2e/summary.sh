#!/usr/bin/env bash
# Prints the end-to-end scripts' own summaries from a build folder's last test run, for the CI log (ctest
# shows a passing test's output only when asked), and where their screenshots are kept.
# usage: summary.sh BUILD_DIR
set -euo pipefail
artifacts="$1/e2e-artifacts"
[ -d "$artifacts" ] || exit 0
shopt -s nullglob
summaries=("$artifacts"/*/summary.txt)
[ ${#summaries[@]} -gt 0 ] || exit 0
echo "end-to-end summaries ($1):"
for summary in "${summaries[@]}"; do
  echo "  $(cat "$summary")"
done
echo "  screenshots, tone tables and program logs: $artifacts/"
