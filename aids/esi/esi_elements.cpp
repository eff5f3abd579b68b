// What each ESI element does with its attributes.
#include "aids/esi/esi_elements.h"

#include "aids/esi/esi_aids.h"
#include "aids/esi/esi_date_format.h"
#include "aids/esi/esi_file_lines.h"
#include "aids/esi/esi_math.h"
#include "editor/control/syntax_editor.h"
#include "platform/file_replacement.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/message_dlg.h"
#include "platform/process_runner.h"
#include "platform/spreadsheet_link.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_strings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv {

// What one element run works on, handed to each handler. It mostly holds references to the
// arguments of ExecuteElement and must not outlive that call. The result starts out accepted and
// empty, so a handler that just returns gives an accepted element without output; refusing one
// takes a call of reject.
struct TEsiElements::TCall {
    TEsiEngine &Engine;
    TEsiAttributes &Attributes;
    const QString &Name;
    const QString &Base;
    const QString &Document;
    bool Clear = false;
    TEsiElementResult Result{QString(), true};

    // Without a value pointer this serves as a flag test: for attributes such as "reverselines" or
    // "nowait" only the presence counts, and what is written as their value is not looked at.
    bool take(const char *name, QString *value = nullptr)
    {
        return TEsiEngine::TakeESIAttribute(Attributes, QString::fromLatin1(name), value);
    }
    QString expand(const QString &text) { return Engine.ExpandESIText(0, text, Document); }
    // The attribute's value expanded, or empty when it is absent.
    QString GetExpandedAttribute(const char *name)
    {
        QString value;
        return take(name, &value) ? expand(value) : QString();
    }
    void message(const QString &text) { Engine.AddESIMessage(text, Document); }
    void warn(const char *pattern, std::initializer_list<FormatArg> args)
    {
        message(TranslateFormat(QString::fromLatin1(pattern), args));
    }
    void WarnNeededAttribute(const QString &attribute)
    {
        message(Translate(QStringLiteral("Warning: Needed attribute \"")) + attribute + u'"' +
                Translate(QStringLiteral(" in ")) + Name + Translate(QStringLiteral(" tag")) +
                Translate(QStringLiteral(" not found")));
    }
    // Only marks the result. The handler goes on running, so each caller returns by itself
    // afterwards, and ExecuteElement drops whatever output had been gathered.
    void reject() { Result.Accepted = false; }
};

// How cells and rows are wrapped, ordered and filtered, filled once by esicells and read for each
// range. Quote and Separator matter to csvRange alone; a null character in them means not chosen
// yet, and esicells replaces it with a default before any range is read.
struct TEsiElements::TCellLayout {
    QString PreCell, PostCell, PreRow, PostRow;
    QChar Quote, Separator;
    bool ReverseCols = false, ReverseRows = false, ExpCells = false, NoEmptyCells = false;
};

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The editor of an open document, or null.
TSyntaxEditor *openEditor(TShellContext &host, const QString &fileName)
{
    const int index = FindOpenDocument(host, fileName);
    if (index < 0)
        return nullptr;
    TEditorEntry *entry = host.TabEntry(index);
    return entry ? entry->Memo.data() : nullptr;
}

// Writes bytes whole or not at all, keeping the old file's permissions, owner and other names.
bool writeWhole(const QString &fileName, const QByteArray &bytes)
{
    TReplaceFailure failure;
    return ReplaceFileBytes(fileName, bytes, failure);
}

// Output cut at the cap ends at its last line end when it holds one, else
// before a character the cut split, so no line or character is inserted half.
void endAtWholeLine(QString &output)
{
    // "ab\ncd" has its last line end at index 2 and is cut to "ab\n". Looking for a lone CR as
    // well keeps the lines of output that uses no LF, and a CR LF pair split by the cap still ends
    // at its CR.
    const qsizetype lineEnd = std::max(output.lastIndexOf(u'\n'), output.lastIndexOf(u'\r'));
    if (lineEnd >= 0)
        output.truncate(lineEnd + 1);
    else if (!output.isEmpty() && output.back().isHighSurrogate())
        output.chop(1);
}

// Each line followed by CR LF, as a list of lines is saved.
QString joinedLines(const QStringList &lines)
{
    // "a" and "b" give "a\r\nb\r\n", so the last line is closed too, while an empty list gives an
    // empty text.
    QString text;
    for (const QString &line : lines)
        text += line + CrLf;
    return text;
}

} // namespace

TEsiElements::TEsiElements(TShellContext &mainForm, TEsiAids &aids) : MainForm(mainForm), Aids(aids) {}

TEsiElements::~TEsiElements() = default;

