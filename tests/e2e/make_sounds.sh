#!/usr/bin/env bash
# Makes the end-to-end tests' sound files into a folder: sine tones encoded as MP3 (sox, then lame) and
# one-note MIDI files from our own writer.
# usage: make_sounds.sh OUT_DIR MIDI_TONE_TOOL SOUND_INVENTORY_SH
set -euo pipefail
out=$1
midi_tone=$2
source "$3"
source "$(dirname "$0")/tones.sh"

for tool in sox lame; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-sounds.XXXXXX")
trap 'rm -rf "$work"' EXIT

pids=()
for entry in "${E2E_MP3_FILES[@]}"; do
  read -r name hz seconds <<<"$entry"
  # A 10 ms fade at each end keeps the start and the end of a tone from clicking across the spectrum.
  (sox -n -r 44100 -c 1 -b 16 "$work/$hz.wav" synth "$seconds" sine "$hz" vol 0.2 fade t 0.01 "$seconds" 0.01 &&
     lame --quiet -b 96 "$work/$hz.wav" "$work/$name" && rm "$work/$hz.wav") &
  pids+=($!)
done
for entry in "${E2E_MIDI_FILES[@]}"; do
  read -r name note seconds <<<"$entry"
  "$midi_tone" "$work/$name" "$note" "$seconds"
done
for pid in "${pids[@]}"; do wait "$pid"; done

mkdir -p "$out"
for entry in "${E2E_MP3_FILES[@]}" "${E2E_MIDI_FILES[@]}"; do
  read -r name _ <<<"$entry"
  [ -s "$work/$name" ] || { echo "make_sounds: $name was not made" >&2; exit 1; }
  mv -f "$work/$name" "$out/$name"
done
echo "make_sounds: $(ls "$out" | wc -l) files in $out"
