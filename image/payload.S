@ The compressed kernel and its decoded length. scripts/make_image.py supplies both.

        .section .payload, "a", %progbits
        .balign 4

        .global payload_begin, kernel_payload, decompressed_size_word, payload_end
payload_begin:
kernel_payload:
        .incbin "kernel_payload.xz"
decompressed_size_word:
        .word   KERNEL_SIZE
payload_end:
