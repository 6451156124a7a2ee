#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
#   the portable core natively, the fuzz targets for a bounded time, the release package, and
#   the program with its Windows tests under Wine inside a private Xvfb display and a private
#   32-bit prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh"

echo "== native: portable core =="
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

echo "== fuzz: portable parsers =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

echo "== package: the release package, unpacked and started =="
"$root/tools/package.sh" --test

echo "== win32: the program under Wine =="
cmake --preset win32 >/dev/null
cmake --build --preset win32
"$root/tools/format-check.sh"
"$root/tools/check-layers-test.sh"

# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"
export HEMU_BUILD_DIR=$root/build/win32
headless_start
trap headless_stop EXIT
ctest --preset win32
