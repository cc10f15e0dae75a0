# TICKS.COM FILE: writes the BIOS's tick count (0040:006C, about 18.2 a second since
# midnight), four bytes low first, into FILE (made anew), so that a batch file can time the
# program it runs between two of them. Exit code 0, or 1 without a file name or when the file
# cannot be made or written whole.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si          # the command line's text in the segment prefix
    movzbw 0x80, %cx
skip:
    jcxz bad
    cmpb $' ', (%si)
    jne name
    incw %si
    decw %cx
    jmp skip
name:
    movw %si, %dx            # the name runs to the first blank or the line's end
ends:
    jcxz named
    cmpb $' ', (%si)
    je named
    cmpb $0x0D, (%si)
    je named
    incw %si
    decw %cx
    jmp ends
named:
    movb $0, (%si)
    movb $0x3C, %ah          # create, attributes none
    xorw %cx, %cx
    int $0x21
    jc bad
    movw %ax, %bx            # the handle

    pushw %ds                # the count read whole: the timer's interrupt may not split it
    movw $0x40, %ax
    movw %ax, %ds
    cli
    movw 0x6C, %ax
    movw 0x6E, %dx
    sti
    popw %ds
    movw %ax, count
    movw %dx, count + 2

    movb $0x40, %ah          # write
    movw $4, %cx
    movw $count, %dx
    int $0x21
    jc bad
    cmpw $4, %ax
    jne bad
    movb $0x3E, %ah          # close
    int $0x21
    jc bad
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21

count:
    .long 0
