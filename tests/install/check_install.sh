#!/usr/bin/env bash
# Installs the build into a scratch folder and makes the Debian package, then
# checks that both hold the program and its manual page where a Unix tool's
# belong, and that the package names its ncursesw dependency.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
[ -x "$scratch/root/usr/bin/korvane" ] || fail "no /usr/bin/korvane"
[ -f "$scratch/root/usr/share/man/man1/korvane.1" ] || fail "no korvane.1 in man1"
grep -q '^\.SH EXIT STATUS' "$scratch/root/usr/share/man/man1/korvane.1" || fail "manual page has no EXIT STATUS"

# With no terminal the installed program refuses as the kit does.
set +e
setsid "$scratch/root/usr/bin/korvane" </dev/null >"$scratch/out" 2>"$scratch/err"
code=$?
set -e
[ "$code" -eq 255 ] || fail "installed korvane without a terminal exited $code, not 255"
grep -q 'No usable terminal -- exiting!' "$scratch/err" || fail "no refusal message"

(cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$scratch"/pkg/*.deb)
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fail "package does not depend on libncursesw6"
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/korvane$' <<<"$contents" || fail "package has no /usr/bin/korvane"
grep -q '\./usr/share/man/man1/korvane\.1' <<<"$contents" || fail "package has no manual page"
echo "install and package: ok"