TEsiElementResult TEsiElements::ExecuteElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes,
                                               bool clear, const QString &base, const QString &document)
{
    // Names are compared exactly, so they have to arrive in lower case. An unknown name is
    // rejected with a warning, not passed over in silence.
    TCall call{engine, attributes, name, base, document, clear};
    if (name == u"esiset")
        esiset(call);
    else if (name == u"esiget")
        esiget(call);
    else if (name == u"esititle")
        esititle(call);
    else if (name == u"esidate")
        esidate(call);
    else if (name == u"esifile")
        esifile(call);
    else if (name == u"esicsv")
        esicells(call, false);
    else if (name == u"esixls")
        esicells(call, true);
    else if (name == u"esimath")
        esimath(call);
    else if (name == u"esiexe")
        esiexe(call);
    else if (name == u"esiout")
        esiout(call);
    else if (name == u"esibreak") {
        // The flag is set in every mode; debug mode only adds the message that tells about it.
        engine.Session.EsiAborted = true;
        if (engine.Host.DebugMode())
            call.message(Translate(QStringLiteral("ESI compilation aborted after ESIBREAK tag")));
    } else if (name == u"esipriority") {
        // Read from the text when runs are ordered.
        call.take("value");
    } else {
        call.reject();
        call.warn("Warning: ESI tag \"%s\" not recognized; ignored", {name});
    }
    // A rejected element gives nothing, also where it had read part of its source.
    if (!call.Result.Accepted)
        call.Result.Output.clear();
    return call.Result;
}

// ---------------------------------------------------------------------------
// Variables and texts

void TEsiElements::esiset(TCall &call)
{
    bool any = false;
    for (TEsiAttribute &attribute : call.Attributes) {
        const QString &name = attribute.Name;
        // Only names written as "#name#" are variables. The length test is needed because a lone
        // "#" both starts and ends with "#", and the mid below would then get a negative length.
        if (name.size() < 2 || !name.startsWith(u'#') || !name.endsWith(u'#'))
            continue;
        QString variable = name.mid(1, name.size() - 2);
        // "#!which#" names its target indirectly: "#which#" is expanded first, and if that gives
        // "color", the variable set is color.
        if (variable.startsWith(u'!'))
            variable = call.expand(u'#' + variable.mid(1) + u'#');
        // The value is passed on as written; unlike the name, it is not expanded here.
        call.Engine.SetESIVariableFromPair(variable + u'=' + attribute.Value, call.Document);
        attribute.Used = true;
        any = true;
    }
    if (!any)
        call.message(Translate(QStringLiteral("Warning: No variable to set in esiset tag")));
}

void TEsiElements::esiget(TCall &call)
{
    QString text;
    if (!call.take("text", &text)) {
        // The element stays accepted and gives nothing.
        call.WarnNeededAttribute(QStringLiteral("text"));
        return;
    }
    call.Result.Output = call.take("noexptext") ? text : call.expand(text);
}

void TEsiElements::esititle(TCall &call)
{
    QString text;
    // A missing text is no error here: the element then gives an empty pair of title tags without
    // a warning.
    if (call.take("text", &text) && !call.take("noexptext"))
        text = call.expand(text);
    call.Result.Output = ApplyTagCase(MainForm.Ini(), QStringLiteral("<TITLE>")) + text +
                         ApplyTagCase(MainForm.Ini(), QStringLiteral("</TITLE>"));
}

// ---------------------------------------------------------------------------
// Dates

bool TEsiElements::projectDate(const QString &value, QDateTime &when)
{
    // A project name stands for one file directly in the projects folder, so a slash rules it out.
    // A date such as "3/4/2024" leaves here at once and is read as a date by the caller.
    if (value.contains(u'/') || value.contains(QChar(u'\0')) || value.trimmed().isEmpty())
        return false;
    const QString folder = MainForm.ConfigDir() + QStringLiteral("projects/");
    QString fileName = folder + value + QStringLiteral(".dat");
    if (!QFileInfo(fileName).isFile()) {
        // Project names were never told apart by letter case.
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files);
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString &name) {
            return name.compare(value + QStringLiteral(".dat"), Qt::CaseInsensitive) == 0;
        });
        if (found == names.end())
            return false;
        fileName = folder + *found;
    }
    QStringList files;
    const THETreeView &tree = MainForm.projecttree();
    const QTreeWidgetItem *root = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr;
    // The file paths are the texts two levels below the root, under its groups, and are compared
    // with nothing but the disk, just like the lines of a project file.
    if (root && SplitProjectRootText(root->text(0)).Name.compare(value, Qt::CaseInsensitive) == 0) {
        // The open project counts as it stands in the tree, unsaved changes too;
        // its file is left as it is.
        for (int g = 0; g < root->childCount(); ++g)
            for (int f = 0; f < root->child(g)->childCount(); ++f)
                files << root->child(g)->child(f)->text(0);
    } else {
        const TWholeFile read = ReadWholeFile(fileName, kOwnFileReadLimit);
        // A project file that cannot be read leaves the list empty. The project still counts as
        // recognized, and the date falls back to the current time below.
        if (read.ok())
            files = EsiTextLines(DecodeText(read.Bytes).text);
    }
    QDateTime newest;
    for (const QString &line : std::as_const(files)) {
        const QFileInfo info(line.trimmed());
        if (line.trimmed().isEmpty() || !info.isFile())
            continue;
        const QDateTime written = info.lastModified();
        // A file without a usable time, invalid or not after the start of 1970, is left out so
        // that it cannot stand as the newest one.
        if (written.isValid() && written.toMSecsSinceEpoch() > 0 && (!newest.isValid() || written > newest))
            newest = written;
    }
    when = newest.isValid() ? newest : Now();
    return true;
}

