#!/usr/bin/env bash
# Installs the Debian packages that a job needs and this machine lacks.
#
#   setup.sh [image] [run] [test] [format] [debug]
set -euo pipefail

declare -A packages=(
  [image]="gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-dev libstdc++-arm-none-eabi-dev cmake ninja-build
           python3 xz-utils bzip2"
  [run]="qemu-system-arm qemu-efi-arm seabios"
  [test]="g++ libgtest-dev libgmock-dev libunicorn-dev device-tree-compiler u-boot-qemu sbsigntool efitools
          openssl swtpm"
  [format]="clang-format"
  [debug]="gdb-multiarch"
)

# Elsewhere than on Debian the tools are the user's to provide; the build says which one it misses.
command -v dpkg-query >/dev/null || exit 0

missing=()
for job in "$@"; do
  for package in ${packages[$job]}; do
    status=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" 2>/dev/null) || true
    [[ $status == installed* ]] || missing+=("$package")
  done
done
((${#missing[@]})) || exit 0

echo "Installing missing packages: ${missing[*]}"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o Dpkg::Use-Pty=0)
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "error: there is no sudo here. As root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  apt=(sudo "${apt[@]}")
fi
"${apt[@]}" update || echo "Some package lists could not be refreshed; trying with what there is." >&2
"${apt[@]}" install --yes --no-install-recommends "${missing[@]}" >/dev/null
