#!/usr/bin/env bash
# Boots an image in QEMU and ends with the kernel's status.
#
#   run.sh IMAGE [QEMU OPTION...]
#
# From the environment: ROAD (uefi or loader), CMDLINE, INITRD, and TIME_LIMIT (in seconds; 0 for none).
set -euo pipefail

# Not every shell expands a tilde behind "NAME=".
image=${1/#"~/"/$HOME/}
shift

firmware=/usr/share/AAVMF
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

options=(-M virt,highmem=off -cpu cortex-a15 -m 512 -nic none -display none -monitor none -no-reboot)
# The firmware prints on the serial port, the demo kernel through semihosting.
options+=(-chardev stdio,id=console,mux=on -serial chardev:console -semihosting-config enable=on,chardev=console)
options+=(-kernel "$image")
[[ -z ${CMDLINE:-} ]] || options+=(-append "$CMDLINE")
[[ -z ${INITRD:-} ]] || options+=(-initrd "${INITRD/#"~/"/$HOME/}")

# EDK2 clears the screen as it starts, which would wipe what the build has said. The rest passes unbuffered.
drop_screen_clearing() {
  sed --unbuffered --regexp-extended '/\x1b\[/ { s/\x1b\[[0-9;=]*[A-Za-z]//g; q }'
  cat
}

case ${ROAD:-uefi} in
  uefi)
    cp "$firmware/AAVMF32_VARS.fd" "$scratch/variables.fd"
    options+=(-drive "if=pflash,format=raw,readonly=on,file=$firmware/AAVMF32_CODE.fd")
    options+=(-drive "if=pflash,format=raw,file=$scratch/variables.fd")
    options+=(-device ramfb -device virtio-rng-pci)
    filter=drop_screen_clearing
    ;;
  loader) filter=cat ;;
  *)
    echo "error: ROAD must be uefi or loader, not '$ROAD'" >&2
    exit 2
    ;;
esac

status=0
timeout --foreground "${TIME_LIMIT:-60}" qemu-system-arm "${options[@]}" "$@" | $filter || status=$?
((status != 124)) || echo "error: QEMU was stopped after ${TIME_LIMIT:-60} s; TIME_LIMIT=0 lets it run on" >&2
exit $status
