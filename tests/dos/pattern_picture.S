# PATTERN.EXE: a picture program of the harness's own, to check the harness without picshow's
# display code. It is laid out as picshow's executables are (a 512-byte header without
# relocations, the entry at the load image's start, the header words and the palette at their
# offsets, the stack after the display code and the picture data behind the stack, at SS:SP)
# and shows its depth-8 picture as picshow does: mode 13h, the palette into the DAC at six bits,
# the run-length lines, a key, mode 3, exit code 0.
#
# The picture: 16 columns of 20 pixels, bands of 12 lines, palette index
# (line / 12 * 16 + column) mod 256, so that every index shows. The lines take the code's every
# form: runs, bytes that stand for themselves, a run of none, and a run that reaches past the
# line's end, whose excess is dropped.
    .code16
    .text
    .globl _start
_start:

# ---- the executable's header, at the file's start ------------------------------------------
    .set headerBytes, 512
    .set fileBytes, fileEnd - _start
    .ascii "MZ"
    .word fileBytes % 512                # bytes in the last page
    .word (fileBytes + 511) / 512        # pages
    .word 0                              # relocations
    .word headerBytes / 16               # header paragraphs
    .word 0, 0xFFFF                      # memory wanted beyond the image: none, all
    .word (stack - image) / 16           # SS
    .word 0x0200                         # SP: the data starts here
    .word 0                              # checksum
    .word 0, 0                           # IP, CS: the image's first byte
    .word 0x1C, 0                        # relocation table, overlay
    .org headerBytes

# ---- the load image -------------------------------------------------------------------------
image:
    jmp display                          # a near jump to 07A0h
    .org image + 0x0009
    .word codeEnd - image + 512          # the data's offset as the files hold it, not rounded
    .word 320, 200                       # width, height
    .word 320                            # bytes per line
    .word 8                              # colour depth
    .word 2                              # run-length coded

    .org image + 0x0036
palette:                                 # 256 distinct colours, multiples of 4
    .set i, 0
    .rept 256
    .byte (i & 63) * 4, (i >> 6) * 84, ((i * 5) & 63) * 4
    .set i, i + 1
    .endr

    .org image + 0x07A0
display:
    pushw %cs
    popw %ds
    movw $0x0013, %ax
    int $0x10

    movw $0x3C8, %dx                     # the DAC from entry 0, each component div 4
    xorb %al, %al
    outb %al, %dx
    incw %dx
    movw $(palette - image), %si
    movw $768, %cx
1:  lodsb
    shrb $2, %al
    outb %al, %dx
    loop 1b

    movw $0xA000, %ax
    movw %ax, %es
    xorw %di, %di
    movw $(data - image), %si
    cld
    movw $200, %bp
line:
    movw $320, %bx                       # left in the line
piece:
    lodsb
    cmpb $0xC0, %al
    jb single
    andb $0x3F, %al
    movzbw %al, %cx
    lodsb
    cmpw %bx, %cx                        # a run stops at the line's end
    jbe 2f
    movw %bx, %cx
2:  subw %cx, %bx
    rep stosb
    jmp filled
single:
    stosb
    decw %bx
filled:
    testw %bx, %bx
    jnz piece
    decw %bp
    jnz line

    xorb %ah, %ah                        # a key
    int $0x16
    movw $0x0003, %ax
    int $0x10
    movw $0x4C00, %ax
    int $0x21
codeEnd:

    .balign 16
stack:
    .fill 512, 1, 0

# ---- the picture data -----------------------------------------------------------------------
data:
    .set y, 0
    .rept 200
    .if (y % 4) == 2
    .byte 0xC0, 0x77                     # a run of none
    .endif
    .set x, 0
    .rept 16
    .set v, ((y / 12) * 16 + x) & 0xFF
    .if ((y % 4) == 1) && (x == 0) && (v < 0xC0)
    .fill 20, 1, v                       # bytes that stand for themselves
    .elseif ((y % 4) == 3) && (x == 15)
    .byte 0xFF, v                        # 63 pixels where 20 are left: 43 dropped
    .else
    .byte 0xC0 + 20, v
    .endif
    .set x, x + 1
    .endr
    .set y, y + 1
    .endr
fileEnd:
