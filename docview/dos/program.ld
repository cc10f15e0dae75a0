/* DOCVIEW.EXE as the linker writes it: the DOS header, then the load image in two segments,
   each up to 64 KiB. The code's segment (CS) comes first; the data's (DS = ES = SS) follows
   at the next paragraph, its constants and initialised data, then the uninitialised data and
   the stack, which takes the rest of the segment. The compiled code reaches its globals with
   16-bit offsets and the BIOS and DOS push through a 16-bit SP, so both stay within the data
   segment's 64 KiB; a document file's 32 KiB buffer stands on the stack. */
OUTPUT_FORMAT(binary)
ENTRY(start)

headerBytes = 0x20;
stackTop = 0xFFF0;
/* The least stack the program runs in: a document file with its buffer, and the calls. */
stackBytesAtLeast = 0xA000;

SECTIONS
{
    /* The header's fields in order. No relocations: the start-up takes its segments from CS.
       The header stands apart in the address space; only its file position matters. */
    .header 0x100000 : AT(0) {
        SHORT(0x5A4D)                              /* "MZ" */
        SHORT(fileBytes % 512)                     /* bytes in the last page */
        SHORT((fileBytes + 511) / 512)             /* pages of 512 bytes */
        SHORT(0)                                   /* relocations */
        SHORT(headerBytes / 16)                    /* header paragraphs */
        SHORT(extraParagraphs)                     /* at least this much beyond the image */
        SHORT(0xFFFF)                              /* at most: all there is */
        SHORT(codeParagraphs)                      /* SS, from the load segment */
        SHORT(stackTop)                            /* SP */
        SHORT(0)                                   /* checksum, unused */
        SHORT(start)                               /* IP */
        SHORT(0)                                   /* CS, from the load segment */
        SHORT(0x1C)                                /* where relocations would be */
        SHORT(0)                                   /* overlay */
        LONG(0)
    }
    .text 0 : AT(headerBytes) {
        KEEP(*(.text.start))
        *(.text .text.*)
        . = ALIGN(16);
    }
    codeBytes = SIZEOF(.text);
    codeParagraphs = codeBytes / 16;
    .data 0 : AT(headerBytes + codeBytes) {
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(4);
        initArrayStart = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        initArrayEnd = .;
    }
    dataBytes = SIZEOF(.data);
    .bss (NOLOAD) : {
        bssStart = .;
        *(.bss .bss.* COMMON)
        bssEnd = .;
    }
    fileBytes = headerBytes + codeBytes + dataBytes;
    extraParagraphs = (stackTop - dataBytes + 15) / 16;
    /* What the program keeps of DOS's memory: the program segment prefix, the code, the data
       segment up to the stack's top. */
    keptParagraphs = 0x10 + codeParagraphs + stackTop / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) }
}
ASSERT(stackTop - bssEnd >= stackBytesAtLeast, "the data leave the stack too little room");
ASSERT(codeBytes <= 0x10000, "the code must fit one segment");
ASSERT(fileBytes <= 65536, "DOCVIEW.EXE must hold at most 64 KiB");
