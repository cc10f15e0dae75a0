# KNOWN.COM: a screen the oracle's tests know cell for cell (known_screen.h draws the same),
# in the text mode the batch file left (mode 3, 80x25), the cursor hidden:
#   rows 0 to 3    the 256 characters, character c at row c / 64, column c mod 64, in 07h
#   rows 5 to 20   the 256 attributes, attribute a in row 5 + a / 16: at column 2 (a mod 16)
#                  the shade B1h, at the column after it the character a itself (so the blanks
#                  and the full block take every attribute too)
#   row 22         "Known screen" in 4Fh
#   elsewhere      spaces in 07h
# Bit 7 of an attribute is first the bright background (blinking off); after a key it blinks
# (blinking on); after a second key the program ends with exit code 0, the screen as it is.
    .code16
    .text
    .globl _start
_start:
    movw $0xB800, %ax
    movw %ax, %es
    cld
    xorw %di, %di
    movw $0x0720, %ax
    movw $2000, %cx
    rep stosw

    xorw %di, %di            # the characters, 64 to a row
    xorw %ax, %ax
    movb $0x07, %ah
characters:
    movw %ax, %bx
    andw $63, %bx
    jnz same_row
    movw %ax, %di            # row c / 64: offset (c / 64) x 160
    andw $0xC0, %di
    shrw $6, %di
    imulw $160, %di, %di
same_row:
    stosw
    incb %al
    jnz characters

    xorw %dx, %dx            # the attributes, 16 to a row
attributes:
    movw %dx, %di
    shrw $4, %di
    addw $5, %di
    imulw $160, %di, %di     # row 5 + a / 16
    movw %dx, %bx
    andw $15, %bx
    shlw $2, %bx             # column 2 (a mod 16), 2 bytes a cell
    addw %bx, %di
    movb %dl, %ah
    movb $0xB1, %al
    stosw
    movb %dl, %al
    stosw
    incw %dx
    cmpw $256, %dx
    jne attributes

    movw $22 * 160, %di
    movw $title, %si
    movb $0x4F, %ah
text:
    lodsb
    testb %al, %al
    jz written
    stosw
    jmp text
written:
    movb $0x01, %ah          # the cursor hidden
    movw $0x2000, %cx
    int $0x10

    movw $0x1003, %ax        # bit 7: bright background
    xorb %bl, %bl
    int $0x10
    xorb %ah, %ah
    int $0x16
    movw $0x1003, %ax        # bit 7: blinking
    movb $1, %bl
    int $0x10
    xorb %ah, %ah
    int $0x16
    movw $0x4C00, %ax
    int $0x21

title:
    .asciz "Known screen"
