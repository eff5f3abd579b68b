// The system's current printer: one for the whole program, set up by the printer
// set-up dialog and used by every print run that names no other printer.
#pragma once

class QPrinter;

// The default destination at first, whatever the last set-up chose afterwards.
QPrinter &SystemPrinter();

// Whether the printer can print: a file output, or a printer the system knows.
bool PrinterAvailable(const QPrinter &printer);
