#!/usr/bin/env bash
# Checks the layer rules of the source tree and prints every include that breaks them:
#   - base/ includes only base/; registry/ only base/ and itself; assoc/ base/, registry/ and
#     itself; icons/ base/ and itself; app/ may include every layer. Project includes name their folder ("assoc/item_path.h").
#   - In base/, registry/, assoc/ and icons/, only a unit named win32_* includes a Windows header, and no
#     other file includes a win32_* header.
#   tools/check-layers.sh [source root]     (the repository by default)
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

allowed_for() {
  case $1 in
    base) echo "base" ;;
    registry) echo "base registry" ;;
    assoc) echo "base registry assoc" ;;
    icons) echo "base icons" ;;
    app) echo "base registry assoc icons app" ;;
  esac
}

windows_headers='windows|winbase|windef|winnt|winreg|winuser|wingdi|commctrl|commdlg|shlobj|shellapi|shlwapi|ole2|objbase|oleauto|psapi|tchar|winver'

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

for layer in base registry assoc icons app; do
  [ -d "$root/$layer" ] || continue
  allowed=$(allowed_for "$layer")
  while IFS= read -r -d '' file; do
    name=$(basename "$file")
    relative=${file#"$root"/}
    while IFS= read -r line; do
      number=${line%%:*}
      text=${line#*:}
      if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
        target=${BASH_REMATCH[1]}
        folder=${target%%/*}
        if [ "$folder" = "$target" ] || [[ " $allowed " != *" $folder "* ]]; then
          fail "$relative:$number: $layer/ may not include \"$target\" (allowed: $allowed)"
        fi
        if [ "$layer" != app ] && [[ $name != win32_* ]] && [[ $(basename "$target") == win32_* ]]; then
          fail "$relative:$number: a portable file may not include the Win32 header \"$target\""
        fi
      elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
        header=${BASH_REMATCH[1],,}
        header=${header%.h}
        if [ "$layer" != app ] && [[ $name != win32_* ]] && [[ $header =~ ^($windows_headers)$ ]]; then
          fail "$relative:$number: only a win32_* unit may include <${BASH_REMATCH[1]}>"
        fi
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

if [ "$failures" -gt 0 ]; then
  echo "layer check: $failures include(s) break the layer rules" >&2
  exit 1
fi
echo "layer check: every include keeps to its layer"
