#!/usr/bin/env bash
# Checks the two ways Korvane is installed: `cmake --install` into a scratch
# folder, and the Debian packages dpkg-buildpackage makes from a copy of the
# source tree (as the README makes them), with lintian on the packages made.
# SPDX-License-Identifier: MIT
#
#   check_install.sh BUILD          the install (program, manual page, notes)
#   check_install.sh BUILD package  the binary package: contents, modes,
#                                   dependencies, version, build flags
#   check_install.sh BUILD lintian  lintian --pedantic -I -E finds nothing in
#                                   the source and the binary package
# The package checks exit 77 (skipped) when dpkg-buildpackage or debhelper is
# not installed; the lintian check also when lintian is not.
set -euo pipefail
build=$1
check=${2:-install}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

# The source tree's files as a clone of it holds them: the files git knows and
# those it does not ignore, or, outside a git clone, everything but the build
# folders and the fuzzers' scratch corpora.
copy_sources() {
  local into=$1
  mkdir -p "$into"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z -co --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -C "$into" --no-same-permissions -xf -
  else
    (cd "$source_dir" && tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' \
      --exclude=./fuzz/corpus-work -cf - .) | tar -C "$into" --no-same-permissions -xf -
  fi
}

# The source and binary packages, made as a user whose umask is 0002 (a
# Debian 13 login's) makes them: from an upstream tarball of the sources
# without debian/, by dpkg-buildpackage without the tests (they are this
# suite). Sets deb, changes and version.
make_packages() {
  command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage is not installed"
  [ -x /usr/bin/dh ] || skip "debhelper is not installed"
  local upstream
  upstream=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
  upstream=${upstream%-*}
  (
    umask 0002
    copy_sources "$scratch/korvane-$upstream"
    tar -C "$scratch" --exclude="korvane-$upstream/debian" -czf "$scratch/korvane_$upstream.orig.tar.gz" \
      "korvane-$upstream"
    cd "$scratch/korvane-$upstream"
    DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc >"$scratch/dpkg-buildpackage.log" 2>&1
  ) || { tail -n 30 "$scratch/dpkg-buildpackage.log" >&2; fail "dpkg-buildpackage failed"; }
  changes=$(ls "$scratch"/korvane_*.changes)
  deb=$(ls "$scratch"/korvane_*.deb)
  version=$(dpkg-deb -f "$deb" Version)
}

if [ "$check" = lintian ]; then
  command -v lintian >/dev/null || skip "lintian is not installed"
  make_packages
  # Every tag counts, informational, pedantic and experimental ones too; the
  # few that do not apply to Korvane are overridden in debian/, each with its
  # reason (and listed in the README).
  # One tag is left, and said in the README: Standards-Version is 4.6.2,
  # Debian 12's newest, which Debian 13's lintian calls out of date (a newer
  # one would make Debian 12's lintian warn instead).
  # --fail-on none: a non-zero status is then lintian failing to run.
  lintian --pedantic -I -E --fail-on none --tag-display-limit 0 "$changes" >"$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian" >&2; fail "lintian did not run through"; }
  tags=$(grep -E '^[EWIPXO]: ' "$scratch/lintian" || true)
  tags=$(grep -vE '^I: korvane source: out-of-date-standards-version 4\.6\.2 ' <<<"$tags" || true)
  if [ -n "$tags" ]; then
    cat "$scratch/lintian" >&2
    fail "lintian --pedantic -I -E has tags for $(basename "$changes")"
  fi
  grep -q '\.dsc' "$changes" || fail "no source package in $(basename "$changes")"
  echo "lintian: ok"
  exit 0
fi

if [ "$check" = install ]; then
  DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
  [ -x "$scratch/root/usr/bin/korvane" ] || fail "no /usr/bin/korvane"
  page=$scratch/root/usr/share/man/man1/korvane.1.gz
  [ -f "$page" ] || fail "no korvane.1.gz in man1"
  gzip -t "$page" || fail "korvane.1.gz is not gzip data"
  zcat "$page" | cmp -s - "$source_dir/man/korvane.1" || fail "installed manual page differs from man/korvane.1"
  cmp -s "$scratch/root/usr/share/doc/korvane/copyright" "$source_dir/packaging/copyright" ||
    fail "no copyright file, or not packaging/copyright"
  [[ $(zcat "$scratch/root/usr/share/doc/korvane/changelog.gz") == "korvane ("* ]] ||
    fail "no changelog.gz in Debian changelog form"
  # The notes the Debian package carries say the same as those installed here.
  cmp -s "$source_dir/packaging/copyright" "$source_dir/debian/copyright" ||
    fail "debian/copyright differs from packaging/copyright"
  grep -q '^License: Expat$' "$source_dir/packaging/copyright" || fail "packaging/copyright names no Expat licence"

  # With no terminal the installed program refuses as the kit does.
  set +e
  setsid "$scratch/root/usr/bin/korvane" </dev/null >"$scratch/out" 2>"$scratch/err"
  code=$?
  set -e
  [ "$code" -eq 255 ] || fail "installed korvane without a terminal exited $code, not 255"
  grep -q 'No usable terminal -- exiting!' "$scratch/err" || fail "no refusal message"
  echo "install: ok"
  exit 0
fi

[ "$check" = package ] || fail "unknown check '$check'"
make_packages