void TEsiElements::esidate(TCall &call)
{
    const QLocale locale;
    const QString fallback = QStringLiteral("ddddd");
    QString format;
    // The expansion is part of the test because a format made of references can turn out empty;
    // that uses the fallback without a warning, and only a format that fails the check is
    // reported.
    if (!call.take("format", &format) || (format = call.expand(format)).isEmpty())
        format = fallback;
    else if (!CheckDateFormat(format, locale)) {
        call.warn("Warning: Invalid DateTime format \"%s\"; using \"ddddd\"", {format});
        format = fallback;
    }
    QDateTime when = Now();
    QString value;
    if (call.take("date", &value) && !(value = call.expand(value)).isEmpty()) {
        double days = 0;
        QDateTime read;
        // The order decides what an ambiguous value means: "+3" is an offset even if a project has
        // that name, and a project called "3.4.2024" wins over the date. An offset of "+1.5" adds
        // 129600000 milliseconds, which is elapsed time, so a clock change in between shifts the
        // hour shown.
        if (ParseEsiDayOffset(value, days))
            when = when.addMSecs(qint64(std::llround(days * 86400000.0)));
        else if (projectDate(value, read) || ParseEsiLocalDate(value, locale, read))
            when = read;
        else
            call.warn("Warning: Date or project name not recognized \"%s\"; using \"Now\"", {value});
    }
    // The return value needs no test: the format either passed CheckDateFormat with the same
    // locale or is "ddddd", which has no quote to leave open.
    FormatEsiDateTime(format, when, locale, call.Result.Output);
}

// ---------------------------------------------------------------------------
// Files and cells

bool TEsiElements::fileLines(TCall &call, const QString &fileName, int first, int last, TEsiLines &lines,
                             const char *lineKind)
{
    // An open document is read from its editor, so changes not yet saved are what gets imported.
    // Only other files go through the disk, and a failure there is reported here, which is why
    // callers just return on false.
    if (TSyntaxEditor *editor = openEditor(MainForm, fileName)) {
        lines = EsiRangeOfText(editor->Core().Text(), first, last);
        return true;
    }
    TEsiFileLines file;
    if (file.Open(fileName) && file.Read(first, last, lines))
        return true;
    if (file.TooLongLine() > 0)
        call.message(Translate(QStringLiteral("Warning: ")) +
                     CellTooLongText(QStringLiteral("%1 %2 of \"%3\"")
                                         .arg(QString::fromLatin1(lineKind))
                                         .arg(file.TooLongLine())
                                         .arg(fileName)));
    else
        call.warn("Warning: I/O file error while accessing \"%s\"", {fileName});
    return false;
}

bool TEsiElements::beingCompiled(TCall &call, const QString &fileName, bool wholeStack)
{
    // Imports compare with the current document only. With wholeStack the files of the session's
    // stack are compared as well, each by both names its entry holds, since either may be the one
    // that matches.
    if (SameFile(fileName, call.Document))
        return true;
    if (wholeStack)
        for (const TEsiSession::TFileEntry &entry : call.Engine.Session.EsiFileStack)
            if (SameFile(fileName, entry.Name) || SameFile(fileName, entry.Document))
                return true;
    return false;
}

bool TEsiElements::sourceFile(TCall &call, QString &file)
{
    QString src;
    // Warns and rejects by itself, so a caller has only to return on false. The path is expanded
    // first and then resolved against the base of the call, which lets a variable supply a folder
    // as well as a name.
    if (!call.take("src", &src) || src.isEmpty()) {
        call.WarnNeededAttribute(QStringLiteral("src"));
        call.reject();
        return false;
    }
    file = ResolveLinkPath(call.Base, call.expand(src));
    if (!QFileInfo::exists(file)) {
        call.warn("Warning: Source file \"%s\" not found", {file});
        call.reject();
        return false;
    }
    return true;
}

