#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it.
# Without an argument the data folder is ~/Quorvel (created when missing);
# a folder given as the argument is opened only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target quorvel
if [ $# -gt 0 ]; then
  exec "$BUILD_DIR/app/quorvel" "$@"
fi
mkdir -p "$HOME/Quorvel"
cd "$HOME/Quorvel"
exec "$OLDPWD/$BUILD_DIR/app/quorvel"
