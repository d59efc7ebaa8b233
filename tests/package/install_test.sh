#!/usr/bin/env bash
# The package as a user meets it: installed with dpkg, its manual page read
# by man, "Salva Opzioni" chosen by a normal user in the installed
# interactive face, which leaves the installed files as dpkg put them, and
# purged. Root only, on a machine without the package: exit 77 otherwise.
set -euo pipefail
build=$1
[ "$(id -u)" = 0 ] || { echo "needs root to install the package"; exit 77; }
for tool in cpack dpkg tmux man runuser; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 77; }
done
if dpkg -s quorlin >/dev/null 2>&1; then echo "quorlin is installed here already: left alone"; exit 77; fi
getent passwd nobody >/dev/null || { echo "no user nobody"; exit 77; }

tmp=$(mktemp -d)
chmod 755 "$tmp"
sock="quorlin-install-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  dpkg --purge quorlin >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/quorlin_*.deb)
dpkg -i "${debs[0]}" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; exit 1; }

warnings=$(MANWIDTH=80 man quorlin 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man quorlin: $warnings"; exit 1; }

# A normal user's home, and the interactive face in an 80 x 25 pane.
home="$tmp/home"
mkdir "$home"
chown nobody "$home"
user=(runuser -u nobody -- env HOME="$home" XDG_CONFIG_HOME="$home/.config" TERM=xterm-256color)
tmux -L "$sock" start-server \; set-option -g remain-on-exit on \; \
  new-session -d -x 80 -y 25 -c "$home" "${user[*]} /usr/bin/quorlin; echo \$? > $tmp/status"
screen() { tmux -L "$sock" capture-pane -p; }
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "not shown: $1"; screen; exit 1
}
click() {
  tmux -L "$sock" send-keys -l $'\e[<0;'"$1;$2M"
  sleep 0.1
  tmux -L "$sock" send-keys -l $'\e[<0;'"$1;$2m"
  sleep 0.3
}
wait_for "INPUT.PAS"
click 20 4          # "Opzioni"
wait_for "Formato Parole Riservate"
# The indentation to 4 with the arrows, each step read back: a loaded
# machine may hold a click past the arrows' pace and step twice.
for _ in $(seq 12); do
  now=$(screen | sed -n 20p | sed 's/.*Spazi di rientro:[^0-9]*\([0-9]*\).*/\1/')
  [ "$now" = 4 ] && break
  if [ "${now:-0}" -lt 4 ]; then click 52 20; else click 45 20; fi
done
wait_for "  4 "
click 60 19         # "Salva Opzioni"
saved="$home/.config/quorlin/saved-options"
for _ in $(seq 100); do [ -s "$saved" ] && break; sleep 0.05; done
[ -s "$saved" ] || { echo "nothing saved in $saved"; screen; exit 1; }
click 50 4          # "Exit"
for _ in $(seq 100); do [ -s "$tmp/status" ] && break; sleep 0.05; done
[ "$(cat "$tmp/status" 2>/dev/null)" = 0 ] || { echo "the interactive face ended with $(cat "$tmp/status" 2>/dev/null)"; screen; exit 1; }

# The installed files are as dpkg put them.
changed=$(dpkg -V quorlin)
[ -z "$changed" ] || { echo "dpkg -V quorlin: $changed"; exit 1; }
[ "$(stat -c %U "$saved")" = nobody ] || { echo "the saved settings belong to $(stat -c %U "$saved")"; exit 1; }

# -d reads them back: four spaces.
printf 'program p; begin x:=1 end.' >"$home/in.pas"
chown nobody "$home/in.pas"
(cd "$home" && "${user[@]}" /usr/bin/quorlin -d -iin.pas -osaved.pas </dev/null >/dev/null)
(cd "$home" && "${user[@]}" /usr/bin/quorlin -s4 -iin.pas -ofour.pas </dev/null >/dev/null)
(cd "$home" && "${user[@]}" /usr/bin/quorlin -iin.pas -odefault.pas </dev/null >/dev/null)
cmp -s "$home/saved.pas" "$home/four.pas" || { echo "-d did not give -s4:"; cat -A "$home/saved.pas"; exit 1; }
! cmp -s "$home/saved.pas" "$home/default.pas" || { echo "-d gave the defaults"; exit 1; }

dpkg --purge quorlin >/dev/null
[ ! -e /usr/bin/quorlin ] || { echo "/usr/bin/quorlin is left after the purge"; exit 1; }
echo "installed, saved by nobody, verified and purged"
