#!/usr/bin/env bash
# Checks that icon files written by the extraction tests open in other programs: icoutils lists
# every image and ImageMagick decodes them all.
#   check_extracted_icons.sh folder name.ico...
set -uo pipefail
folder=$1
shift
failed=0
for name in "$@"; do
  file=$folder/$name
  if [ ! -s "$file" ]; then
    echo "missing or empty: $file"
    failed=1
    continue
  fi
  if ! listing=$(icotool -l "$file"); then
    echo "icotool cannot list $file"
    failed=1
    continue
  fi
  images=$(printf '%s\n' "$listing" | grep -c -- '--icon')
  # The image count in the file's header, for comparison with what icotool found.
  count=$(od -An -tu2 -j4 -N2 "$file" | tr -d ' ')
  if [ "$images" -ne "$count" ]; then
    echo "icotool lists $images of the $count images of $file"
    failed=1
  fi
  if ! decoded=$(convert "$file" png:- 2>&1 >/dev/null); then
    echo "ImageMagick cannot decode $file: $decoded"
    failed=1
    continue
  fi
  echo "ok: $name ($count images)"
done
exit $failed
