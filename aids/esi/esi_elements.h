// What each ESI element does with its attributes: variables, texts, dates, lines
// of files, CSV and workbook cells, arithmetic, programs and writes to files or
// the clipboard. The compile runs call it between the split and placing the output.
#pragma once

#include "aids/esi/esi_cells.h"
#include "aids/esi/esi_engine.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class QMessageBox;

namespace orv {

class TEsiAids;
struct TEsiLines;
class TEsiMathParser;
class TRunProcess;
class TShellContext;
class TSpreadsheetLink;

class TEsiElements {
public:
    TEsiElements(TShellContext &mainForm, TEsiAids &aids);
    ~TEsiElements();
    TEsiElements(const TEsiElements &) = delete;
    TEsiElements &operator=(const TEsiElements &) = delete;

    TEsiElementResult ExecuteElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool clear,
                                     const QString &base, const QString &document);

    // The clock "esidate" reads.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // A waited program shows its box after this long.
    int RunningBoxDelayMs = 1000;

    // What a program's output keeps, in characters; the rest is read and dropped,
    // so a program that prints without end cannot fill the memory.
    static constexpr qsizetype OutputCap = 16 * 1024 * 1024;

    // A waited program is running; no other compile may start meanwhile.
    bool ProgramWaiting() const { return FWaiting; }
    // The box over the window while a waited program runs; null otherwise.
    QPointer<QMessageBox> RunningBox;

private:
    struct TCall;
    struct TCellLayout;
    void esiset(TCall &call);
    void esiget(TCall &call);
    void esititle(TCall &call);
    void esidate(TCall &call);
    void esifile(TCall &call);
    void esicells(TCall &call, bool workbook);
    void csvRange(TCall &call, const QString &fileName, const TEsiCellRange &range, const TCellLayout &layout);
    bool xlsRange(TCall &call, const QString &file, const TEsiCellRange &range, const TCellLayout &layout,
                  const QString &sheet);
    void esimath(TCall &call);
    void esiexe(TCall &call);
    void esiout(TCall &call);
    void writeToFile(TCall &call, const QString &text, bool append);

    // The date a project's files give, or false when value names no project.
    bool projectDate(const QString &value, QDateTime &when);
    // The lines first..last of a file: from its tab's text when open, else read
    // from the file without holding it whole; false, with the warning given,
    // when unreadable.
    // lineKind names a line in the message of one too long ("line", "row").
    bool fileLines(TCall &call, const QString &fileName, int first, int last, TEsiLines &lines,
                   const char *lineKind);
    // The element's "src" as a file that exists; else warned, rejected and false.
    bool sourceFile(TCall &call, QString &file);
    // The file is the document compiled or one the run is compiling further out.
    bool beingCompiled(TCall &call, const QString &fileName, bool wholeStack);
    // Runs the command with waiting, pumping events; false when the user cancelled.
    bool runWaiting(TRunProcess &process, const QString &command);

    TShellContext &MainForm;
    TEsiAids &Aids;
    std::unique_ptr<TSpreadsheetLink> EsiExcel;
    std::unique_ptr<TEsiMathParser> EsiMathParser;
    std::unique_ptr<TRunProcess> EsiProcess;
    bool FWaiting = false;
    // The running program's output passed OutputCap.
    bool FOutputCut = false;
};

} // namespace orv
