#!/usr/bin/env bash
# The manual page renders without a single warning, in a plain and in a
# UTF-8 locale, and names every option and exit code.
set -uo pipefail
page=$1
command -v man >/dev/null || { echo "man is missing (Debian package man-db)"; exit 77; }
status=0
for locale in C C.UTF-8; do
  out=$(LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "man -l ($locale) says:"; echo "$out"; status=1; }
done
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "groff warnings:"; echo "$out"; status=1; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for word in -i -o -k1 -v1 -s -p+ -d -- --check --jobs= --no-verify --follow-links --window --help --version -i- -o- \
            "EXIT STATUS" "DIFFERENCES FROM THE CLASSIC PROGRAM" "interactive face" QUORLIN_FACE; do
  grep -qF -e "$word" <<<"$text" || { echo "the page does not mention $word"; status=1; }
done
for code in 0 1 2 3 4; do
  grep -qE "^ {7}$code( |$)" <<<"$text" || { echo "exit status $code is not described"; status=1; }
done
exit $status
