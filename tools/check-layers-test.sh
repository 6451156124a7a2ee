#!/usr/bin/env bash
# The layer check must pass on the tree and fail on each kind of broken include, planted in a
# scratch copy of the layers.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$here/check-layers.sh" "$root" >/dev/null

broken_includes=(
  "assoc/text_split.cpp|#include \"icons/ico_file.h\""      # a feature including another
  "icons/cache_name.cpp|#include \"app/main_window.h\""    # a feature including the program
  "base/gbk.h|#include \"assoc/item_path.h\""              # the shared folder including upward
  "assoc/item_path.cpp|#include <windows.h>"               # a portable unit on the platform
  "icons/browse.cpp|#include \"icons/win32_icon_capture.h\"" # a portable unit on a Win32 header
  "assoc/item_path.cpp|#include \"../icons/ico_file.h\""   # around the rules by a relative path
  "registry/key_path.cpp|#include \"assoc/association.h\"" # the registry side including a command
)
for case in "${broken_includes[@]}"; do
  file=${case%%|*}
  line=${case#*|}
  rm -rf "${scratch:?}"/*
  cp -r "$root/base" "$root/registry" "$root/assoc" "$root/icons" "$root/app" "$scratch/"
  printf '%s\n' "$line" >>"$scratch/$file"
  if "$here/check-layers.sh" "$scratch" 2>/dev/null; then
    echo "the layer check passed $file with: $line" >&2
    exit 1
  fi
done
echo "layer check: passes the tree, fails all ${#broken_includes[@]} broken includes"
