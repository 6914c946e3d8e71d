#!/usr/bin/env bash
# Builds the headless host and the add-on, then runs the main job on the bundled sample building:
# stamps for every TOP of every storey, the room check, the palette, and the plans and area schedule.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target flatcard-host Flatcard
mkdir -p out
./build/flatcard-host --project Examples/residential.json --script Examples/main-job.fcs --out out \
  --render plans "$@"
echo
echo "Written to out/: residential-stamped.json (the project with its stamps), transcript.txt and"
echo "transcript.jsonl, and in out/plans/ one plan per storey (plan-<story>.svg), palette.svg and schedule.csv."
