#!/usr/bin/env bash
# Boots an image in QEMU and ends with the kernel's status.
#
#   run.sh IMAGE [QEMU OPTION...]
set -euo pipefail

image=$1
shift

# The demo kernel prints and exits through semihosting.
timeout --foreground "${TIME_LIMIT:-60}" qemu-system-arm -M virt,highmem=off -cpu cortex-a15 -m 512 -nic none \
  -display none -monitor none -serial stdio -semihosting -kernel "$image" "$@" 2>&1
