#!/usr/bin/env bash
# Rewrites the reference pictures of the picture test (tests/tst_pictures.cpp) from the pages as they
# look now: all of them, or only the pages named (such as "chat" or "login", in both languages), or
# only the rows named (such as "ru/chat").
#   tests/scripts/update_pictures.sh [--build DIR] [page | language/page ...]
# Builds the test program in the test build (build/test unless --build says otherwise) first. Look at
# each rewritten picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/test
if [[ "${1:-}" == "--build" ]]; then
  build=$2
  shift 2
fi
[[ -d "$build" ]] || cmake --preset test
cmake --build "$build" -j3 --target tst_pictures
rows=()
for page in "$@"; do
  if [[ "$page" == */* ]]; then
    rows+=("pictures:$page")
  else
    rows+=("pictures:uz/$page" "pictures:ru/$page")
  fi
done
export QT_QPA_PLATFORM=offscreen TZ=UTC QT_HASH_SEED=0 ZARN_UPDATE_PICTURES=1 ASAN_OPTIONS=detect_leaks=0
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "$build/tests/tst_pictures" "${rows[@]}"
git status --short tests/pictures
