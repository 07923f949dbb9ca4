// The build puts this in front of every file of the UEFI side. The compiler then knows that whatever is
// declared lies in this image, and addresses it relative to the program counter instead of through the GOT.
// It makes an exception for inline variables, so the UEFI side has none whose address is needed.
#pragma once

#pragma GCC visibility push(hidden)
