# Sourced by the project's scripts: the private Wine prefix and the locale.

hemu_find_build_dir() {
  if [ -n "${HEMU_BUILD_DIR:-}" ]; then echo "$HEMU_BUILD_DIR"; return; fi
  local d=$PWD
  while [ "$d" != / ]; do
    if [ -f "$d/CMakeCache.txt" ]; then echo "$d"; return; fi
    d=$(dirname "$d")
  done
  # Outside any build tree: the program's own build tree, never a prefix in a source folder.
  echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win32"
}

# Exports the Wine settings and makes the prefix once (under a lock, as tests may start together).
hemu_wine_env() {
  export WINEPREFIX=${HEMU_WINEPREFIX:-$(hemu_find_build_dir)/wine-prefix}
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export LC_ALL=zh_CN.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
      flock 9
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w || true
      fi
    ) 9>"$WINEPREFIX.lock"
  fi
}
