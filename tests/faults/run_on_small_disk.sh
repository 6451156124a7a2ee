#!/usr/bin/env bash
# Runs a Windows test program with a 64 KB memory file system mounted at the given folder, and
# unmounts it however the program ends. Without root or a working mount the program still runs
# and is told why, so that it skips its cases with that reason.
#   run_on_small_disk.sh WINE_RUNNER PROGRAM MOUNT_FOLDER
set -u
runner=$1 program=$2 folder=$3

unavailable() {
  export HEMU_SMALL_DISK_UNAVAILABLE="$1"
  exec "$runner" "$program"
}

[ "$(id -u)" = 0 ] || unavailable "not running as root, so no file system can be mounted"
mkdir -p "$folder" || unavailable "cannot make $folder"
# A run killed before its cleanup left its mount behind.
if mountpoint -q "$folder"; then umount "$folder" || unavailable "$folder is still mounted"; fi
if ! error=$(mount -t tmpfs -o size=64k,mode=0755 hemu-small-disk "$folder" 2>&1); then
  unavailable "mounting a 64 KB tmpfs at $folder failed: $error"
fi
trap 'umount "$folder"' EXIT
trap 'exit 1' INT TERM
HEMU_SMALL_DISK="$folder" "$runner" "$program"
