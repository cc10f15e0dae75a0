# DAC.COM: `DAC FILE` writes the VGA's 256 colour registers, 768 bytes of red, green and blue
# (6 bits each) read through ports 3C7h and 3C9h, into FILE, so that a test can see the palette
# a program left. Exit code 0, or 1 when FILE cannot be written.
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
    pushw %dx
    movw $0x3C7, %dx         # read from register 0 on
    xorb %al, %al
    outb %al, %dx
    movw $0x3C9, %dx
    movw $colours, %di
    movw $768, %cx
    cld
read:
    inb %dx, %al
    stosb
    loop read
    popw %dx
    movw $0x3C00, %ax        # create, normal attributes
    xorw %cx, %cx
    int $0x21
    jc bad
    movw %ax, %bx
    movw $colours, %dx
    movw $768, %cx
    movb $0x40, %ah
    int $0x21
    jc bad
    movb $0x3E, %ah
    int $0x21
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21

    .bss
colours:
    .space 768
