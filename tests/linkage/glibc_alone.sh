#!/usr/bin/env bash
# Fails when the program needs a shared library that is not part of glibc.
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $program" >&2; exit 1; }
status=0
for lib in $needed; do
  case "$lib" in
    libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.*) ;;
    *) echo "needs $lib" >&2; status=1 ;;
  esac
done
echo "$(basename "$program") needs:" $needed
exit $status
