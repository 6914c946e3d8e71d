#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libsimdjson-dev libcli11-dev librsvg2-bin libxml2-utils
  clang libclang-rt-14-dev)
# The benchmarks: Python's json is one of their floors, GNU time measures the sample job's peak memory.
packages+=(python3 time)
packages+=(pkg-config libre2-dev libpolyclipping-dev libcpp-httplib-dev chromium chromium-driver python3-selenium)
packages+=(libzip-dev libxml2-dev librsvg2-dev libcairo2-dev)
# The workbook and the report, and the programs their tests open them with.
packages+=(libxlsxwriter-dev libpango1.0-dev python3-openpyxl libreoffice-calc-nogui poppler-utils)
# Node.js may be the machine's own; npm comes with some builds of node and is a package of its own in Debian's.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
fi
# The independent IFC and BCF readers the export tests run and the accessibility engine the browser tests
# inject into the page (package.json, pinned by package-lock.json).
cd "$(dirname "$0")/.."
{ [ -f node_modules/web-ifc/package.json ] && [ -f node_modules/@parametricos/bcf-js/package.json ] &&
  [ -f node_modules/axe-core/package.json ]; } || npm ci --no-audit --no-fund --loglevel=error
