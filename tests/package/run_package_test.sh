#!/usr/bin/env bash
# The Debian package of a build, unpacked into a scratch root (dpkg -x) and run from there: the
# programs start, find their own files in the package, and make a mosaic with nothing from the
# source tree; the desktop entry, the AppStream metadata and the manual page are in it and valid.
#
#   tests/package/run_package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/package/tessarik_*.deb)
dpkg-deb --field "$deb" Depends | grep -q libjpeg || fail "the package names no runtime libraries: $(dpkg-deb --field "$deb" Depends)"
dpkg -x "$deb" "$work/root"
usr="$work/root/usr"

# Run from a folder outside the source tree, with no environment pointing back into it.
cd "$work"
run() { env -i HOME="$work/home" PATH=/usr/bin:/bin "$@"; }
version=$(run "$usr/bin/tessarik-cli" --version) || fail "tessarik-cli --version"
[[ $version == "tessarik-cli (Tessarik Pro) "* ]] || fail "unexpected version line: $version"
run "$usr/bin/tessarik-cli" install --home "$work/home" >/dev/null || fail "install"
run "$usr/bin/tessarik-cli" demo --home "$work/home" --out "$work/demo.jpg" >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log" >&2; fail "demo"; }
[[ $(head -c 3 "$work/demo.jpg" | od -An -tx1 | tr -d ' \n') == ffd8ff ]] || fail "demo wrote no JPEG"
# The program reads its own files from the package's share folder, not from the source tree: a
# language file that only the unpacked package has is listed.
cp "$usr/share/tessarik/Languages/English.lan" "$usr/share/tessarik/Languages/Packaged.lan"
run "$usr/bin/tessarik-cli" lists --home "$work/home" | grep -q Packaged || fail "the package's languages are not used"

[[ -x $usr/bin/tessarik ]] || fail "no desktop program in the package"
desktop-file-validate "$usr/share/applications/tessarik.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/io.github.tessarik.TessarikPro.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
grep -q 'application/x-tessarik-project' "$usr/share/mime/packages/tessarik.xml" || fail "project file type"
for size in 48x48 128x128 256x256 scalable; do
  ls "$usr/share/icons/hicolor/$size/apps/"tessarik.* >/dev/null 2>&1 || fail "no $size icon"
done
zcat -f "$usr"/share/man/man1/tessarik-cli.1* | grep -q "tessarik-cli" || fail "no manual page"
# The zoomable web page: the viewer copied into every page, and the parts reader module, the one
# file that links libvips (the programs start without it and load it for a page made from parts).
[[ -f $usr/share/tessarik/viewer/openseadragon.min.js && -d $usr/share/tessarik/viewer/images ]] ||
  fail "no web page viewer in the package"
[[ -f $usr/lib/tessarik/libtessarik-webpyramid.so ]] || fail "no web page pyramid module in the package"
dpkg-deb --field "$deb" Depends | grep -q libvips || fail "the package does not depend on libvips"
for program in tessarik-cli tessarik; do
  ! ldd "$usr/bin/$program" | grep -q libvips || fail "$program links libvips at start-up"
done
run "$usr/bin/tessarik-cli" mosaic --home "$work/home" --tiles-from-source --seed 1 --quiet --web "$work/page" \
  >"$work/web.log" 2>&1 || { cat "$work/web.log" >&2; fail "the installed program exports no web page"; }
[[ -f $work/page/index.html && -f $work/page/mosaic.dzi && -f $work/page/openseadragon/openseadragon.min.js ]] ||
  fail "the installed program's web page is incomplete: $(ls "$work/page")"
completion="$usr/share/bash-completion/completions/tessarik-cli"
bash -n "$completion" || fail "the bash completion does not parse"
grep -q -- "--cells" "$completion" || fail "the bash completion lacks the named options"
echo "package test passed: $(basename "$deb")"
