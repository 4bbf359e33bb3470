#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need.
# Idempotent: quiet and quick when nothing is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

debian_packages=(
  # build (git: the build stamp names the checkout's commit)
  build-essential cmake ninja-build pkg-config ccache juce-modules-source git
  # framework's system libraries (Debian strips JUCE's bundled copies)
  libflac-dev libogg-dev libvorbis-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev
  # framework's Linux GUI and audio
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev
  libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libglu1-mesa-dev mesa-common-dev
  # FFT
  libfftw3-dev
  # the build joins the font packages' subsets into one file per face
  python3-fonttools python3-brotli
  # tests, fuzzing and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev python3
  xvfb xauth xdotool x11-apps x11-utils imagemagick fonts-dejavu-core
  # the standalone's tests: a JACK server of their own (dummy driver), a window
  # manager, and real input through the display server (XTest)
  jackd2 openbox libxtst-dev
  # real hosts: Ardour (its VST3 scanner and headless sessions), Qtractor (its CLAP scanner)
  ardour qtractor
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Typefaces embedded in the editor, from the npm registry (npm ships with nodejs;
# Debian's separate npm package conflicts with some nodejs builds).
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
fonts_dir="$root/third_party/fonts"
if [ ! -d "$fonts_dir/node_modules/@fontsource/science-gothic" ] || \
   [ ! -d "$fonts_dir/node_modules/@fontsource/michroma" ]; then
  mkdir -p "$fonts_dir"
  (cd "$fonts_dir" && npm install --silent --no-audit --no-fund --no-save \
      @fontsource/science-gothic @fontsource/michroma >/dev/null)
fi
