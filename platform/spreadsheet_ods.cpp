// OpenDocument spreadsheets: every sheet lies in content.xml, one table after
// another, so one forward stream serves them all; rows and cells may stand for
// runs of equal ones.
#include "platform/spreadsheet_readers.h"

#include <QStringList>

#include <algorithm>

namespace orv {

namespace {

const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString configNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString drawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");

bool is(const QXmlStreamReader &xml, const QString &ns, QLatin1String name)
{
    return xml.name() == name && xml.namespaceUri() == ns;
}

// A repeat count as written; a missing or senseless one counts once.
qint64 repeatCount(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const qint64 n = attributes.value(tableNs, name).toLongLong(&ok);
    return ok && n > 0 ? std::min<qint64>(n, qint64(1) << 31) : 1;
}

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The shown text of a paragraph, from its start tag to its end: blanks of the
// markup collapse to one, text:s, text:tab and text:line-break are kept, and
// notes and drawings are not part of it.
bool paragraphText(QXmlStreamReader &xml, QString &out)
{
    bool afterBlank = true; // blanks at the paragraph's start are markup only
    bool tooLong = false;   // then the paragraph is read to its end, keeping nothing
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.namespaceUri() == textNs && xml.name() == QLatin1String("s")) {
                bool ok = false;
                const qint64 n = xml.attributes().value(textNs, QLatin1String("c")).toLongLong(&ok);
                const qint64 count = ok && n > 0 ? n : 1;
                if (count > MaxCellText - out.size())
                    tooLong = true;
                else
                    out += QString(qsizetype(count), u' ');
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (is(xml, textNs, QLatin1String("tab"))) {
                out += u'\t';
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (is(xml, textNs, QLatin1String("line-break"))) {
                out += u'\n';
                afterBlank = false;
                xml.skipCurrentElement();
            } else if (is(xml, officeNs, QLatin1String("annotation")) || is(xml, textNs, QLatin1String("note"))
                       || is(xml, textNs, QLatin1String("ruby-text")) || xml.namespaceUri() == drawNs) {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            for (QChar c : xml.text()) {
                if (isXmlBlank(c)) {
                    if (!afterBlank)
                        out += u' ';
                    afterBlank = true;
                } else {
                    out += c;
                    afterBlank = false;
                }
            }
            if (out.size() > MaxCellText)
                tooLong = true;
            break;
        default:
            break;
        }
        if (tooLong)
            out.clear();
    }
    return !tooLong;
}

// A cell's text from its start tag to its end: its paragraphs one per line,
// or, for a cell written without them, its value. False when it is longer
// than MaxCellText; the cell is read to its end all the same.
bool cellText(TXmlEntry &entry, QString &out)
{
    QXmlStreamReader &xml = entry.Xml();
    const QXmlStreamAttributes attributes = xml.attributes();
    bool anyParagraph = false, whole = true;
    entry.TakeCut();
    while (xml.readNextStartElement()) {
        if (whole && (is(xml, textNs, QLatin1String("p")) || is(xml, textNs, QLatin1String("h")))) {
            if (anyParagraph)
                out += u'\n';
            anyParagraph = true;
            if (!paragraphText(xml, out)) {
                whole = false;
                out.clear();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!whole || entry.TakeCut()) {
        out.clear();
        return false;
    }
    if (anyParagraph)
        return true;
    const QStringView type = attributes.value(officeNs, QLatin1String("value-type"));
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        const QStringView value = attributes.value(officeNs, QLatin1String("value"));
        const double number = value.toDouble(&ok);
        out = ok ? CellNumberText(number) : value.toString();
    } else if (type == QLatin1String("boolean")) {
        const QStringView value = attributes.value(officeNs, QLatin1String("boolean-value"));
        out = value == QLatin1String("true") || value == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                            : QStringLiteral("FALSE");
    } else if (type == QLatin1String("string")) {
        out = attributes.value(officeNs, QLatin1String("string-value")).toString();
    } else if (type == QLatin1String("date")) {
        out = attributes.value(officeNs, QLatin1String("date-value")).toString();
    } else if (type == QLatin1String("time")) {
        out = attributes.value(officeNs, QLatin1String("time-value")).toString();
    }
    return true;
}

class TOdsReader final : public TWorkbookReader {
public:
    explicit TOdsReader(std::unique_ptr<TZipArchive> archive) : FArchive(std::move(archive)) {}
    bool Open(QString &error);
    bool Cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error) override;

private:
    bool cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error);
    bool readActiveTable(QString &error);
    bool openContent(QString &error);
    bool enterNextTable(QString &error);
    bool leaveTable(QString &error);
    bool moveToTable(qsizetype index, QString &error);
    bool findTable(const QString &name, qsizetype &index, QString &error);
    bool readRow(qint64 wanted, qint64 column, QString &error);
    bool failure(QString &error);
    // Forgets what the stream read: the next request reads anew.
    void dropContent();

    std::unique_ptr<TZipArchive> FArchive;
    QString FActiveTable;
    std::unique_ptr<TXmlEntry> FContent;
    QStringList FTables;     // the tables this stream has reached, in order
    qsizetype FTable = -1;   // the table the stream stands in, or -1
    int FGroupDepth = 0;     // row groups open inside it
    bool FAllTables = false; // the stream has passed the last table
    TRowCursor FRows;
    bool FRefused = false; // the last request failed on a cell too long, not on the file
    // A text too long ended the stream once: from then on such texts are dropped
    // and the stream reads past them. FCutCell names the cell it was in. A stream
    // that ends in the cell asked refuses it at once; a request for another cell
    // reads anew past the cut.
    bool FContentCut = false;
    bool FStoppedInAsked = false;
    QString FCutCell;
};

bool TOdsReader::failure(QString &error)
{
    if (FContent->StoppedAtCut()) {
        FContentCut = true;
        error = CellTooLongText(FCutCell.isEmpty() ? QStringLiteral("a cell of sheet \"%1\"").arg(FTables.value(FTable))
                                                   : FCutCell);
    } else {
        error = FContent->Failure();
    }
    return false;
}

bool TOdsReader::Open(QString &error)
{
    if (!readActiveTable(error) || !openContent(error))
        return false;
    if (FTables.isEmpty()) {
        error = QStringLiteral("The workbook has no sheets");
        return false;
    }
    return true;
}

// The sheet the file was saved on, from the view settings when there are any.
bool TOdsReader::readActiveTable(QString &error)
{
    const QString part = QStringLiteral("settings.xml");
    if (!FArchive->Has(part))
        return true;
    TXmlEntry settings;
    if (!settings.Open(*FArchive, part, error))
        return false;
    QXmlStreamReader &xml = settings.Xml();
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && is(xml, configNs, QLatin1String("config-item"))
            && xml.attributes().value(configNs, QLatin1String("name")) == QLatin1String("ActiveTable")) {
            FActiveTable = xml.readElementText(QXmlStreamReader::SkipChildElements);
            break;
        }
    }
    if (settings.Failed()) {
        error = settings.Failure();
        return false;
    }
    return true;
}

// A new stream over content.xml, standing at the start of the first table.
bool TOdsReader::openContent(QString &error)
{
    FContent = std::make_unique<TXmlEntry>();
    FTables.clear();
    FTable = -1;
    FAllTables = false;
    FCutCell.clear();
    if (!FContent->Open(*FArchive, QStringLiteral("content.xml"), error, FContentCut))
        return false;
    QXmlStreamReader &xml = FContent->Xml();
    if (xml.readNextStartElement() && is(xml, officeNs, QLatin1String("document-content"))) {
        bool inBody = false;
        while (xml.readNextStartElement()) {
            if (!inBody && is(xml, officeNs, QLatin1String("body")))
                inBody = true;
            else if (inBody && is(xml, officeNs, QLatin1String("spreadsheet")))
                return enterNextTable(error);
            else
                xml.skipCurrentElement();
        }
    }
    if (FContent->Failed())
        return failure(error);
    error = QStringLiteral("The part \"content.xml\" holds no spreadsheet");
    return false;
}

