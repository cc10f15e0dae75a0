# SHOWPAGE.COM FILE: shows a text page that TEXTDUMP.COM (or the virtual PC's side of the cell
# oracle) wrote, 4000 bytes of character and attribute for 80x25, in the text mode the batch
# file left (mode 3): bit 7 as the bright background, the cursor hidden, until a key. So that
# the oracle's reading of screenshots is tried on a screen of docview's before DOSBox runs
# docview itself. Exit code 0, or 1 without a file name or when the file cannot be read whole.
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
    movw $0x3D00, %ax        # open for reading
    int $0x21
    jc bad
    movw %ax, %bx

    pushw %ds
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movb $0x3F, %ah          # read 4000 bytes into B800:0000
    movw $4000, %cx
    int $0x21
    popw %ds
    jc bad
    cmpw $4000, %ax
    jne bad
    movb $0x3E, %ah
    int $0x21

    movb $0x01, %ah          # the cursor hidden
    movw $0x2000, %cx
    int $0x10
    movw $0x1003, %ax        # bit 7: bright background
    xorb %bl, %bl
    int $0x10
    xorb %ah, %ah
    int $0x16
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21
