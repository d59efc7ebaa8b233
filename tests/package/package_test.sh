#!/usr/bin/env bash
# The Debian package of a build: it holds the program, both dictionaries and
# the manual page, and the program unpacked into any directory runs and
# formats with the dictionaries of its own tree.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/quorlin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single package in $tmp/out"; ls -l "$tmp/out"; exit 1; }
dpkg-deb -x "${debs[0]}" "$tmp/root"
for f in usr/bin/quorlin usr/share/quorlin/TPASCAL7.WRD usr/share/quorlin/BASM.WRD usr/share/quorlin/OBJPAS.WRD usr/share/man/man1/quorlin.1.gz \
         usr/share/doc/quorlin/copyright usr/share/doc/quorlin/changelog.gz; do
  [ -f "$tmp/root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done
# One maintainer, named in the control file and the changelog alike.
maintainer=$(dpkg-deb -f "${debs[0]}" Maintainer)
[[ $maintainer == *@* && $maintainer != *localhost* ]] || { echo "maintainer: $maintainer"; exit 1; }
zcat "$tmp/root/usr/share/doc/quorlin/changelog.gz" | grep -qF -- " -- $maintainer  " ||
  { echo "the changelog's maintainer is not $maintainer"; exit 1; }
[ -x "$tmp/root/usr/bin/quorlin" ] || { echo "/usr/bin/quorlin is not executable"; exit 1; }
cmp -s "$tmp/root/usr/share/quorlin/BASM.WRD" "$build/app/BASM.WRD" || { echo "BASM.WRD differs from the shipped one"; exit 1; }

# The unpacked tree's own dictionary is the one used: respelled there, the
# output follows it (no other copy on the machine spells BEGIN so).
bin="$tmp/root/usr/bin/quorlin"
version=$("$bin" --version)
[[ $version =~ ^quorlin\ 1\.0\ \(build\ .+\)$ ]] || { echo "--version printed: $version"; exit 1; }
sed -i 's/^BEGIN\r\?$/BeGiN\r/' "$tmp/root/usr/share/quorlin/TPASCAL7.WRD"
grep -q '^BeGiN' "$tmp/root/usr/share/quorlin/TPASCAL7.WRD" || { echo "BEGIN is not in the packaged dictionary"; exit 1; }
mkdir "$tmp/work"
printf 'program p; begin x:=1 end.' >"$tmp/work/p.pas"
(cd "$tmp/work" && "$bin" -ip.pas -oout.pas </dev/null) || { echo "the unpacked program failed: $?"; exit 1; }
expected=$'PROGRAM\r\n  P;\r\n\r\nBeGiN\r\n  X := 1\r\nEND.'
[ "$(cat "$tmp/work/out.pas")" = "$expected" ] || { echo "unexpected output:"; cat -A "$tmp/work/out.pas"; exit 1; }

if command -v man >/dev/null; then
  out=$(MANWIDTH=80 man -l "$tmp/root/usr/share/man/man1/quorlin.1.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "the packaged manual page: $out"; exit 1; }
fi
echo "package ${debs[0]##*/} holds and runs"
