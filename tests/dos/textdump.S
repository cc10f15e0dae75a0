# TEXTDUMP.COM FILE: writes the visible text page, character and attribute of every cell row
# after row, into FILE (made anew), so that a test reads exactly what a program left on the
# screen. The page is the BIOS's: its segment by the video mode (B000h for mode 7, else B800h),
# its start (0040:004E), columns (0040:004A) and rows (0040:0084 plus one; 25 where the BIOS
# keeps no row count, as the CGA's and the MDA's do). Exit code 0, or 1 without a file name or
# when the file cannot be made or written whole.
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

    movw $0x40, %ax
    movw %ax, %es
    movb %es:0x84, %al       # the last row's number, or 0 where the BIOS keeps none
    testb %al, %al
    jnz rows
    movb $24, %al
rows:
    incb %al
    mulb %es:0x4A            # AX = rows x columns (the columns' high byte is 0 in text modes)
    shlw $1, %ax
    movw %ax, %cx            # bytes to write
    movw %es:0x4E, %dx       # the page's start
    movw $0xB800, %ax
    cmpb $7, %es:0x49
    jne colour
    movw $0xB000, %ax
colour:
    pushw %cx
    pushw %ds
    movw %ax, %ds
    movb $0x40, %ah          # write CX bytes from DS:DX
    int $0x21
    popw %ds
    popw %cx
    jc bad
    cmpw %cx, %ax
    jne bad
    movb $0x3E, %ah          # close
    int $0x21
    jc bad
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21