void TEsiElements::esifile(TCall &call)
{
    QString file;
    if (!sourceFile(call, file))
        return;
    if (beingCompiled(call, file, false)) {
        call.warn("Warning: Denied import of \"%s\" since this is the file currently compiled", {file});
        call.reject();
        return;
    }
    const QString preline = call.GetExpandedAttribute("preline");
    const QString postline = call.GetExpandedAttribute("postline");
    const bool reverse = call.take("reverselines");
    const bool explines = call.take("explines");
    int first = 1, last = 0;
    QString lines;
    if (call.take("lines", &lines) && !lines.isEmpty()) {
        const QString expanded = call.expand(lines);
        // The lambda lets the parser expand single parts of the range, after the value as a whole
        // has been expanded once already.
        if (!ParseEsiLineRange(expanded, first, last, [&](const QString &part) { return call.expand(part); })) {
            call.warn("Warning: Format of lines value \"%s\" not recognized", {expanded});
            call.reject();
            return;
        }
    }
    // This has to come before the lines are read: the source gets its own compile run first, and
    // fileLines then reads it in the state that run leaves.
    call.Engine.Host.CompileESIFile(file, call.Clear);
    TEsiLines text;
    if (!fileLines(call, file, first, last, text, "line"))
        return;
    QString output;
    bool taken = false;
    for (QString line : std::as_const(text.Lines)) {
        if (explines)
            line = call.expand(line);
        // Each piece carries its own line end, so reversing is a matter of putting it in front:
        // "a" and "b" give "b\r\na\r\n". The chop after the loop takes the last line end off, as
        // the element stands inside a line of the page.
        const QString piece = preline + line + postline + CrLf;
        output = reverse ? piece + output : output + piece;
        taken = true;
    }
    if (taken)
        output.chop(2);
    call.Result.Output = output;
}

void TEsiElements::esicells(TCall &call, bool workbook)
{
    QString file;
    if (!sourceFile(call, file))
        return;
    TCellLayout layout;
    layout.PreCell = call.GetExpandedAttribute("precell");
    layout.PostCell = call.GetExpandedAttribute("postcell");
    layout.PreRow = call.GetExpandedAttribute("prerow");
    layout.PostRow = call.GetExpandedAttribute("postrow");
    QString value;
    // One character is used as it is, and an empty value means the double quote whatever the
    // settings say. A longer value is reported and leaves Quote null, so that the setting read
    // below decides.
    if (call.take("quotechar", &value)) {
        value = call.expand(value);
        if (value.size() == 1)
            layout.Quote = value[0];
        else if (value.isEmpty())
            layout.Quote = u'"';
        else
            call.warn("Warning: Quote character \"%s\" not valid; using default", {value});
    }
    if (layout.Quote.isNull()) {
        const QString quote =
            MainForm.Ini().ReadString(QStringLiteral("ESI"), QStringLiteral("Quote"), QStringLiteral("\""));
        layout.Quote = quote.isEmpty() ? QChar(u'"') : quote[0];
    }
    if (call.take("commachar", &value)) {
        value = call.expand(value);
        if (value.size() == 1)
            layout.Separator = value[0];
        else if (value.size() > 1)
            call.warn("Warning: Commma character \"%s\" not valid; using default", {value});
    }
    // Where the decimal point is a comma, numbers such as 1,5 would be torn apart by a comma
    // separator, so the semicolon takes its place there.
    if (layout.Separator.isNull())
        layout.Separator = QLocale().decimalPoint() == u"," ? QChar(u';') : QChar(u',');
    layout.ReverseCols = call.take("reversecols");
    layout.ReverseRows = call.take("reverserows");
    layout.ExpCells = call.take("expcells");
    layout.NoEmptyCells = call.take("noemptycells");
    const QString sheet = workbook ? call.GetExpandedAttribute("sheet") : QString();

    QString cells;
    if (!call.take("cells", &cells) || cells.isEmpty())
        cells = QStringLiteral("1,1..0,0");
    // Without this, "1,1..2,2;" would split into a range and an empty part, and the empty part
    // would go to the range parser as well.
    while (cells.endsWith(u';'))
        cells.chop(1);
    const auto expand = [&](const QString &part) { return call.expand(part); };
    // The ranges add to one output in the order written. If a later one cannot be parsed, the
    // whole element is rejected, and the cells of the earlier ranges are lost with it.
    for (const QString &written : cells.split(u';')) {
        const QString expanded = call.expand(written);
        TEsiCellRange range;
        if (!ParseEsiCellRange(expanded, range, expand)) {
            call.warn("Warning: Format of cells value \"%s\" not recognized", {expanded});
            call.reject();
            return;
        }
        if (workbook) {
            // A failed connection ends the element without rejecting it, so the rows of earlier
            // ranges stay in the output.
            if (!xlsRange(call, file, range, layout, sheet))
                return;
            continue;
        }
        if (beingCompiled(call, file, false)) {
            call.warn("Warning: Denied import of \"%s\" since this is the file currently compiled", {file});
            call.reject();
            return;
        }
        csvRange(call, file, range, layout);
    }
}