# Only root-owned directories of mode 0755 and files of 0644 or 0755 (the
# program), whatever the builder's umask.
contents=$(dpkg-deb -c "$deb")
bad=$(awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
           ($1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")' <<<"$contents")
[ -z "$bad" ] || fail "package entries with a mode or owner a Debian package does not have:"$'\n'"$bad"
[ "$(grep -c '^-rwx' <<<"$contents")" -eq 1 ] && grep -q '^-rwxr-xr-x .* \./usr/bin/korvane$' <<<"$contents" ||
  fail "the program is not the package's one executable file"
for path in usr/bin/korvane usr/share/man/man1/korvane.1.gz usr/share/doc/korvane/copyright \
  usr/share/doc/korvane/changelog.gz usr/share/doc/korvane/changelog.Debian.gz; do
  grep -q "\./$path\$" <<<"$contents" || fail "package has no /$path"
done
dpkg-deb -x "$deb" "$scratch/unpacked"
doc=$scratch/unpacked/usr/share/doc/korvane
zcat "$scratch/unpacked/usr/share/man/man1/korvane.1.gz" | cmp -s - "$source_dir/man/korvane.1" ||
  fail "the package's manual page differs from man/korvane.1"
zcat "$doc/changelog.gz" | cmp -s - "$source_dir/packaging/changelog" || fail "changelog.gz is not packaging/changelog"
zcat "$doc/changelog.Debian.gz" | cmp -s - "$source_dir/debian/changelog" ||
  fail "changelog.Debian.gz is not debian/changelog"
cmp -s "$doc/copyright" "$source_dir/debian/copyright" || fail "the package's copyright is not debian/copyright"

# The version is the Debian revision with the release it was built for, and
# the file is named by it.
. /etc/os-release
source_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
if [ "${ID:-}" = debian ] && [ -n "${VERSION_ID:-}" ]; then
  [ "$version" = "$source_version~deb${VERSION_ID}u1" ] ||
    fail "package version $version, not $source_version~deb${VERSION_ID}u1 on Debian $VERSION_ID"
fi
[ "$(basename "$deb")" = "korvane_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package file $(basename "$deb") is not named by its version $version"

# Built with Debian's hardening flags: bound at load time (bindnow), read-only
# relocations, position-independent, the fortified C library calls.
# (Each tool's output is taken whole first: grep -q leaving a pipe early
# would end the tool by SIGPIPE, which pipefail reports as a failure.)
program=$scratch/unpacked/usr/bin/korvane
dynamic=$(readelf -d "$program")
headers=$(readelf -hlW "$program")
symbols=$(objdump -T "$program")
grep -q 'FLAGS_1.*NOW' <<<"$dynamic" || fail "the program is not linked with -z now (bindnow)"
grep -q GNU_RELRO <<<"$headers" || fail "the program has no read-only relocations (relro)"
grep -q 'DYN (Position-Independent' <<<"$headers" || fail "the program is not position-independent"
grep -qE '__[a-z0-9_]+_chk$' <<<"$symbols" || fail "the program calls no fortified function (_FORTIFY_SOURCE)"

# What the packaged program needs, as dpkg-shlibdeps computes it from the
# program itself, is what the package declares.
mkdir -p "$scratch/shlibs/debian"
: >"$scratch/shlibs/debian/control"
mkdir -p "$scratch/shlibs/debian/korvane/usr/bin"
cp "$program" "$scratch/shlibs/debian/korvane/usr/bin/"
computed=$(cd "$scratch/shlibs" && dpkg-shlibdeps -O -e debian/korvane/usr/bin/korvane 2>/dev/null)
computed=${computed#shlibs:Depends=}
declared=$(dpkg-deb -f "$deb" Depends)
[ "$declared" = "$computed" ] || fail "package declares Depends: '$declared'; dpkg-shlibdeps computes '$computed'"
grep -q 'libtinfo6' <<<"$declared" || fail "package does not depend on libtinfo6"

# The newest GLIBC_ symbol version the program asks for is within the libc6
# the package requires, or the package installs where the program cannot start.
needed=$(grep -o 'GLIBC_[0-9.]*' <<<"$symbols" | sed 's/GLIBC_//' | sort -uV | tail -n 1)
libc=$(sed -n 's/.*\blibc6 (>= \([0-9][0-9.]*\)).*/\1/p' <<<"$declared")
[ -n "$libc" ] || fail "package declares no libc6 version: '$declared'"
dpkg --compare-versions "$libc" ge "$needed" ||
  fail "package requires libc6 >= $libc, but the program uses GLIBC_$needed"

# The terminfo entries of well-known terminals that ncurses-term lacks: kitty's
# own xterm-kitty, and foot's on Debian 12.
[ "$(dpkg-deb -f "$deb" Recommends)" = ncurses-term ] || fail "package does not recommend ncurses-term"
[ "$(dpkg-deb -f "$deb" Suggests)" = "foot-terminfo, kitty-terminfo" ] ||
  fail "package does not suggest foot-terminfo and kitty-terminfo"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^@\<]+\ \<[^@\>]+@([a-z0-9-]+\.)+[a-z]+\>$ ]] || fail "maintainer '$maintainer' is not a name and an address"
[[ $maintainer != *@localhost* ]] || fail "maintainer address is on localhost"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "package has no long description"
echo "package: ok"
