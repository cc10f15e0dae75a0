/* The display code as it stands in the load image: from 07A0h on, the start-up first, then
   everything else, all in one block of bytes. */
OUTPUT_FORMAT(binary)
ENTRY(start)
SECTIONS
{
    . = 0x07A0;
    .code : {
        *(.text.start)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        *(.bss .bss.* COMMON)
        /* Code that fits the shipped program's room fills it, so that the stack and the
           data stay where the shipped program has them. */
        . = MAX(., 0x0D6E - 0x07A0);
    }
    codeEnd = .;
    /* The stack area begins at the next 16-byte boundary and holds 512 bytes. */
    stackTop = ALIGN(codeEnd, 16) + 512;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}