void TEsiElements::csvRange(TCall &call, const QString &fileName, const TEsiCellRange &range,
                            const TCellLayout &layout)
{
    TEsiLines lines;
    if (!fileLines(call, fileName, range.R1, range.R2, lines, "row"))
        return;
    int c1 = range.C1;
    for (const QString &line : std::as_const(lines.Lines)) {
        QStringList cells = SplitCSVLine(line, layout.Quote, layout.Separator);
        // A separator at the end of the line adds one more, empty cell, which counts in cellCount
        // and can be reached by a range.
        if (!line.isEmpty() && line.endsWith(layout.Separator))
            cells << QString();
        const int cellCount = int(cells.size());
        // Zero means up to the last cell of this line, so lines of different length each give all
        // they have. The minimum keeps the index below inside the list: with C2 at 5 and three
        // cells the loop stops at 3.
        const int lastColumn = range.C2 == 0 ? cellCount : std::min(range.C2, cellCount);
        if (c1 == 0)
            c1 = cellCount;
        QString row;
        for (int k = c1; k <= lastColumn; ++k) {
            // The loop counts upwards in both cases and only the cell taken is mirrored: for
            // columns 2 to 4, k runs 2, 3, 4 and the cells taken are 4, 3, 2.
            const int column = layout.ReverseCols ? lastColumn - (k - c1) : k;
            if (column < 1)
                continue;
            QString cell = cells[column - 1];
            if (layout.ExpCells)
                cell = call.expand(cell);
            if (layout.NoEmptyCells && cell.isEmpty())
                continue;
            row += layout.PreCell + cell + layout.PostCell;
        }
        // A line that reaches the first column gets its row texts even when NoEmptyCells left
        // nothing between them. xlsRange differs: there the row texts are added only to a row that
        // has content.
        if (lastColumn >= c1)
            row = layout.PreRow + row + layout.PostRow;
        // Reversed rows go in front of everything gathered so far, earlier ranges included, so the
        // last row of the last range comes out first.
        call.Result.Output = layout.ReverseRows ? row + call.Result.Output : call.Result.Output + row;
    }
}

bool TEsiElements::xlsRange(TCall &call, const QString &file, const TEsiCellRange &range, const TCellLayout &layout,
                            const QString &sheet)
{
    // The link is made at first use and kept for later elements; only the connection to a workbook
    // is opened and closed for each range.
    if (!EsiExcel)
        EsiExcel = std::make_unique<TSpreadsheetLink>(true);
    TSpreadsheetLink &link = *EsiExcel;
    if (!link.Connect(file)) {
        // A pipe or a device is refused before any connection is tried.
        if (QFileInfo(file).isFile())
            call.message(Translate(QStringLiteral("Warning: Could not connect to Excel")));
        call.message(link.ErrorText());
        return false;
    }
    // The cells come through the spreadsheet program and not from the editor, so unsaved changes
    // in an open tab do not show up. That earns a warning, and the reading goes on.
    if (const int index = FindOpenDocument(MainForm, file); index >= 0) {
        TEditorEntry *entry = MainForm.TabEntry(index);
        if (entry && entry->Memo && entry->Memo->Modified())
            call.warn("Warning: \"%0:s\" tag opened \"%1:s\" from disk, but a modified version of this file was open "
                      "in Orvane HTML",
                      {call.Name, file});
    }
    for (int r = range.R1; r <= range.R2; ++r) {
        QString row;
        bool failed = false;
        for (int c = range.C1; c <= range.C2; ++c) {
            QString value;
            // A cell that cannot be fetched drops its unfinished row and ends this range, but the
            // rows before it stay. Leaving by break and not by return makes sure that Disconnect
            // is still reached, and the true result lets the next range have its try.
            if (!link.Request(sheet, r, c, value)) {
                call.message(Translate(QStringLiteral("Warning: Error while fetching data from Excel")));
                call.message(link.ErrorText());
                failed = true;
                break;
            }
            if (layout.ExpCells)
                value = call.expand(value);
            if (layout.NoEmptyCells && value.isEmpty())
                continue;
            const QString cell = layout.PreCell + value + layout.PostCell;
            row = layout.ReverseCols ? cell + row : row + cell;
        }
        if (failed)
            break;
        if (!row.isEmpty())
            row = layout.PreRow + row + layout.PostRow;
        call.Result.Output = layout.ReverseRows ? row + call.Result.Output : call.Result.Output + row;
    }
    link.Disconnect();
    return true;
}

