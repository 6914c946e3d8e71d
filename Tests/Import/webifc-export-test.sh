#!/bin/sh
# webifc-export-test.sh - exports the two-flat fixture's units through flatcard-host and has web-ifc, an
# independent reader, read the file: its zones and their areas' property sets.
# Usage: webifc-export-test.sh FLATCARD_HOST SOURCE_DIR WORK_DIR
set -eu
host=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
printf 'story 0\nmenu create\n' >"$work/export.fcs"
if ! "$host" --import "$src/Tests/Import/fixtures/units-2x3.ifc" --script "$work/export.fcs" --out "$work" \
  --export-ifc units.ifc >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
node "$src/Tests/Import/webifc-read.js" "$work/units.ifc" A=32 B=28
