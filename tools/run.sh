#!/usr/bin/env bash
# Builds Marrowtune and starts the window program on its device root: the default one, or the
# one given with --root DIR (or MARROWTUNE_ROOT). Other arguments go to the program, among them
# --card DIR, the folder of your music as "\Storage Card".
# Before the first start of the default device without a card, a few demo songs are put into
# it; the program makes the rest of the device itself.
# Without a display the library tree is printed by marrowtune-cli instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MARROWTUNE_BUILD:-$top/build}

root=${MARROWTUNE_ROOT:-}
card=${MARROWTUNE_CARD:-}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --root) root=${args[i + 1]:-} ;;
    --root=*) root=${args[i]#--root=} ;;
    --card) card=${args[i + 1]:-} ;;
    --card=*) card=${args[i]#--card=} ;;
  esac
done

if [ -z "$root" ] && [ -z "$card" ]; then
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
    echo "Created a demo library in $demo" >&2
  fi
fi

# xdg-open opens the help page and the playlists of the players that are documents.
"$top/tools/install-deps.sh" xdg-utils
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target marrowtune-cli
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && cmake --build "$build" -j"$(nproc)" --target marrowtune; then
  exec "$build/marrowtune" "$@"
fi
echo "No display found: printing the library tree with marrowtune-cli instead." >&2
exec "$build/marrowtune-cli" tree "$@"
