// The picture program's first instructions and its door to the BIOS and DOS, in 16-bit code.
// The compiled display code assumes one segment for code, data and stack, as a flat model
// does, so the start-up points DS, ES and SS at the program's own segment (CS) and keeps the
// stack where DOS put it: DOS sets SS:SP to the stack area's top, which from CS is the
// offset `stackTop`.

#include "cpu/register_record.inc"

    .code16
    .section .text.start, "ax"
    .globl start
start:
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cli
    movw %ax, %ss
    movl $stackTop, %esp
    sti
    cld
    calll _ZN7picshow11showPictureEv
    // The display code ends through DOS; should it come back, end all the same.
    movw $0x4C00, %ax
    int $0x21

// void dosInterrupt(uint8_t vector /* AL */, Registers& record /* DX */), called from the
// compiled code: 32-bit return address, arguments in registers, EBX, ESI, EDI and EBP kept.
// The record's words: AX BX CX DX SI DI BP DS ES FLAGS.
    .globl dosInterrupt
dosInterrupt:
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    // INT takes its vector from the instruction itself; the jump flushes the prefetch queue
    // so that the new byte is the one executed.
    movb %al, call + 1
    jmp load
load:
    pushw %dx
    movw %dx, %si
    loadRegisterRecord
call:
    int $0
    storeRegisterRecord
    popw %dx
    pushw %ss
    popw %es
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
    retl

    // The program's stack holds no code.
    .section .note.GNU-stack, "", @progbits
