#!/bin/sh
# bcfjs-read-test.sh - writes the check's findings on the checked fixture as BCF through flatcard-host and has
# bcf-js, an independent reader, read the archive: its topics, components, cameras and snapshots.
# Usage: bcfjs-read-test.sh FLATCARD_HOST SOURCE_DIR WORK_DIR
set -eu
host=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
printf 'menu check-all\nmenu create\n' >"$work/check.fcs"
if ! "$host" --project "$src/Tests/Bcf/fixtures/checked.json" --script "$work/check.fcs" --out "$work" \
  --prefs "$work/prefs.json" --bcf topics.bcf >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
# The bathroom and the upstairs living room fail the area check; the TOP 1 stamp is listed as wrong.
node "$src/Tests/Bcf/bcfjs-read.js" "$work/topics.bcf" 3 0Y8Y8Y8Y928e8Y8Y8Y8Y8Y=6.5,2 0pCpCpCpD3CuCpCpCpCpCp=3,2.5