// From between the tables to the start of the next one; at the end of the
// spreadsheet FAllTables is set.
bool TOdsReader::enterNextTable(QString &error)
{
    QXmlStreamReader &xml = FContent->Xml();
    while (xml.readNextStartElement()) {
        if (is(xml, tableNs, QLatin1String("table"))) {
            FTables << xml.attributes().value(tableNs, QLatin1String("name")).toString();
            FTable = FTables.size() - 1;
            FGroupDepth = 0;
            FRows = TRowCursor();
            return true;
        }
        xml.skipCurrentElement();
    }
    if (FContent->Failed())
        return failure(error);
    FTable = -1;
    FAllTables = true;
    return true;
}

bool TOdsReader::leaveTable(QString &error)
{
    if (FTable < 0)
        return true;
    if (!FRows.Ended) {
        QXmlStreamReader &xml = FContent->Xml();
        for (int i = 0; i <= FGroupDepth; ++i)
            xml.skipCurrentElement();
        if (FContent->Failed())
            return failure(error);
    }
    FTable = -1;
    return true;
}

// The stream in the table with that index, read anew when the table lies
// behind it.
bool TOdsReader::moveToTable(qsizetype index, QString &error)
{
    if (FTable == index)
        return true;
    const bool behind = FTable >= 0 ? index < FTable : index < FTables.size();
    if (behind && !openContent(error))
        return false;
    while (FTable != index) {
        if (!leaveTable(error))
            return false;
        if (FAllTables) {
            error = QStringLiteral("The workbook's sheets changed while it was read");
            return false;
        }
        if (!enterNextTable(error))
            return false;
    }
    return true;
}

// The index of the table by that name, reading on through the tables not yet
// reached; -1 when there is none.
bool TOdsReader::findTable(const QString &name, qsizetype &index, QString &error)
{
    for (qsizetype i = 0; i < FTables.size(); ++i)
        if (SameSheetName(FTables[i], name)) {
            index = i;
            return true;
        }
    index = -1;
    if (FAllTables)
        return true;
    if (!leaveTable(error))
        return false;
    while (!FAllTables) {
        if (!enterNextTable(error))
            return false;
        if (FTable >= 0 && SameSheetName(FTables[FTable], name)) {
            index = FTable;
            return true;
        }
        if (FTable >= 0 && !leaveTable(error))
            return false;
    }
    return true;
}

