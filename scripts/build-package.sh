#!/usr/bin/env bash
# Builds the Debian package zeltu_VERSION_ARCH.deb from a release build: the
# tools, their manual pages, the copyright file and the changelog. Files are
# stripped, sorted and dated from SOURCE_DATE_EPOCH (by default the time of
# the last commit), so that two builds of one commit are byte-identical.
#   build-package.sh BUILD-DIR OUT-DIR     (prints the package's path)
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(zeltu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(sed -n '1s/^zeltu (\([^)]*\)).*/\1/p' packaging/changelog)
if [ "$version" != "$logged" ]; then
  echo "packaging/changelog is at $logged, the build at $version" >&2
  exit 1
fi
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr --strip >/dev/null
# dpkg-shlibdeps reads a debian/control of the source it serves.
mkdir -p "$stage/shlibs/debian"
printf 'Source: zeltu\n\nPackage: zeltu\nArchitecture: any\n' >"$stage/shlibs/debian/control"
depends=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "$stage"/root/usr/bin/* 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
installed_size=$(du -sk --apparent-size "$stage/root" | cut -f1)

mkdir -p "$stage/root/DEBIAN"
cat >"$stage/root/DEBIAN/control" <<CONTROL
Package: zeltu
Version: $version
Architecture: $arch
Maintainer: the zeltu authors <zeltu-authors@example.org>
Installed-Size: $installed_size
Depends: $depends
Section: text
Priority: optional
Description: reformat DOS texts in code page 866 line by line
 Four small tools for Russian prose kept in DOS text files (code page 866,
 CR LF line ends), or in Unix texts with --unix: zeltu5 breaks paragraph
 lines at spaces, zeltu4 indents the first line of every paragraph, zeltu2
 shortens runs of empty lines, and zeltu1 sets paragraphs apart with empty
 lines.
CONTROL
(cd "$stage/root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/root/DEBIAN/md5sums"
find "$stage/root" -type d -exec chmod 0755 {} +
find "$stage/root" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/root/usr/bin/*
find "$stage/root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out"
package="$out/zeltu_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage/root" "$package" >/dev/null
echo "$package"