// ---------------------------------------------------------------------------
// Arithmetic

void TEsiElements::esimath(TCall &call)
{
    QString op;
    if (!call.take("op", &op)) {
        call.WarnNeededAttribute(QStringLiteral("op"));
        call.reject();
        return;
    }
    // "expop" keeps the references, each naming the variable between its "#"s.
    if (!call.take("expop"))
        op = call.expand(op);
    if (!EsiMathParser)
        EsiMathParser = std::make_unique<TEsiMathParser>();
    // An odd count means one "#" has no partner, so the references could not be told from the text
    // between them. It is tested after the expansion, which may have removed or brought in some.
    if (op.count(u'#') % 2 != 0) {
        call.warn("Warning: Invalid operation format (odd number of #'s) in \"%s\"; result undefined (empty)", {op});
        return;
    }
    QLocale locale;
    // Group separators are refused so that "1,234" in an English locale is reported as no number
    // and is not quietly taken for 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QHash<QString, double> values;
    for (const QString &reference : EsiMathReferences(op)) {
        const QString value =
            call.Engine.GetESIVariable(0, reference.mid(1, reference.size() - 2), true, call.Document);
        bool ok = false;
        const double number = locale.toDouble(value.trimmed(), &ok);
        if (!ok) {
            call.warn("Warning: Numerical value expected in variable \"%0:s\", but \"%1:s\" found; result undefined "
                      "(empty)",
                      {reference, value});
            return;
        }
        values.insert(reference.toLower(), number);
    }
    // The flag belongs to the shell and outlives this element, so an error of an earlier operation
    // has to be cleared first. A failed Solve is reported to the shell, and it is this flag, not
    // the return value, that is tested afterwards.
    MainForm.EsiParserError() = false;
    QString expression = op;
    // The blanks come out of a copy, so that the warnings can show the operation as it was
    // written.
    expression.remove(u' ');
    expression.remove(u'\t');
    double result = 0;
    if (!EsiMathParser->Solve(expression, values, locale, result))
        MainForm.Parser1ParserError();
    if (MainForm.EsiParserError()) {
        call.warn("Warning: Error while solving operation \"%s\"; result undefined (empty)", {op});
        return;
    }
    // Dividing by zero in floating point raises no error but gives an infinity or NaN, which must
    // not be written into the page as a number.
    if (!std::isfinite(result)) {
        call.warn("Warning: Undefined result for \"%s\"; most likely Division by zero", {op});
        return;
    }
    call.Result.Output = EsiMathValueText(result, locale);
}

// ---------------------------------------------------------------------------
// Programs

