// docview's first instructions on a real PC and the door's few routines that only assembler
// can write: the software interrupt from a register record, the thunks behind the run-time's
// interrupt routines, and the set-up of the segment limits.
//
// The compiled code is flat: its data, constants and stack share one segment (DS = ES = SS),
// its code has its own (CS), and pointers are 32-bit offsets into the data segment. The heap
// lies in the conventional memory DOS gives above the program, and the text pages, the BIOS
// data and the vectors lie at real-mode addresses: all of them are offsets from the data
// segment, beyond 64 KiB or, below it, wrapping around 4 GiB. A 386 in real mode faults on an
// offset beyond a segment's limit, so the start-up raises the limits of DS, ES, FS, GS and SS
// to 4 GiB (a moment in protected mode, the descriptors' limits kept once back in real mode),
// and raises them again after every software interrupt, since a BIOS or a driver that goes
// through protected mode itself can come back with 64 KiB limits.

#include "cpu/register_record.inc"

    .code16

    .section .text.start, "ax"
    .globl start
// DOS starts the program with DS = ES = the program segment prefix, CS = the load segment,
// SS = the data segment and SP = stackTop (the header's CS is 0, its SS codeParagraphs). Up
// to the processor check only 8086 instructions.
start:
    movw %cs, %ax
    addw $codeParagraphs, %ax
    movw %ax, %ds
    movw %ax, %cs:dataSegmentInCode
    movw %es, pspSegment
    call is386
    jc notA386
    smsw %ax
    testb $1, %al
    jnz virtual8086

    movw %ds, %ax
    cli
    movw %ax, %ss
    movl $stackTop, %esp
    sti
    cld
    // Give DOS back what lies beyond the stack: the heap asks for it again.
    movw pspSegment, %es
    movw $keptParagraphs, %bx
    movb $0x4A, %ah
    int $0x21
    movw %ds, %ax
    movw %ax, %es

    // The segments' linear addresses; the descriptor table's.
    movw %cs, codeSegment
    movw %ax, dataSegment
    movzwl %ax, %eax
    shll $4, %eax
    movl %eax, dataBase
    addl $gdt, %eax
    movl %eax, gdtr + 2
    calll raiseSegmentLimits

    // Clear the uninitialised data, which DOS leaves as it found it.
    movl $bssStart, %edi
    movl $bssEnd, %ecx
    subl %edi, %ecx
    xorb %al, %al
    addr32 rep stosb

    // The constructors of the globals, in the order the linker laid them.
    movw $initArrayStart, %si
1:  cmpw $initArrayEnd, %si
    jae 2f
    calll *(%si)
    addw $4, %si
    jmp 1b
2:
    calll dosMain
    // dosMain ends through DOS; should it come back, end all the same.
    movw $0x4C00, %ax
    int $0x21

// Carry set below a 386: the 8086 keeps FLAGS bits 12 to 15 set, the 286 in real mode keeps
// bits 12 to 14 clear.
is386:
    pushf
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    testw $0x7000, %ax
    jz 1f
    clc
    ret
1:  stc
    ret

notA386:
    movw $notA386Message, %dx
    jmp refuse
virtual8086:
    movw $virtual8086Message, %dx
refuse:
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21


// The data segment, where the interrupt thunks read it before they have set DS.
dataSegmentInCode:
    .word 0

    .section .rodata
notA386Message:
    .ascii "DOCVIEW needs an 80386 processor or a later one.\r\n$"
virtual8086Message:
    .ascii "DOCVIEW cannot run while a memory manager keeps the processor in virtual 8086 "
    .ascii "mode: start DOS without it (no EMM386 or the like).\r\n$"

    .text

// void raiseSegmentLimits(): DS, ES, FS, GS and SS keep their values, with 4 GiB limits.
// Every register and the interrupt flag stay as they were.
    .globl raiseSegmentLimits
raiseSegmentLimits:
    pushfw
    pushl %edx
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushw %ss
    popw %dx
    pushl %eax
    cli
    lgdtl gdtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    // The jump leaves no real-mode instruction decoded in the queue.
    jmp 1f
1:  movw $dataSelector, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %fs
    movw %ax, %gs
    movw %ax, %ss
    movl %cr0, %eax
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %dx, %ss
    popl %eax
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popl %edx
    popfw
    retl

// void dosInterrupt(uint8_t vector /* AL */, Registers& record /* EDX */), called from the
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
    movb %al, %cs:call + 1
    jmp load
load:
    // A routine of ours that the interrupt calls on another stack (DOS's, the BIOS's) runs
    // on ours below this point, which nothing uses until the interrupt comes back.
    pushl interruptedStack
    pushw %dx
    movl %esp, interruptedStack
    movw %dx, %si
    loadRegisterRecord
