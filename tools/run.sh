#!/usr/bin/env bash
# Builds Marrowtune and starts the window program on its device root: the default one, or the
# one given with --root DIR (or MARROWTUNE_ROOT). Other arguments go to the program.
# A default device root that does not exist yet is created with a small demo library.
# Without a display the library tree is printed by marrowtune-cli instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MARROWTUNE_BUILD:-$top/build}

root=${MARROWTUNE_ROOT:-}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --root) root=${args[i + 1]:-} ;;
    --root=*) root=${args[i]#--root=} ;;
  esac
done

if [ -z "$root" ]; then
  root=${XDG_DATA_HOME:-$HOME/.local/share}/marrowtune/device
  if [ ! -e "$root" ]; then
    demo="$root/My Documents/Demo"
    mkdir -p "$demo"
    # A few real songs of each format, from the test fixtures.
    for f in mp3/lame_id3v23.mp3 mp3/mutagen_id3v24_utf8.mp3 mp3/id3v22.mp3 \
             wma/ffmpeg_tags.wma wma/mutagen_track_dword.wma ogg/oggenc_tags.ogg \
             flac/ffmpeg_tags.flac opus/ffmpeg_tags.opus; do
      cp "$top/tests/fixtures/$f" "$demo/"
    done
    # The help page where the Help command looks for it by default.
    help="$root/Program Files/Marrowtune/Help"
    mkdir -p "$help"
    cp "$top/docs/Marrowtune.htm" "$help/marrowtune.htm"
    echo "Created a demo library in $demo" >&2
  fi
fi

"$top/tools/install-deps.sh"
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target marrowtune-cli
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && cmake --build "$build" -j"$(nproc)" --target marrowtune; then
  exec "$build/marrowtune" "$@"
fi
echo "No display found: printing the library tree with marrowtune-cli instead." >&2
exec "$build/marrowtune-cli" tree "$@"
