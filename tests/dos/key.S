# KEY.COM: puts one key into the BIOS keyboard buffer (INT 16h, AH=05h), so that the program run
# after it finds the key waiting. Without an argument the key is Enter (scan code 1Ch, character
# 0Dh); `KEY SSCC` gives the scan code and the character as four hex digits (KEY 011B is Esc).
# Exit code 0, or 1 for a bad argument or a full buffer.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si          # the command line's text in the segment prefix
    movzbw 0x80, %cx         # and its length
    xorw %bx, %bx            # the value read so far
    xorw %di, %di            # and its digits
next:
    jcxz parsed
    lodsb
    decw %cx
    cmpb $' ', %al
    je next
    cmpb $'0', %al
    jb bad
    cmpb $'9', %al
    jbe decimal
    orb $0x20, %al           # lower case
    cmpb $'a', %al
    jb bad
    cmpb $'f', %al
    ja bad
    subb $('a' - 10), %al
    jmp digit
decimal:
    subb $'0', %al
digit:
    shlw $4, %bx
    orb %al, %bl
    incw %di
    jmp next
parsed:
    movw $0x1C0D, %cx
    testw %di, %di
    jz stuff
    cmpw $4, %di
    jne bad
    movw %bx, %cx
stuff:
    movb $0x05, %ah
    int $0x16
    testb %al, %al           # 1: the buffer is full
    jnz bad
    movw $0x4C00, %ax
    int $0x21
bad:
    movw $0x4C01, %ax
    int $0x21
