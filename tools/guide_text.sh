#!/usr/bin/env bash
# Makes the plain-text user guide of the release package from its Markdown source: pictures
# become a line naming them, code fences and bold marks go, lines end with CR LF, and the text
# is GBK (code page 936), which Notepad on Chinese Windows opens as it is. A character that GBK
# cannot hold fails the step.
#   guide_text.sh 使用说明.md 使用说明.txt
set -euo pipefail
source=$1
target=$2
sed -e 's/^\( *\)!\[\(.*\)\](.*)$/\1（图：\2）/' \
    -e '/^```/d' \
    -e 's/\*\*//g' \
    -e 's/$/\r/' "$source" |
  iconv -f UTF-8 -t GBK >"$target.partial"
mv "$target.partial" "$target"
