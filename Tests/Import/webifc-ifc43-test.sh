#!/bin/sh
# webifc-ifc43-test.sh - imports the IFC 4.3 house through flatcard-host and has web-ifc, an independent
# reader, read the same storeys, spaces and areas; then exports its units and has web-ifc read the export,
# still in 4.3, with its zones and their areas.
# Usage: webifc-ifc43-test.sh FLATCARD_HOST SOURCE_DIR WORK_DIR
set -eu
host=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
printf 'save house.json\nstory 0\nmenu create\nstory 1\nmenu create\n' >"$work/export.fcs"
if ! "$host" --import "$src/Tests/Import/fixtures/house-4x3.ifc" --script "$work/export.fcs" --out "$work" \
  --export-ifc house.ifc >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
node "$src/Tests/Import/webifc-spaces.js" "$src/Tests/Import/fixtures/house-4x3.ifc" "$work/house.json" IFC4X3_ADD2
node "$src/Tests/Import/webifc-spaces.js" "$work/house.ifc" "$work/house.json" IFC4X3_ADD2
node "$src/Tests/Import/webifc-read.js" "$work/house.ifc" W1=36.6 W2=29.25
