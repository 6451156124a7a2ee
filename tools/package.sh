#!/usr/bin/env bash
# Builds the release configuration and makes the release package
#   build/package/HemuFileAssoc-<version>-win32.zip
# holding the program file and the user guide (使用说明.txt, GBK, CR LF), named with the version
# that the top-level CMakeLists.txt gives the program. With --test it then runs the package's
# test, which unpacks the zip and starts the program under Wine in a private display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/tools/install-deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release --target HemuFileAssoc release_package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/release/CMakeCache.txt")
echo "The release package: build/package/HemuFileAssoc-$version-win32.zip"
if [ "${1:-}" = --test ]; then
  ctest --preset release
fi
