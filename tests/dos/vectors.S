# VECTORS.COM: `VECTORS FILE` writes the interrupt vector table, 1024 bytes from 0000:0000, into
# FILE, so that a test can see which vectors a program left changed. Exit code 0, or 1 when
# FILE cannot be written.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si          # the command line's text in the segment prefix
    movzbw 0x80, %cx
    addw %si, %cx            # its end
skip:
    cmpw %cx, %si
    jae bad
    cmpb $' ', (%si)
    jne named
    incw %si
    jmp skip
named:
    movw %si, %dx            # the name runs to the next blank or the end
name:
    cmpw %cx, %si
    jae named_end
    cmpb $' ', (%si)
    jbe named_end
    incw %si
    jmp name
named_end:
    movb $0, (%si)
    movw $0x3C00, %ax        # create, normal attributes
    xorw %cx, %cx
    int $0x21
    jc bad
    movw %ax, %bx
    pushw %ds
    xorw %dx, %dx
    movw %dx, %ds
    movw $1024, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    jc bad
    movb $0x3E, %ah
    int $0x21
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21
