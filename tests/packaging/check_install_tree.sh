#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout: every file a desktop and
# the launcher look for, as built, and nothing else; the icons are PNGs of their sizes and the
# man page and changelog are compressed without a name or a time stamp.
# Usage: check_install_tree.sh CMAKE BUILD STAGE APP_ID "SIZES" BINDIR LIBEXECDIR DATADIR MANDIR
#                              DOCDIR
set -uo pipefail
cmake=$1 build=$2 stage=$3 app_id=$4 sizes=$5 bindir=$6 libexecdir=$7 datadir=$8 mandir=$9
docdir=${10}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
unset DESTDIR
if ! out=$("$cmake" --install "$build" --prefix "$prefix" 2>&1); then
  echo "$out"
  echo "install_tree: cmake --install failed"
  exit 1
fi

failures=0
fail() {
  echo "install_tree: $*"
  failures=$((failures + 1))
}
expected=()
expect_file() {
  expected+=("$1")
  [ -f "$prefix/$1" ] && [ -s "$prefix/$1" ] || fail "$1 is missing or empty"
}
expect_program() {
  expect_file "$1"
  [ ! -f "$prefix/$1" ] || [ -x "$prefix/$1" ] || fail "$1 is not executable"
}

# The program, as built.
program=$libexecdir/emberlab/emberlab
expect_program "$program"
cmp -s "$stage/bin/emberlab" "$prefix/$program" || fail "$program differs from the built program"
expect_program "$bindir/emberlab"

# Its data: the staged trees, file for file.
for tree in Immagini Data; do
  [ -n "$(find "$stage/$tree" -type f)" ] || fail "the staged $tree holds no file (not built?)"
  while IFS= read -r f; do
    expect_file "$datadir/emberlab/$tree/$f"
    cmp -s "$stage/$tree/$f" "$prefix/$datadir/emberlab/$tree/$f" ||
      fail "$datadir/emberlab/$tree/$f differs from the staged file"
  done < <(cd "$stage/$tree" && find . -type f | sed 's|^\./||')
done

expect_file "$datadir/applications/$app_id.desktop"
expect_file "$datadir/metainfo/$app_id.metainfo.xml"
expect_file "$docdir/copyright"

# Icons: the PNG signature, then the IHDR chunk's width and height (big-endian).
IFS=';' read -ra size_list <<<"$sizes"
for size in "${size_list[@]}"; do
  icon=$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png
  expect_file "$icon"
  [ -f "$prefix/$icon" ] || continue
  read -ra head <<<"$(od -An -tu1 -w24 -N24 "$prefix/$icon")"
  if [ "${head[*]:0:8}" != "137 80 78 71 13 10 26 10" ] || [ "${head[*]:12:4}" != "73 72 68 82" ]; then
    fail "$icon is not a PNG"
    continue
  fi
  width=$(((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19]))
  height=$(((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23]))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "$icon is ${width}x${height}, not ${size}x${size}"
done

# The man page and the changelog: gzip data without the original name (flag bit 3) and with a
# zero time stamp, so that every build makes the same bytes.
for gz in "$mandir/man6/emberlab.6.gz" "$docdir/changelog.gz"; do
  expect_file "$gz"
  [ -f "$prefix/$gz" ] || continue
  if ! gzip -t "$prefix/$gz" 2>/dev/null; then
    fail "$gz is not gzip data"
    continue
  fi
  read -ra head <<<"$(od -An -tu1 -N8 "$prefix/$gz")"
  (((head[3] & 8) == 0)) || fail "$gz stores a file name"
  [ "${head[*]:4:4}" = "0 0 0 0" ] || fail "$gz stores a time stamp"
done

# Nothing more: a stray file would ship in the package. (A lookup, not printf into grep -q:
# under pipefail the printf that grep stops reading from fails the pipe now and then.)
declare -A wanted
for f in "${expected[@]}"; do wanted[$f]=1; done
while IFS= read -r f; do
  [ -n "${wanted[$f]:-}" ] || fail "unexpected file $f"
done < <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)

if [ "$failures" -gt 0 ]; then
  echo "install_tree: $failures failure(s)"
  exit 1
fi
echo "install_tree: ${#expected[@]} files installed as laid out"
