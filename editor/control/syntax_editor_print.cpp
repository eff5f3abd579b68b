// Printing: the text or the selection's rows through the line renderer's print
// target, measured and drawn at the printer's resolution, with the screen's
// state restored on every way out of the run.
#include "editor/control/line_renderer.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/system_printer.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/scope_exit.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {

const char *const SNoPrinter =
    "No printer is installed. Choose \"Print to File (PDF)\" in Printer setup to print to a file.";
const char *const SPrintNotStarted = "The print job could not be started.";

} // namespace

QPrinter &SystemPrinter()
{
    // Made on first use: the application object must exist by then.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool PrinterAvailable(const QPrinter &printer)
{
    // Without any printer Qt falls back to a PDF output that has no file yet.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

void TCustomSyntaxEditor::Print()
{
    PrintRun(SystemPrinter(), false);
}

void TCustomSyntaxEditor::Print(QPrinter &printer)
{
    PrintRun(printer, false);
}

void TCustomSyntaxEditor::PrintSelection()
{
    PrintRun(SystemPrinter(), true);
}

void TCustomSyntaxEditor::PrintSelection(QPrinter &printer)
{
    PrintRun(printer, true);
}

void TCustomSyntaxEditor::PrintRun(QPrinter &printer, bool selectionOnly)
{
    if (!PrinterAvailable(printer))
        throw ESyntaxEditor(QString::fromLatin1(SNoPrinter));
    if (FPrinting)
        return;

    FPrinting = true;
    FSettings->Printing = 1;
    const orv::TScopeExit restore([this] {
        FSettings->Printing = 0;
        FPrinting = false;
        RecalcMetrics();
        TDisplayMetrics::CreateFonts(*FSettings);
        MarkAllRows(rfRepaint | rfRescan);
        FCore->ChangeFlags |= cfDisplay;
        Changed();
        Redraw();
    });

    printer.setDocName(TitleFileName());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ESyntaxEditor(QString::fromLatin1(SPrintNotStarted));
    // A failure inside the run ends the job before the screen comes back.
    orv::TScopeExit endJob([&] {
        printer.abort();
        painter.end();
    });

    const int pageWidth = printer.width();
    const int pageHeight = printer.height();
    RecalcMetrics(&printer, pageWidth, pageHeight);
    TDisplayMetrics::CreateFonts(*FSettings, &printer);

    TRenderTarget target;
    target.Area = QRect(0, 0, pageWidth, pageHeight);
    target.Canvas = &painter;
    target.DC = &printer;
    target.Printing = 1;
    if (selectionOnly) {
        const auto [start, end] = FCore->SelRange();
        const int startRow = FCore->LineFromChar(start);
        const int endRow = FCore->LineFromChar(end);
        const TTextStore &store = FCore->Store();
        const bool atRowStart = endRow >= store.RowCount() || store.RowStartOffset(endRow) == end;
        target.SelectionOnly = 1;
        target.FirstLine = startRow + 1;
        target.LastLine = endRow + (atRowStart ? 0 : 1);
    }
    RenderLines(*this, target);

    endJob.Dismiss();
    if (!painter.end())
        throw ESyntaxEditor(QString::fromLatin1(SPrintNotStarted));
}
