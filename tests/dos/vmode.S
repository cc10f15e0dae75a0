# VMODE.COM: ends with the BIOS's current video mode (INT 10h, AH=0Fh) as its exit code, for a
# batch file to read through ERRORLEVEL.
    .code16
    .text
    .globl _start
_start:
    movb $0x0F, %ah
    int $0x10
    movb $0x4C, %ah          # AL, the mode, is the exit code
    int $0x21
