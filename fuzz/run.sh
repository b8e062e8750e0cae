#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time, starting from the
# fixtures. Fails on any crash, undefined behaviour, hang (10 s for one input), leak, or
# allocation of more than 64 MB at once (memory in proportion to a number read from the file);
# the failing input is kept in <build-dir>/artifacts/.
# Usage: fuzz/run.sh [build-dir] [seconds per target]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-fuzz}
seconds=${2:-30}

"$top/tools/install-deps.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DMARROWTUNE_FUZZ=ON -DMARROWTUNE_QT=OFF \
  -DMARROWTUNE_BENCH=OFF >/dev/null

# Each target with the fixture folder that seeds it.
# The registry reader starts from the library fixtures (text with tabs and CR LF); device path
# resolution from an empty corpus (its inputs are layouts and paths, not files), the tag cache
# too (its inputs are damage done to a cache it makes itself).
targets=(fuzz_mp3_tags:mp3 fuzz_wma_tags:wma fuzz_ogg_tags:ogg fuzz_database_file:library
  fuzz_registry:library fuzz_device_paths: fuzz_playlist_reader:playlists
  fuzz_mp3_tag_writer:mp3 fuzz_wma_tag_writer:wma fuzz_ogg_comment_writer:ogg
  fuzz_tag_cache: fuzz_playlist_export:playlists
  fuzz_flac_tags:flac fuzz_opus_tags:opus fuzz_flac_tag_writer:flac
  fuzz_opus_comment_writer:opus)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]%%:*}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  corpus="$scratch/$target"
  mkdir -p "$corpus"
  seed=${entry##*:}
  if [[ -n $seed ]]; then cp "$top/tests/fixtures/$seed"/* "$corpus/"; fi
  # Inputs that once failed (fuzz/regressions/TARGET/) are run first, each once.
  regressions="$top/fuzz/regressions/$target"
  if [[ -d $regressions ]]; then
    echo "Running $target on $regressions" >&2
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$build/$target" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 "$regressions"/*
  fi
  echo "Fuzzing $target for ${seconds}s" >&2
  # UndefinedBehaviorSanitizer only prints and goes on unless told to halt.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=65536 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus"
done
