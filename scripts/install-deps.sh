#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian 12; does nothing when
# everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
  libsqlite3-dev libgtest-dev libzip-dev libcsv-dev
  unicode-data bzip2 python3
  fonts-arphic-ukai fonts-arphic-uming fonts-noto-cjk qt6-translations-l10n
  xvfb xauth x11-apps x11-utils imagemagick xdotool openbox
  desktop-file-utils librsvg2-bin help2man lintian
  clang libclang-rt-dev llvm clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${lock[@]}" update -q
"${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