// The next row element of the table in hand, or its end; its cells are read
// only when it does not lie wholly before the wanted row.
bool TOdsReader::readRow(qint64 wanted, qint64 wantedColumn, QString &error)
{
    QXmlStreamReader &xml = FContent->Xml();
    FStoppedInAsked = false;
    for (;;) {
        if (!xml.readNextStartElement()) {
            if (FContent->Failed())
                return failure(error);
            if (FGroupDepth > 0) {
                --FGroupDepth;
                continue;
            }
            FRows.End();
            return true;
        }
        if (is(xml, tableNs, QLatin1String("table-row")))
            break;
        if (is(xml, tableNs, QLatin1String("table-header-rows")) || is(xml, tableNs, QLatin1String("table-row-group"))
            || is(xml, tableNs, QLatin1String("table-rows")))
            ++FGroupDepth;
        else
            xml.skipCurrentElement();
    }
    FRows.TakeRow(FRows.RowCount > 0 ? SaturatingAdd(FRows.RowFirst, FRows.RowCount) : FRows.GapStart,
                  repeatCount(xml.attributes(), QLatin1String("number-rows-repeated")));
    FRows.Cells.clear();
    if (FRows.Behind(wanted)) {
        xml.skipCurrentElement();
        FRows.Pass();
        return FContent->Failed() ? failure(error) : true;
    }
    qint64 column = 1;
    while (xml.readNextStartElement()) {
        const bool covered = is(xml, tableNs, QLatin1String("covered-table-cell"));
        if (!covered && !is(xml, tableNs, QLatin1String("table-cell"))) {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 count = repeatCount(xml.attributes(), QLatin1String("number-columns-repeated"));
        TCellRun run;
        run.First = column;
        run.Count = count;
        // A cell under a merged one shows nothing, whatever it holds.
        if (covered) {
            xml.skipCurrentElement();
        } else if (!cellText(*FContent, run.Text) || FContent->StoppedAtCut()) {
            // Only this cell is refused; the rest of the row reads on.
            run.TooLong = true;
            const bool asked =
                FRows.Holds(wanted) && wantedColumn >= column && wantedColumn - column < count;
            FCutCell = QStringLiteral("cell %1 of sheet \"%2\"")
                           .arg(asked ? CellName(wanted, wantedColumn) : CellName(FRows.RowFirst, column),
                                FTables.value(FTable));
            if (FContent->StoppedAtCut()) {
                FStoppedInAsked = asked;
                break;
            }
        }
        if (!run.Text.isEmpty() || run.TooLong)
            FRows.Cells.push_back(std::move(run));
        column = SaturatingAdd(column, count);
    }
    if (FContent->Failed() || FContent->StoppedAtCut())
        return failure(error);
    return true;
}

void TOdsReader::dropContent()
{
    FContent.reset();
    FTables.clear();
    FTable = -1;
    FAllTables = false;
    FRows = TRowCursor();
}

bool TOdsReader::Cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error)
{
    for (;;) {
        FRefused = false;
        FStoppedInAsked = false;
        if (cell(sheet, row, column, text, error))
            return true;
        text.clear();
        // A refused cell leaves the stream sound.
        if (FRefused)
            return false;
        const bool readPast = FContent && FContent->StoppedAtCut() && !FStoppedInAsked;
        // What was read up to the fault is not to be trusted: the next request reads anew.
        dropContent();
        // The new stream reads past cut texts, so this happens once.
        if (!readPast)
            return false;
    }
}

bool TOdsReader::cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error)
{
    if (!FContent && !openContent(error))
        return false;
    qsizetype index = -1;
    if (!sheet.isEmpty() || !FActiveTable.isEmpty()) {
        if (!findTable(sheet.isEmpty() ? FActiveTable : sheet, index, error))
            return false;
        if (index < 0 && !sheet.isEmpty()) {
            error = QStringLiteral("The workbook has no sheet \"%1\"").arg(sheet);
            return false;
        }
    }
    if (index < 0)
        index = 0;
    if (!moveToTable(index, error))
        return false;
    for (;;) {
        switch (FRows.Seek(row)) {
        case TRowCursor::TSeek::Found:
            if (FRows.Holds(row))
                if (const TCellRun *run = FRows.Find(column)) {
                    if (run->TooLong) {
                        FRefused = true;
                        error = CellTooLongText(QStringLiteral("cell %1 of sheet \"%2\"")
                                                    .arg(CellName(row, column), FTables.value(FTable)));
                        return false;
                    }
                    text = run->Text;
                }
            return true;
        case TRowCursor::TSeek::Restart:
            if (!openContent(error) || !moveToTable(index, error))
                return false;
            break;
        case TRowCursor::TSeek::NeedRow:
            if (!readRow(row, column, error))
                return false;
            break;
        }
    }
}

} // namespace

std::unique_ptr<TWorkbookReader> OpenOdsWorkbook(std::unique_ptr<TZipArchive> archive, QString &error)
{
    auto reader = std::make_unique<TOdsReader>(std::move(archive));
    if (!reader->Open(error))
        return nullptr;
    return reader;
}

} // namespace orv
