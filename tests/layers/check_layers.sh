#!/usr/bin/env bash
# Builds the small layers of fixture/ with the program's layer rules
# (cmake/korvane_layer.cmake) and checks what the build says of each:
#   sound           low and high (high on low), their link checks included, build
#   curses-call     a layer calling curses without linking it fails to link
#   upward-include  a layer including a header of a layer it does not link
#                   fails to compile
#   private-include a layer including a private header of the layer it links
#                   fails to compile, while that layer's own source sees it
#   compiled-once   the link checks are made of the objects the static
#                   layers were made of: building them compiles nothing more
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$1
compiler=$2
generator=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$scratch/log" ] && tail -20 "$scratch/log" >&2; exit 1; }

cmake -G "$generator" -S "$here/fixture" -B "$scratch/build" -DCMAKE_CXX_COMPILER="$compiler" \
  -DKORVANE_LAYER_CMAKE="$here/../../cmake/korvane_layer.cmake" >"$scratch/log" 2>&1 ||
  fail "the fixture does not configure"

build() { cmake --build "$scratch/build" --target "$@" >"$scratch/log" 2>&1; }

case $case_name in
  sound)
    build low_link_check high_link_check || fail "sound layers do not build"
    ;;
  curses-call)
    build low_link_check || fail "the layer below does not build"
    build calls_curses || fail "the layer calling curses does not even compile as a static library"
    ! build calls_curses_link_check || fail "a layer calling curses without linking it built"
    grep -q 'undefined.*beep' "$scratch/log" || fail "the failure does not name the curses call"
    ;;
  upward-include)
    build low || fail "the layer below does not build"
    ! build reaches_up || fail "a layer including a header above it built"
    grep -q 'high/high\.hpp' "$scratch/log" || fail "the failure does not name the header"
    ;;
  private-include)
    build low || fail "the layer with a private header does not build"
    ! build reaches_private || fail "a layer including another layer's private header built"
    grep -q 'low/low_impl\.hpp' "$scratch/log" || fail "the failure does not name the header"
    ;;
  compiled-once)
    build low high || fail "the static layers do not build"
    build low_link_check high_link_check || fail "the link checks do not build"
    ! grep -q 'Building CXX object' "$scratch/log" || fail "the link checks compiled the layers again"
    grep -q 'Linking CXX shared library' "$scratch/log" || fail "the link checks were not linked"
    ;;
  *)
    fail "no case $case_name"
    ;;
esac
echo "layers, $case_name: ok"
