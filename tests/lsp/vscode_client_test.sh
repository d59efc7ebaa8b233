#!/bin/bash
# VS Code's protocol library, driven by node, against quorlin --lsp; the
# library is installed by npm ci from the lock file beside this script.
# Usage: vscode_client_test.sh QUORLIN NODE_DIR. Exit 77 without node.
set -u
quorlin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v node > /dev/null || { echo "node is missing (Debian packages nodejs and npm)"; exit 77; }
"$here/node_deps.sh" "$2" || { echo "npm ci failed"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-vscode.XXXXXX")
trap 'rm -rf "$work"' EXIT
HOME="$work" XDG_CONFIG_HOME="$work" NODE_PATH="$2/node_modules" timeout 60 node "$here/vscode_client.js" "$quorlin" "$work"