call:
    int $0
    storeRegisterRecord
    popw %dx
    popl interruptedStack
    pushw %ss
    popw %es
    calll raiseSegmentLimits
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
    retl

// The run-time's interrupt routines (rt::placeRoutine): a vector points at one of these
// thunks, which saves the registers in a record, calls the routine of its place in
// routineTable with it and puts the record's registers back before IRET.
routineThunk0:
    pushw $0
    jmp routineEntry
routineThunk1:
    pushw $4
    jmp routineEntry
routineThunk2:
    pushw $8
    jmp routineEntry
routineThunk3:
    pushw $12
    jmp routineEntry

// The interrupted stack: IRET's FLAGS, CS, IP, then the routine's table offset; then what
// routineEntry pushes. Offsets from BP once all is pushed:
    .set frameGs, 0
    .set frameFs, 2
    .set frameEs, 4
    .set frameDs, 6
    .set frameEdi, 8
    .set frameEsi, 12
    .set frameEbp, 16
    .set frameEbx, 24
    .set frameEdx, 28
    .set frameEcx, 32
    .set frameEax, 36
    .set frameRoutine, 40
    .set frameFlags, 46
routineEntry:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %sp, %bp
    movw %ss, %dx
    movw %cs:dataSegmentInCode, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %dx, %fs
    cmpw %ax, %dx
    je 1f
    // Come on another stack: to ours, below the interrupted call's.
    movl interruptedStack, %ecx
    movw %ax, %ss
    movl %ecx, %esp
    jmp 2f
1:  movzwl %sp, %esp
2:  calll raiseSegmentLimits
    pushw %dx
    pushw %bp
    // The record, on our stack.
    subw $20, %sp
    movw %sp, %si
    movw %fs:frameEax(%bp), %ax
    movw %ax, 0(%si)
    movw %fs:frameEbx(%bp), %ax
    movw %ax, 2(%si)
    movw %fs:frameEcx(%bp), %ax
    movw %ax, 4(%si)
    movw %fs:frameEdx(%bp), %ax
    movw %ax, 6(%si)
    movw %fs:frameEsi(%bp), %ax
    movw %ax, 8(%si)
    movw %fs:frameEdi(%bp), %ax
    movw %ax, 10(%si)
    movw %fs:frameEbp(%bp), %ax
    movw %ax, 12(%si)
    movw %fs:frameDs(%bp), %ax
    movw %ax, 14(%si)
    movw %fs:frameEs(%bp), %ax
    movw %ax, 16(%si)
    movw %fs:frameFlags(%bp), %ax
    movw %ax, 18(%si)
    movw %fs:frameRoutine(%bp), %bx
    movzwl %si, %eax
    cld
    calll *routineTable(%bx)
    // The answer back into the interrupted stack's frame.
    movw %sp, %si
    movw 20(%si), %bp
    movw 22(%si), %dx
    movw %dx, %fs
    movw 0(%si), %ax
    movw %ax, %fs:frameEax(%bp)
    movw 2(%si), %ax
    movw %ax, %fs:frameEbx(%bp)
    movw 4(%si), %ax
    movw %ax, %fs:frameEcx(%bp)
    movw 6(%si), %ax
    movw %ax, %fs:frameEdx(%bp)
    movw 8(%si), %ax
    movw %ax, %fs:frameEsi(%bp)
    movw 10(%si), %ax
    movw %ax, %fs:frameEdi(%bp)
    movw 12(%si), %ax
    movw %ax, %fs:frameEbp(%bp)
    movw 14(%si), %ax
    movw %ax, %fs:frameDs(%bp)
    movw 16(%si), %ax
    movw %ax, %fs:frameEs(%bp)
    movw 18(%si), %ax
    movw %ax, %fs:frameFlags(%bp)
    // Back to the interrupted stack.
    cli
    movw %dx, %ss
    movzwl %bp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    addw $2, %sp
    iret

    .section .rodata
    .globl routineThunkOffsets
routineThunkOffsets:
    .word routineThunk0, routineThunk1, routineThunk2, routineThunk3
    .balign 8
// The null descriptor, then data: base 0, limit 4 GiB (4 KiB granules), writable, 16-bit
// (B clear: a stack segment with it pushes through SP, as the BIOS and DOS expect).
gdt:
    .quad 0
    .word 0xFFFF, 0x0000
    .byte 0x00, 0x92, 0x8F, 0x00
    .set dataSelector, 8

    .data
    .balign 4
gdtr:
    .word 15
    .long 0
    .balign 4
    .globl dataBase
dataBase:
    .long 0
interruptedStack:
    .long 0
    .globl codeSegment
codeSegment:
    .word 0
    .globl dataSegment
dataSegment:
    .word 0
    .globl pspSegment
pspSegment:
    .word 0

    // The program's stack holds no code.
    .section .note.GNU-stack, "", @progbits
