#pragma once
// The printer's bytes are the printer device's (machine/printer.h); this name stays for the
// tests that still include it.
#include "machine/printer.h"
