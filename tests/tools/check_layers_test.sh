#!/usr/bin/env bash
# scripts/check-layers on a copy of the tree: clean as it is; then, one at a time, a forbidden
# include added to a file (or a source the build lists nowhere) must fail the check and be named
# as file:line.
set -uo pipefail
root="$1"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
tar -C "$root" --exclude=./build --exclude=./.git --exclude=node_modules --exclude=./docs -cf - . | tar -C "$copy" -xf -
check="$copy/scripts/check-layers"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out="$("$check" "$copy" 2>&1)" || fail "the unchanged tree breaches: $out"

# file | line added at its end | what the report must say after file:line
cases=(
  'game/Level.cpp|#include "content/GameScene.h"|game (game) may not include from content'
  'engine/render/Camera.cpp|#include "game/Util.h"|engine/render (engine runtime) may not include from game'
  'engine/core/World.cpp|#include "engine/backend/sdl/Window.h"|may not include from engine/backend/sdl'
  'content/Artwork.cpp|#include "engine/storage/sqlite/SqliteStore.h"|may not include from engine/storage/sqlite'
  'engine/core/World.cpp|#include <SDL2/SDL.h>|SDL is not for engine/core'
  'app/Runner.cpp|#include <SDL.h>|SDL is not for app'
  'content/Artwork.cpp|#include "SDL_ttf.h"|SDL is not for content'
  'engine/storage/MemoryStore.cpp|#include <sqlite3.h>|sqlite3.h is not for engine/storage'
  'game/Util.cpp|#include <emscripten/emscripten.h>|emscripten is not for game'
  'session/Session.cpp|#include <httplib.h>|httplib.h is not for session'
  'tests/engine/core_world_test.cpp|#include "game/Util.h"|tests/engine (tests) may not include from game'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  cp "$copy/$file" "$copy/$file.orig"
  echo "$line" >>"$copy/$file"
  number="$(wc -l <"$copy/$file")"
  out="$("$check" "$copy" 2>&1)"
  status=$?
  [ "$status" -eq 1 ] || fail "$file + $line: exit $status, expected 1"
  grep -qF "$file:$number: $line: " <<<"$out" || fail "$file + $line: not named at $file:$number in: $out"
  grep -qF "$expected" <<<"$out" || fail "$file + $line: no \"$expected\" in: $out"
  mv "$copy/$file.orig" "$copy/$file"
done

# A source file no list names would silently stay out of the build.
echo 'int unlisted() { return 0; }' >"$copy/game/Unlisted.cpp"
out="$("$check" "$copy" 2>&1)"
[ $? -eq 1 ] && grep -qF "game/Unlisted.cpp:1: in no source list of cmake/Sources.cmake" <<<"$out" ||
  fail "an unlisted source is not named: $out"
rm "$copy/game/Unlisted.cpp"

# A folder with no row is a breach too: the table must say what a new folder may include.
mkdir "$copy/newfolder" && echo '#include "game/Util.h"' >"$copy/newfolder/New.h"
out="$("$check" "$copy" 2>&1)"
[ $? -eq 1 ] && grep -qF "newfolder/New.h:1: folder newfolder has no row" <<<"$out" || fail "a folder with no row passes: $out"

[ "$failures" -eq 0 ] && echo "check-layers names every breach" || exit 1
