#!/usr/bin/env bash
# Builds the headless host and the add-on, then runs the main job on the sample building: stamps for every
# unit of every storey, the room check and a user's edits; then the plans, the area schedule (CSV and
# workbook) and the report by the project's area profiles.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target flatcard-host Flatcard
mkdir -p out
./build/flatcard-host --project Examples/apartment-block.json --script Examples/apartment-block.fcs --out out \
  --render plans "$@"
echo
echo "Written to out/: apartment-block-stamped.json (the project with its stamps), transcript.txt and"
echo "transcript.jsonl, and in out/plans/ one plan per storey (plan-<story>.svg), palette.svg, the area"
echo "schedule (schedule.csv, schedule.xlsx, unit-areas.csv) and the report (report.pdf)."
