# TEXTDUMP.COM: writes the text page on show to a file, for the tests to read what DOSBox shows:
# 80x25 cells of character and attribute, 4000 bytes from the page's start (BIOS data 0040:004E)
# in colour text memory, B800h, or in monochrome text memory, B000h, in BIOS mode 7.
#   TEXTDUMP FILE  writes the page into FILE now; exit code 0, or 1 when FILE cannot be written.
#   TEXTDUMP /K    stays resident: whenever the key FFFFh (KEY FFFF) is next in the BIOS keyboard
#                  buffer as a program asks INT 16h for a key, the key is taken out and the page
#                  is written to SNAP1.TXT, then SNAP2.TXT and so on up to SNAP9.TXT, so that a
#                  run with its keys queued records the screen at the points the keys mark.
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
    cmpb $'/', (%si)
    je resident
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
    call dump
    jc bad
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21

# dump: the page into the file named at DS:DX (DS = this program's segment); carry on failure.
dump:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %ds
    movw $0x3C00, %ax        # create, normal attributes
    xorw %cx, %cx
    int $0x21
    jc dump_end
    movw %ax, %bx
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x4E, %dx           # the page's start
    movw $0xB800, %ax
    cmpb $7, 0x49            # the BIOS's mode: 7 is the monochrome one
    jne colour
    movw $0xB000, %ax
colour:
    movw %ax, %ds
    movw $4000, %cx
    movb $0x40, %ah
    int $0x21
    pushf
    movb $0x3E, %ah          # closed whatever the write did
    int $0x21
    popf
dump_end:
    popw %ds
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    ret

# The resident part: INT 16h, reads (00h, 10h) and looks (01h, 11h) first take out each FFFFh
# at the buffer's head and write a snapshot for it.
snap_hook:
    cmpb $0x00, %ah
    je snap_check
    cmpb $0x10, %ah
    je snap_check
    cmpb $0x01, %ah
    je snap_check
    cmpb $0x11, %ah
    je snap_check
    ljmp *%cs:old16
snap_check:
    pushw %bx
    pushw %dx
    pushw %ds
snap_again:
    movw $0x40, %bx
    movw %bx, %ds
    cli
    movw 0x1A, %bx           # the buffer's head and tail
    cmpw 0x1C, %bx
    je snap_done
    cmpw $0xFFFF, (%bx)
    jne snap_done
    addw $2, %bx
    cmpw 0x82, %bx           # the buffer's end: back to its start
    jb snap_head
    movw 0x80, %bx
snap_head:
    movw %bx, 0x1A
    sti
    pushw %cs
    popw %ds
    movw $snap_name, %dx
    call dump
    cmpb $'9', snap_digit
    jae snap_again
    incb snap_digit
    jmp snap_again
snap_done:
    sti
    popw %ds
    popw %dx
    popw %bx
    ljmp *%cs:old16

old16:
    .word 0, 0
snap_name:
    .ascii "SNAP"
snap_digit:
    .asciz "1.TXT"
resident_end:

resident:
    movw $0x3516, %ax
    int $0x21
    movw %bx, old16
    movw %es, old16 + 2
    movw $0x2516, %ax
    movw $snap_hook, %dx
    int $0x21
    movw $((resident_end - _start + 0x100 + 15) / 16), %dx
    movw $0x3100, %ax
    int $0x21
