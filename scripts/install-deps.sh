#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent: packages that are
# already present are not fetched again, and `apt-get update` runs only when something is missing.
#
#   scripts/install-deps.sh [--fuzz]    --fuzz adds clang and its sanitizer and libFuzzer runtimes
set -euo pipefail

packages=(
  cmake g++ pkg-config make
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libgif-dev libwebp-dev
  libfreetype-dev fonts-dejavu-core libexif-dev
  parallel poppler-utils
  imagemagick python3-pil
  qt6-base-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth
  dpkg-dev help2man desktop-file-utils appstream
  # the zoomable web page: libvips reads a macro mosaic's parts; node fetches the viewer and drives
  # chromium in the browser test
  libvips-dev nodejs chromium
)
for option in "$@"; do
  case $option in
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
# Some node builds bring npm with them; Debian's own node needs its npm package.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
