#!/bin/bash
# The program in a tmux pane of 80 x 25: a run from the menu bar, the output
# in the viewer, Alt+X, and the batch face's screen. Usage: interface_e2e.sh BINARY
set -u
BIN=$(readlink -f "$1")
command -v tmux > /dev/null || { echo "tmux is not installed"; exit 77; }

WORK=$(mktemp -d /tmp/quorlin-e2e-XXXXXX)
SOCK=quorlin-e2e-$$
tmx() { tmux -L "$SOCK" "$@"; }
cleanup() { tmx kill-server 2> /dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

screen() { tmx capture-pane -p; }
fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  screen
  exit 1
}
# Waits up to $2 seconds (default 5) for the text to appear on the screen.
wait_for() {
  local limit=$(( ${2:-5} * 20 ))
  for ((i = 0; i < limit; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
# A left click on a cell: press, a pause the program polls through, release.
click() {
  tmx send-keys -l $'\e[<0;'"$1;$2M"
  sleep 0.15
  tmx send-keys -l $'\e[<0;'"$1;$2m"
}
row() { screen | sed -n "$1p"; }
flag() { tmx display-message -p "#{$1}"; }
# Runs a command line in the pane's shell, then reports how it ended.
run() { tmx send-keys -l "$* ; echo quorlin-exit=\$?" && tmx send-keys Enter; }
ended_with() {
  wait_for "quorlin-exit=$1" 5 || fail "expected exit code $1"
  tmx send-keys -l "clear" && tmx send-keys Enter
  sleep 0.2
}

cat > "$WORK/INPUT.PAS" << 'PAS'
program Demo; var i:integer; begin for i:=1 to 10 do begin writeln('riga ',i) end end.
PAS

tmx new-session -d -x 80 -y 25 -c "$WORK" "bash --norc --noprofile" || fail "tmux did not start"
tmx send-keys -l "PS1='$ '; stty -g > tty.before; clear" && tmx send-keys Enter
sleep 0.3

# --- interactive face ---------------------------------------------------
run "'$BIN'"
wait_for "Opzioni" || fail "the main window did not appear"
[ "$(flag alternate_on)" = 1 ] || fail "not in the alternate screen"
row 1 | grep -qF "Quorlin" || fail "title bar"
row 4 | grep -qE "File +.+Opzioni +.+Avvia +.+Exit +.+Info\." || fail "menu bar"

click 36 4   # "Avvia"
wait_for "100%" || fail "no run"
row 14 | grep -qF "100%" || fail "percentage on row 14"
row 15 | grep -qE "0% +█{60} +100%" || fail "the bar is not full"
row 20 | grep -qF "Visualizza file di output" || fail "view buttons"
[ -s "$WORK/OUTPUT.PAS" ] || fail "no output file"
before=$(screen)

click 50 20   # "Visualizza file di output"
wait_for "File visualizzato: $WORK/OUTPUT.PAS" || fail "the viewer's title line"
row 2 | grep -qx "PROGRAM *" || fail "first output line"
row 3 | grep -qx "  Demo; *" || fail "second output line"
screen | grep -qF "Writeln ( 'riga ', I )" || fail "formatted statement"
row 25 | grep -qE "^ [0-9]+ Linee,  [0-9]+ bytes free +Linea: 1 Col: \+0" || fail "status line"

tmx send-keys Escape
wait_for "Avanzamento in Corso" || fail "the page did not come back"
sleep 0.2
[ "$(screen)" = "$before" ] || fail "the page is not as it was before the view"

tmx send-keys -l $'\ex'   # Alt+X
ended_with 0
[ "$(flag alternate_on)" = 0 ] || fail "still in the alternate screen"
[ "$(flag cursor_flag)" = 1 ] || fail "the cursor is still hidden"
[ "$(flag mouse_any_flag)" = 0 ] || fail "mouse reports still on"
run "[ \"\$(stty -g)\" = \"\$(cat tty.before)\" ] && echo tty-restored"
wait_for "tty-restored" || fail "terminal modes not restored"

# --- batch face on the terminal -----------------------------------------
tmx send-keys -l "clear" && tmx send-keys Enter
run "'$BIN' -iNOPE.PAS"
wait_for "Elaborazione terminata" || fail "batch: no final message"
row 25 | grep -q "^Elaborazione terminata. Premi un tasto. . ." || fail "batch: final message not on row 25"
row 13 | grep -qF "Errore caricando il file di input contenente il listato" || fail "batch: error window text"
row 10 | grep -qF "Errore" || fail "batch: error window title"
tmx send-keys k
ended_with 1
[ -e "$WORK/OUTPUT2.PAS" ] && fail "batch: output written after an error"

tmx send-keys -l "clear" && tmx send-keys Enter
run "'$BIN' -iINPUT.PAS -oOUTPUT2.PAS"
wait_for "Elaborazione terminata" || fail "batch run: no final message"
row 14 | grep -qF "100%" || fail "batch run: no 100%"
row 25 | grep -q "^Elaborazione terminata" || fail "batch run: final message not on row 25"
tmx send-keys k
ended_with 0
cmp -s "$WORK/OUTPUT.PAS" "$WORK/OUTPUT2.PAS" || fail "batch and interactive runs differ"

# --- no mouse ------------------------------------------------------------
tmx send-keys -l "clear" && tmx send-keys Enter
run "TERM=dumb '$BIN'"
wait_for "Il programma non riconosce il tuo mouse." || fail "no mouse: no message"
screen | grep -qF "Errore critico:" || fail "no mouse: first line"
[ "$(flag alternate_on)" = 0 ] || fail "no mouse: a window was opened"
screen | grep -q "quorlin-exit=[0-9]" && fail "no mouse: did not wait for a key"
tmx send-keys k
ended_with 0
# No terminal at all: the message, no wait.
run "setsid '$BIN' < /dev/null > no_tty.txt 2>&1"
ended_with 0
grep -qF "Il programma non riconosce il tuo mouse." "$WORK/no_tty.txt" || fail "no terminal: no message"

echo "interface e2e: all checks passed"