bool TEsiElements::runWaiting(TRunProcess &process, const QString &command)
{
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    QPointer<QMessageBox> box;
    // Called again and again while Execute runs; returning false asks it to stop. A short run ends
    // before the delay has passed and never shows the box. Once shown, the box counts as cancelled
    // however it is closed.
    process.OnTaskSwitch = [&](TRunProcess *) {
        if (!box && clock.elapsed() >= RunningBoxDelayMs) {
            box = new QMessageBox(QMessageBox::Information, QStringLiteral("Orvane HTML"),
                                  TranslateFormat(QStringLiteral("Running \"%s\"\u2026"), {command}),
                                  QMessageBox::Cancel, &MainForm.MainWindow());
            box->setTextFormat(Qt::PlainText);
            box->setWindowModality(Qt::ApplicationModal);
            // A window of its own: it paints while the run holds the main window's painting back.
            box->setUpdatesEnabled(true);
            QObject::connect(box, &QDialog::finished, box, [&cancelled] { cancelled = true; });
            RunningBox = box;
            // The run's hourglass would hide that the box takes clicks.
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            box->show();
        }
        // Until the box shows, nothing the user does reaches the window.
        QCoreApplication::processEvents(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return !cancelled;
    };
    process.Execute();
    // The callback refers to local variables of this function, while the process object is kept
    // for later runs, so it must not stay set after the return.
    process.OnTaskSwitch = nullptr;
    if (box) {
        // Takes back the arrow cursor that was set when the box appeared; the two calls have to
        // stay in pairs. Disconnecting before the delete leaves cancelled to what happened during
        // the run.
        QGuiApplication::restoreOverrideCursor();
        QObject::disconnect(box, &QDialog::finished, box, nullptr);
        delete box.data();
    }
    return !cancelled;
}

void TEsiElements::esiexe(TCall &call)
{
    const bool wait = !call.take("nowait");
    const bool expcommand = call.take("expcommand");
    int show = -2;
    QString value;
    if (call.take("show", &value) && !value.isEmpty()) {
        value = call.expand(value);
        bool ok = false;
        // The whole value has to be a number: "3x" gives a warning and leaves show at -2.
        const int read = value.trimmed().toInt(&ok);
        if (ok)
            show = read;
        else
            call.warn("Warning: Invalid show value \"%s\" ignored; using -2", {value});
    }
    QString command;
    if (!call.take("command", &command) || command.isEmpty()) {
        call.WarnNeededAttribute(QStringLiteral("command"));
        call.reject();
        return;
    }
    if (expcommand)
        command = call.expand(command);
    // The buffer is shared through the shell and is emptied before the question, so that a refusal
    // does not leave the output of an earlier program in it. A refused command gives nothing but
    // stays accepted.
    MainForm.EsiOutput().clear();
    if (!call.Engine.Host.ConfirmESIExecution(command, call.Document))
        return;
    if (!EsiProcess) {
        EsiProcess = std::make_unique<TRunProcess>();
        EsiProcess->UseComSpec = true;
        // Past the cap characters are dropped and only the flag remembers it. The program itself
        // runs on to its end, and the text is trimmed and the cut reported after the run.
        EsiProcess->OnRedirectChar = [this](TRunProcess *, QChar c) {
            if (MainForm.EsiOutput().size() < OutputCap)
                MainForm.AppendEsiOutput(c);
            else
                FOutputCut = true;
        };
    }
    // The process object and this flag are reused, so each run has to start with the flag down and
    // with its own settings.
    FOutputCut = false;
    TRunProcess &process = *EsiProcess;
    process.UseShow = show;
    process.UseWait = wait;
    process.Command = command;
    // Without waiting there is no output to insert, so the element ends here with an empty result.
    if (!wait) {
        process.Execute();
        return;
    }
    // Taken before the run because waiting handles events, during which the document's tab can
    // close. The guarded pointer then turns null, which is tested once the run is over.
    const QPointer<TSyntaxEditor> compiled = Aids.CompiledEditor();
    FWaiting = true;
    const bool finished = runWaiting(process, command);
    FWaiting = false;
    QString &output = MainForm.EsiOutput();
    if (FOutputCut) {
        endAtWholeLine(output);
        call.warn("The rest of the output was cut: it passed %s MB.", {QString::number(OutputCap / (1024 * 1024))});
    }
    if (!finished) {
        call.warn("Warning: Execution of \"%s\" cancelled", {command});
        // What came before the cancel is no whole output: none goes into the page.
        output.clear();
        output.squeeze();
    }
    // The document may have gone while events were handled.
    if (!compiled) {
        call.Engine.Session.EsiAborted = true;
        return;
    }
    // Moves the text out and leaves the shared buffer empty, so that up to OutputCap characters
    // are not held twice.
    call.Result.Output = std::exchange(output, QString());
}

// ---------------------------------------------------------------------------
// Writing

void TEsiElements::esiout(TCall &call)
{
    QString text;
    if (!call.take("text", &text)) {
        call.WarnNeededAttribute(QStringLiteral("text"));
        call.reject();
        return;
    }
    if (!call.take("noexptext"))
        text = call.expand(text);
    bool append = true;
    QString mode;
    // Only "overwrite", in any letter case, changes the mode; any other value means append,
    // without a warning.
    if (call.take("mode", &mode) && call.expand(mode).toLower() == u"overwrite")
        append = false;
    QString kind;
    if (!call.take("destkind", &kind)) {
        call.WarnNeededAttribute(QStringLiteral("destkind"));
        call.reject();
        return;
    }
    kind = call.expand(kind).toLower();
    if (kind == u"clipboard") {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(append ? clipboard->text() + CrLf + text : text);
    } else if (kind == u"file") {
        writeToFile(call, text, append);
    } else {
        call.warn("Warning: Destkind value \"%s\" not recognized", {kind});
        call.reject();
    }
}

void TEsiElements::writeToFile(TCall &call, const QString &text, bool append)
{
    QString name;
    if (!call.take("filename", &name)) {
        call.WarnNeededAttribute(QStringLiteral("filename"));
        call.reject();
        return;
    }
    // Unlike "src" in the import elements, this name is expanded on request only, so a "#" in a
    // file name can be kept. The test for an empty name comes after it because the expansion can
    // leave nothing.
    if (call.take("expfilename"))
        name = call.expand(name);
    if (name.isEmpty()) {
        call.message(Translate(QStringLiteral("Warning: No filename given")));
        call.reject();
        return;
    }
    QString target = ResolveLinkPath(call.Base, name);
    // The including documents too: a write into one of them would change it under its own scan.
    if (beingCompiled(call, target, true)) {
        call.warn("Warning: Denied writing to \"%s\" since this is the file currently compiled", {target});
        call.reject();
        return;
    }
    // The name is passed in and not fixed here because ConfirmESIWrite takes the target by
    // reference and can change it; the warning then names the file as it stands at that moment.
    const auto writeFailed = [&](const QString &fileName) {
        call.warn("Warning: I/O file error while writing results to \"%s\"", {fileName});
    };

    // The text for an open document goes into its editor and not to the disk, where the tab would
    // not show it and a later save would overwrite it.
    if (TSyntaxEditor *editor = openEditor(MainForm, target)) {
        if (editor->ReadOnly) {
            writeFailed(target);
            return;
        }
        // The guarded pointer and the copy of the text are taken before the prompt, since neither
        // can be had from the editor once its tab has closed.
        const QPointer<TSyntaxEditor> open(editor);
        const QString before = editor->Core().Text();
        if (!call.Engine.Host.ConfirmESIWrite(target, append, call.Document)) {
            const QString content = append ? before + text : text;
            if (!writeWhole(target, joinedLines(EsiTextLines(content)).toUtf8()))
                writeFailed(target);
            return;
        }
        // A prompt may have let the tab go.
        if (!open) {
            writeFailed(target);
            return;
        }
        if (append) {
            open->Lines().Add(text);
        } else {
            // Overwriting selects the whole text, from 0 to the character count of the store, and
            // replaces that selection in one step.
            open->SetSelectionQuiet(0, qint64(open->Core().Store().CharCount()));
            open->SetSelText(text);
        }
        return;
    }

    // These hold for a new file: UTF-8 without a byte order mark. An existing file replaces them
    // with its own, so that writing to it does not change its encoding.
    TextEncoding encoding = TextEncoding::Utf8;
    bool bom = false;
    QStringList lines;
    const QFileInfo info(target);
    if (append && info.exists()) {
        const TWholeFile read = ReadWholeFile(target, kDocumentReadLimit);
        if (!read.ok()) {
            // Writing the text alone would lose what the file held.
            call.warn("Warning: I/O file error while loading \"%s\"", {target});
            call.reject();
            return;
        }
        const DecodedText decoded = DecodeText(read.Bytes);
        encoding = decoded.encoding;
        bom = decoded.bom;
        lines = EsiTextLines(decoded.text);
    } else if (!append && info.isFile()) {
        // When overwriting, the old content is read only for its encoding. A failed read therefore
        // does no harm here and leaves the defaults, while the append case above has to give up.
        const TWholeFile read = ReadWholeFile(target, kDocumentReadLimit);
        if (read.ok()) {
            const DecodedText decoded = DecodeText(read.Bytes);
            encoding = decoded.encoding;
            bom = decoded.bom;
        }
    }
    // The text is added as one entry even if it has several lines; joinedLines then closes it with
    // a line end, so the next append starts on a line of its own.
    lines << text;
    const bool allowed = call.Engine.Host.ConfirmESIWrite(target, append, call.Document);
    const QString content = joinedLines(lines);
    if (!allowed) {
        if (!writeWhole(target, content.toUtf8()))
            writeFailed(target);
        return;
    }
    // Read-only as the document tabs see it: also where the file system would let root write.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        writeFailed(target);
        return;
    }
    EncodedText encoded = EncodeText(content, encoding, bom);
    if (!encoded.ok()) {
        // A reference into the session, so the question is asked once and the answer serves the
        // later files too; zero means not asked yet. Anything but yes leaves the file as it was
        // and reports the failed write.
        int &answer = call.Engine.Session.SwitchToUtf8;
        if (answer == 0)
            answer = MainForm.MessageDlg(Translate(QStringLiteral("The text cannot be written in the encoding of "
                                                                  "some files. Save such files as UTF-8?")),
                                         mtConfirmation, mbYesNo);
        if (answer != mrYes) {
            writeFailed(target);
            return;
        }
        encoded = EncodeText(content, TextEncoding::Utf8, false);
    }
    // Reached with bytes that are complete in their final encoding, so a text that cannot be
    // encoded never touches the old file.
    if (!writeWhole(target, encoded.bytes))
        writeFailed(target);
}

} // namespace orv
