#!/bin/bash
# The README's Vim recipe (editors/vim/quorlin.vim) in vim itself: :Quorlin
# on the whole buffer, :3,4Quorlin on two lines, the cursor kept on its
# word; a source the safety check refuses keeps the buffer.
# Usage: vim_lines_test.sh QUORLIN. Exit 77 without vim.
set -u
quorlin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v vim > /dev/null || { echo "vim is missing (Debian package vim)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-vimlines.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir .git
status=0
run() {  # FILE EX-COMMANDS...: the file edited by the recipe, then written
  local file=$1
  shift
  local args=()
  for c in "$@"; do args+=(-c "$c"); done
  HOME="$work" XDG_CONFIG_HOME="$work" vim -es -u NONE -i NONE -N -c "let g:quorlin_command = '$quorlin'" \
    -c "source $here/../../editors/vim/quorlin.vim" "${args[@]}" -c 'wq' "$file" < /dev/null
}
expect() {  # FILE WANT WHAT
  [ "$(cat "$1")" = "$2" ] || { echo "$3:"; cat "$1"; status=1; }
}

printf 'program p;\nbegin\nx:=1;\n  Y := 2;\nz:=3\nend.\n' > whole.pas
# The cursor on "z", then the whole buffer; the line under the cursor is written into the file's end.
run whole.pas 'call cursor(5, 1)' 'Quorlin' 'call append(line("$"), "cursor on " . getline("."))'
expect whole.pas "$(printf 'PROGRAM\n  P;\n\nBEGIN\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\ncursor on   Z := 3')" "the whole buffer"

printf 'program p;\nbegin\nx:=1;\n  Y := 2;\nz:=3\nend.\n' > range.pas
run range.pas '3,4Quorlin'
expect range.pas "$(printf 'program p;\nbegin\n  X := 1;\n  Y := 2;\nz:=3\nend.')" "lines 3 and 4"

# An assembler dictionary without instructions joins the two lines: refused.
: > BASM.WRD
cp "$(dirname "$quorlin")/TPASCAL7.WRD" .
printf 'begin\n  asm\n    mov ax, 1\n    int 21h\n  end;\nend.\n' > refused.pas
cp refused.pas before.pas
run refused.pas 'silent! Quorlin' > /dev/null
cmp -s refused.pas before.pas || { echo "the refused source lost its buffer:"; cat refused.pas; status=1; }
exit $status
