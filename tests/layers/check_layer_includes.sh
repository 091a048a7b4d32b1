#!/usr/bin/env bash
# Plants one fault in a scratch copy of src/ and checks that layer_includes
# reports it with its file, line and rule; the clean cases plant what is no
# fault (library names in comments, allowed includes) and check it passes.
# Usage: check_layer_includes.sh CASE LAYER_INCLUDES SRC
set -euo pipefail
case_name=$1
checker=$2
src=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$src" "$scratch/src"

fail() { echo "FAIL: $*" >&2; [ -f "$scratch/out" ] && cat "$scratch/out" >&2; exit 1; }

# plant FILE LINE: puts LINE into src/FILE just before its first #include,
# and sets $at to "src/FILE:N: ", where N is the planted line's number.
plant() {
  local file=$scratch/src/$1 text=$2 n
  [ -f "$file" ] || fail "no file src/$1 to plant in"
  n=$(grep -n -m1 '^#include' "$file" | cut -d: -f1)
  [ -n "$n" ] || fail "src/$1 has no #include"
  awk -v n="$n" -v text="$text" 'NR == n { print text } { print }' "$file" >"$file.new"
  mv "$file.new" "$file"
  at="src/$1:$n: "
  planted+=("$at")
}
planted=()

expect_fault() {
  ! "$checker" "$scratch/src" >"$scratch/out" 2>&1 || fail "the planted fault passed"
  grep -qF -- "$at$1" "$scratch/out" || fail "no line says: $at$1"
}

# Only the planted lines count, so that a fault elsewhere in src/ fails the
# check of src/ itself and not these cases too.
expect_pass() {
  local rc=0 spot
  "$checker" "$scratch/src" >"$scratch/out" 2>&1 || rc=$?
  [ "$rc" -le 1 ] || fail "the check ended with $rc"
  for spot in "${planted[@]}"; do
    ! grep -qF -- "$spot" "$scratch/out" || fail "what was planted at $spot is no fault, yet it was reported"
  done
}

case $case_name in
  view-includes-app-relatively)
    plant view/search.cpp '#include "../app/viewer.hpp"'
    expect_fault "view does not stand on app"
    expect_fault '"../app/viewer.hpp" is included by a relative path'
    ;;
  view-includes-app)
    plant view/search.cpp '#include "app/viewer.hpp"'
    expect_fault "view does not stand on app"
    ;;
  kit-includes-backend-relatively)
    plant kit/kit.cpp '#include "../term/tty_session.hpp"'
    expect_fault "kit does not stand on term"
    ;;
  log-includes-kit-relatively)
    plant log/line_buffer.cpp '#include "../kit/geometry.hpp"'
    expect_fault "log does not stand on kit"
    ;;
  log-includes-kit-folderless)
    plant log/line_buffer.cpp '#include "geometry.hpp"'
    expect_fault "\"geometry.hpp\" is kit's header named without its folder; log does not stand on kit"
    ;;
  app-includes-view-folderless)
    plant app/run.cpp '#include "search.hpp"'
    expect_fault "\"search.hpp\" is view's header named without its folder: include it as \"view/search.hpp\""
    ;;
  app-includes-view-relatively)
    plant app/run.cpp '#include "../view/search.hpp"'
    expect_fault '"../view/search.hpp" is included by a relative path'
    ;;
  codes-includes-backend)
    plant codes/key_decoder.cpp '#include "term/tty_session.hpp"'
    expect_fault "codes does not stand on term"
    ;;
  kit-names-a-curses-attribute)
    plant kit/text_output.cpp 'constexpr int kBold = A_BOLD;'
    expect_fault "kit is above the terminal backend and names A_BOLD, a name of the terminal library"
    ;;
  view-includes-curses)
    plant view/search.cpp '#include <ncursesw/curses.h>'
    expect_fault "view is above the terminal backend and includes <ncursesw/curses.h>"
    ;;
  log-includes-term-h)
    plant log/log_file.cpp '#include <term.h>'
    expect_fault "log is above the terminal backend and includes <term.h>"
    ;;
  app-calls-terminfo)
    plant app/run.cpp 'static const char* const kClear = tigetstr("clear");'
    expect_fault "app is above the terminal backend and names tigetstr"
    ;;
  codes-names-a-colour-pair)
    plant codes/colour_map.cpp 'static const int kPair = COLOR_PAIR(1);'
    expect_fault "codes is above the terminal backend and names COLOR_PAIR"
    ;;
  a-folder-that-is-no-layer)
    mkdir "$scratch/src/extra"
    at=""
    expect_fault "src/extra: a folder that is no layer"
    ;;
  clean-names-in-comments-and-messages)
    plant kit/text_output.cpp '/* not A_BOLD */ // nor setupterm'
    plant view/search.cpp 'static const char* const kNote = "no tparm, no A_REVERSE";'
    plant app/run.cpp "static const char kQuote = 'A'; static const char* const kRaw = R\"x(COLOR_PAIR)\")x\";"
    expect_pass
    ;;
  clean-allowed-includes)
    plant app/run.cpp '#include "kit/geometry.hpp"'
    plant term/looks.cpp '#include "codes/cp437.hpp"'
    plant main/main.cpp '#include "view/search.hpp"'
    expect_pass
    ;;
  *)
    fail "no case $case_name"
    ;;
esac
echo "layer includes, $case_name: ok"
