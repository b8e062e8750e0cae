#!/usr/bin/env bash
# Builds Marrowtune and runs it on its default device root (or --root DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target marrowtune-cli
exec "$build/marrowtune-cli" info "$@"
