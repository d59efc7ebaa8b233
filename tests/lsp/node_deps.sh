#!/bin/bash
# Installs the pinned protocol library for the node client into DIR with
# npm ci, from this folder's package.json and package-lock.json; again only
# when the lock file changed. Usage: node_deps.sh DIR
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$1
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then exit 0; fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund --loglevel=error
