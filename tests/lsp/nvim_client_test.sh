#!/bin/bash
# The Neovim recipe, headless: nvim_client.lua drives Neovim's own language
# client against quorlin --lsp. Usage: nvim_client_test.sh QUORLIN.
# Exit 77 without nvim.
set -u
quorlin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v nvim > /dev/null || { echo "nvim is missing (Debian package neovim)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-nvim.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A project of its own: no quorlin.toml above it counts.
mkdir .git home
printf 'program p;\nbegin\nx:=1;\n  Y := 2;\nz:=3\nend.\n' > p.pas
printf 'PROGRAM\n  P;\n\nBEGIN\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\n' > whole.out
printf 'program p;\nbegin\n  X := 1;\n  Y := 2;\nz:=3\nend.\n' > range.out
HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_STATE_HOME="$work/home" XDG_DATA_HOME="$work/home" \
QUORLIN="$quorlin" SOURCE=p.pas WHOLE=whole.out RANGE=range.out \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/nvim_client.lua" p.pas < /dev/null
status=$?
[ "$status" -eq 0 ] || echo "nvim ended with $status"
exit $status
