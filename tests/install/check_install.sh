#!/usr/bin/env bash
# Installs the build into a scratch folder and makes the Debian package, then
# checks that both hold the program, its compressed manual page and the
# package's notes where a Debian tool's belong, and that the package declares
# the dependencies its program has: those dpkg-shlibdeps computes from it, a C
# library at least as new as the newest symbol version the program uses, and
# ncurses-term recommended.
#
#   check_install.sh BUILD          the install and the package
#   check_install.sh BUILD lintian  the package passes lintian (exit 77 when
#                                   lintian is not installed)
set -euo pipefail
build=$1
check=${2:-package}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

make_package() {
  (cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >/dev/null)
  deb=$(ls "$scratch"/pkg/*.deb)
}

if [ "$check" = lintian ]; then
  command -v lintian >/dev/null || { echo "lintian is not installed" >&2; exit 77; }
  make_package
  # Errors and warnings fail; informational notes do not.
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
  echo "lintian: ok"
  exit 0
fi

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
[ -x "$scratch/root/usr/bin/korvane" ] || fail "no /usr/bin/korvane"
page=$scratch/root/usr/share/man/man1/korvane.1.gz
[ -f "$page" ] || fail "no korvane.1.gz in man1"
gzip -t "$page" || fail "korvane.1.gz is not gzip data"
zcat "$page" | grep -q '^\.SH EXIT STATUS' || fail "manual page has no EXIT STATUS"
zcat "$page" | cmp -s - "$(dirname "$0")/../../man/korvane.1" || fail "installed manual page differs from man/korvane.1"
[ -f "$scratch/root/usr/share/doc/korvane/copyright" ] || fail "no copyright file"
zcat "$scratch/root/usr/share/doc/korvane/changelog.gz" | head -n 1 | grep -q '^korvane (' ||
  fail "no changelog.gz in Debian changelog form"

# With no terminal the installed program refuses as the kit does.
set +e
setsid "$scratch/root/usr/bin/korvane" </dev/null >"$scratch/out" 2>"$scratch/err"
code=$?
set -e
[ "$code" -eq 255 ] || fail "installed korvane without a terminal exited $code, not 255"
grep -q 'No usable terminal -- exiting!' "$scratch/err" || fail "no refusal message"

make_package
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/korvane usr/share/man/man1/korvane.1.gz usr/share/doc/korvane/copyright \
  usr/share/doc/korvane/changelog.gz; do
  grep -q "\./$path\$" <<<"$contents" || fail "package has no /$path"
done

# What the packaged program needs, as dpkg-shlibdeps computes it from the
# program itself, is what the package declares.
mkdir -p "$scratch/shlibs/debian"
: >"$scratch/shlibs/debian/control"
dpkg-deb -x "$deb" "$scratch/shlibs/debian/korvane"
computed=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O -e debian/korvane/usr/bin/korvane 2>/dev/null)
computed=${computed#shlibs:Depends=}
declared=$(dpkg-deb -f "$deb" Depends)
[ "$declared" = "$computed" ] || fail "package declares Depends: '$declared'; dpkg-shlibdeps computes '$computed'"
grep -q 'libtinfo6' <<<"$declared" || fail "package does not depend on libtinfo6"

# The newest GLIBC_ symbol version the program asks for is within the libc6
# the package requires, or the package installs where the program cannot start.
needed=$(objdump -T "$scratch/shlibs/debian/korvane/usr/bin/korvane" | grep -o 'GLIBC_[0-9.]*' |
  sed 's/GLIBC_//' | sort -uV | tail -n 1)
libc=$(grep -o 'libc6 (>= [0-9.]*)' <<<"$declared" | grep -o '[0-9][0-9.]*') ||
  fail "package declares no libc6 version: '$declared'"
dpkg --compare-versions "$libc" ge "$needed" ||
  fail "package requires libc6 >= $libc, but the program uses GLIBC_$needed"

[ "$(dpkg-deb -f "$deb" Recommends)" = ncurses-term ] || fail "package does not recommend ncurses-term"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^@\<]+\ \<[^@\>]+@([a-z0-9-]+\.)+[a-z]+\>$ ]] || fail "maintainer '$maintainer' is not a name and an address"
[[ $maintainer != *@localhost* ]] || fail "maintainer address is on localhost"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "package has no long description"
echo "install and package: ok"
