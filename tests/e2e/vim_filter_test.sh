#!/bin/bash
# The README's editor recipe in vim itself: the whole buffer through the
# filter. A source the safety check refuses keeps the buffer as it was (the
# error line goes nowhere near it); a good one is formatted.
# Usage: vim_filter_test.sh QUORLIN. Exit 77 without vim.
set -u
quorlin=$(realpath "$1")
command -v vim > /dev/null || { echo "vim is missing (Debian package vim)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-vim.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The recipe as the README gives it.
recipe="%!$quorlin -i- -o- -k2 2>/dev/null"
filter() { vim -es -u NONE -i NONE -N -c "$recipe" -c 'wq' "$1" < /dev/null; }
status=0

printf 'program p; begin x:=1 end.\n' > good.pas
filter good.pas
want=$(printf 'PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.\n')
[ "$(cat good.pas)" = "$want" ] || { echo "good.pas was not formatted:"; cat good.pas; status=1; }

# An assembler dictionary without instructions joins the two lines: refused.
: > BASM.WRD
cp "$(dirname "$quorlin")/TPASCAL7.WRD" .
printf 'begin\n  asm\n    mov ax, 1\n    int 21h\n  end;\nend.\n' > refused.pas
cp refused.pas before.pas
filter refused.pas
cmp -s refused.pas before.pas || { echo "the refused source lost its buffer:"; cat refused.pas; status=1; }
exit $status
