#!/usr/bin/env bash
# Takes the user guide's pictures (docs/guide-*.png) from the real program under Wine: a private
# Xvfb display, a Wine virtual desktop (which draws the window frames) and a fresh prefix of its
# own, thrown away afterwards, since the pictured road associates and removes txt and ini.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target HemuFileAssoc HemuGuidePictures

build=$root/build/win32
pictures=$build/guide-pictures
export HEMU_BUILD_DIR=$build
export HEMU_WINEPREFIX=$build/guide-prefix
rm -rf "$HEMU_WINEPREFIX" "$pictures"
mkdir -p "$pictures"

# shellcheck source=tools/headless.sh
. "$root/tools/headless.sh"
cleanup() {
  headless_stop
  rm -rf "$HEMU_WINEPREFIX" "$HEMU_WINEPREFIX.lock"
}
headless_start
trap cleanup EXIT

winpath() { echo "Z:${1//\//\\}"; }
# explorer returns when the program it started has ended.
wine explorer /desktop=HemuGuide,800x600 "$(winpath "$build/tests/app/HemuGuidePictures.exe")" \
  "$(winpath "$pictures")" 2> >(grep -v 'FS volume label' >&2)

shots=(guide-1-start guide-2-program guide-3-associated guide-4-removed)
for shot in "${shots[@]}"; do
  if [ ! -s "$pictures/$shot.bmp" ]; then
    echo "screenshots: $shot.bmp was not taken" >&2
    exit 1
  fi
done
for shot in "${shots[@]}"; do
  # No time chunks, so that a picture that did not change leaves the file as it was.
  convert "$pictures/$shot.bmp" -strip -define png:exclude-chunks=date,time "docs/$shot.png"
done
echo "The guide's pictures are in docs/: ${shots[*]/%/.png}"
