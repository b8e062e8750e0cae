#!/usr/bin/env bash
# Builds Marrowtune and runs every test. Usage: tools/test.sh [build-dir] [extra cmake options ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
# The other programs that judge the tests' output: ogginfo (vorbis-tools), totem-pl-parser
# through python3-gi, desktop-file-validate, mutagen, TagLib (python3-taglib), ffprobe (ffmpeg),
# `flac --test` (flac) and opusinfo (opus-tools).
"$top/tools/install-deps.sh" vorbis-tools gir1.2-totemplparser-1.0 python3-gi desktop-file-utils \
  python3-mutagen python3-taglib ffmpeg flac opus-tools
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$build" -DMARROWTUNE_WERROR=$werror "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
