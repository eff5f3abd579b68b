// Office Open XML workbooks: the sheet's part is found through the workbook's
// relationships, each sheet has its own stream, and texts may stand in the
// shared-string table, which is read forward as far as the cells need it.
#include "platform/spreadsheet_readers.h"
#include "platform/hex_digit.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orv {

namespace {

bool named(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.name() == name;
}

// The relationship id of a sheet: the "id" attribute in the relationships
// namespace, whichever prefix the file gives it.
QString relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("/relationships")))
            return a.value().toString();
    return {};
}

// A target against the folder of the part that names it; never above the
// archive's root.
QString resolvePart(const QString &sourcePart, const QString &target)
{
    QStringList parts;
    QString path = target;
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    else
        parts = sourcePart.split(u'/').mid(0, sourcePart.count(u'/'));
    for (const QString &piece : path.split(u'/')) {
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
        } else {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

QString relationshipsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct TRelationship {
    QString Type, Target;
};

// The internal relationships of a part by id; a part without any has none.
bool readRelationships(const TZipArchive &archive, const QString &part, QHash<QString, TRelationship> &out,
                       QString &error)
{
    const QString relsPart = relationshipsOf(part);
    if (!archive.Has(relsPart))
        return true;
    TXmlEntry rels;
    if (!rels.Open(archive, relsPart, error))
        return false;
    QXmlStreamReader &xml = rels.Xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !named(xml, QLatin1String("Relationship")))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString target = resolvePart(part, a.value(QLatin1String("Target")).toString());
        if (!target.isEmpty())
            out.insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), target});
    }
    if (rels.Failed()) {
        error = rels.Failure();
        return false;
    }
    return true;
}

// Texts of the formats' own escape "_xHHHH_" (a character by its code; "_x005F_"
// keeps an underscore that would read as one).
QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            char16_t code = 0;
            bool hex = true;
            for (qsizetype k = i + 2; k < i + 6 && hex; ++k) {
                const int digit = HexDigitValue(text[k]);
                hex = digit >= 0;
                code = char16_t(code * 16 + digit);
            }
            if (hex) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a rich or plain string item (<si> or <is>), from its start tag
// to its end: its runs joined, without the phonetic guides. False when it is
// longer than MaxCellText; the item is read to its end all the same.
bool stringItemText(TXmlEntry &entry, QString &out)
{
    QXmlStreamReader &xml = entry.Xml();
    entry.TakeCut();
    bool tooLong = false;
    const auto add = [&](const QString &text) {
        if (!tooLong && text.size() <= MaxCellText - out.size())
            out += text;
        else
            tooLong = true;
    };
    while (xml.readNextStartElement()) {
        if (named(xml, QLatin1String("t"))) {
            add(xml.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (named(xml, QLatin1String("r"))) {
            while (xml.readNextStartElement()) {
                if (named(xml, QLatin1String("t")))
                    add(xml.readElementText(QXmlStreamReader::SkipChildElements));
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (tooLong || entry.TakeCut()) {
        out.clear();
        return false;
    }
    out = unescaped(out);
    return true;
}

// "B12" gives column 2; false when the reference starts with no letter.
bool referenceColumn(QStringView reference, qint64 &column)
{
    qint64 n = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 7; ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        n = n * 26 + (c - u'A' + 1);
    }
    if (i == 0)
        return false;
    column = n;
    return true;
}

class TXlsxReader final : public TWorkbookReader {
public:
    explicit TXlsxReader(std::unique_ptr<TZipArchive> archive) : FArchive(std::move(archive)) {}
    bool Open(QString &error);
    bool Cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error) override;

private:
    struct TSheet {
        QString Name, Part;
    };
    bool openSheet(qsizetype index, QString &error);
    bool readRow(qint64 wanted, QString &error);
    // The stream ended at a cut text that is not that cell's: the cell lies
    // past it, or the cut is in another cell that must be read past.
    bool stoppedBefore(qint64 row, qint64 column) const;
    bool sharedString(qint64 index, const QString &cell, QString &text, QString &error);
    bool openSharedStrings(QString &error);

    std::unique_ptr<TZipArchive> FArchive;
    std::vector<TSheet> FSheets;
    qsizetype FActive = 0;
    QString FSharedPart;

    std::unique_ptr<TXmlEntry> FSheetStream;
    qsizetype FSheet = -1; // the sheet FSheetStream reads
    TRowCursor FRows;

    // A text too long ended the stream once: from then on such texts are dropped
    // and the stream reads past them. A stream that ends at one refuses the cell
    // it is in at once; a request for another cell reads anew past it.
    bool FSheetCut = false, FSharedCut = false;
    qint64 FCutRow = 0, FCutColumn = 0; // the cell the sheet's stream ended in; 0: not known
    std::unique_ptr<TXmlEntry> FShared;
    qint64 FSharedNext = 0;              // the index of the next item the stream gives
    QHash<qint64, QString> FSharedFound; // only the items cells asked for
    QSet<qint64> FSharedTooLong;          // items found longer than MaxCellText
};

bool TXlsxReader::Open(QString &error)
{
    QHash<QString, TRelationship> packageRels;
    if (!readRelationships(*FArchive, QString(), packageRels, error))
        return false;
    QString workbookPart;
    for (const TRelationship &r : std::as_const(packageRels))
        if (r.Type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = r.Target;
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!FArchive->Has(workbookPart)) {
        error = QStringLiteral("The zip archive holds no .xlsx workbook (no part \"%1\")").arg(workbookPart);
        return false;
    }
    QHash<QString, TRelationship> rels;
    if (!readRelationships(*FArchive, workbookPart, rels, error))
        return false;
    for (const TRelationship &r : std::as_const(rels))
        if (r.Type.endsWith(QLatin1String("/sharedStrings")))
            FSharedPart = r.Target;

    TXmlEntry workbook;
    if (!workbook.Open(*FArchive, workbookPart, error))
        return false;
    QXmlStreamReader &xml = workbook.Xml();
    bool activeRead = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (named(xml, QLatin1String("sheet"))) {
            const QXmlStreamAttributes a = xml.attributes();
            FSheets.push_back({a.value(QLatin1String("name")).toString(), rels.value(relationshipId(a)).Target});
        } else if (!activeRead && named(xml, QLatin1String("workbookView"))) {
            activeRead = true;
            bool ok = false;
            const qint64 tab = xml.attributes().value(QLatin1String("activeTab")).toLongLong(&ok);
            FActive = ok && tab >= 0 ? qsizetype(std::min<qint64>(tab, 1 << 20)) : 0;
        }
    }
    if (workbook.Failed()) {
        error = workbook.Failure();
        return false;
    }
    if (FSheets.empty()) {
        error = QStringLiteral("The workbook has no sheets");
        return false;
    }
    if (FActive >= qsizetype(FSheets.size()))
        FActive = 0;
    return true;
}

// A new stream over the sheet's part, standing before its first row.
bool TXlsxReader::openSheet(qsizetype index, QString &error)
{
    FSheetStream.reset();
    FSheet = -1;
    FRows = TRowCursor();
    const TSheet &sheet = FSheets[size_t(index)];
    if (sheet.Part.isEmpty()) {
        error = QStringLiteral("The workbook names no part for sheet \"%1\"").arg(sheet.Name);
        return false;
    }
    auto stream = std::make_unique<TXmlEntry>();
    if (!stream->Open(*FArchive, sheet.Part, error, FSheetCut))
        return false;
    QXmlStreamReader &xml = stream->Xml();
    bool inData = false;
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (named(xml, QLatin1String("sheetData"))) {
                inData = true;
                break;
            }
            xml.skipCurrentElement();
        }
    }
    if (stream->Failed()) {
        error = stream->Failure();
        return false;
    }
    // A sheet without cell data (a chart sheet) has only empty cells.
    if (!inData)
        FRows.End();
    FSheetStream = std::move(stream);
    FSheet = index;
    return true;
}

// The next <row> of the sheet in hand, or the end of its data; its cells are
// read only when it does not lie before the wanted row.
bool TXlsxReader::readRow(qint64 wanted, QString &error)
{
    QXmlStreamReader &xml = FSheetStream->Xml();
    qint64 cutColumn = 0; // the cell whose text ended the stream, when known
    FCutRow = FCutColumn = 0;
    const auto failed = [&] {
        if (FSheetStream->StoppedAtCut()) {
            FSheetCut = true;
            if (cutColumn > 0) {
                FCutRow = FRows.RowFirst;
                FCutColumn = cutColumn;
            }
            const QString &sheet = FSheets[size_t(FSheet)].Name;
            error = CellTooLongText(cutColumn > 0 ? QStringLiteral("cell %1 of sheet \"%2\"")
                                                        .arg(CellName(FRows.RowFirst, cutColumn), sheet)
                                                  : QStringLiteral("a cell of sheet \"%1\"").arg(sheet));
        } else {
            error = FSheetStream->Failure();
        }
        return false;
    };
    for (;;) {
        if (!xml.readNextStartElement()) {
            if (FSheetStream->Failed())
                return failed();
            FRows.End();
            return true;
        }
        if (named(xml, QLatin1String("row")))
            break;
        xml.skipCurrentElement();
    }
    bool ok = false;
    const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
    const qint64 next = FRows.RowCount > 0 ? SaturatingAdd(FRows.RowFirst, FRows.RowCount) : FRows.GapStart;
    FRows.TakeRow(ok && r > 0 ? std::min(r, qint64(1) << 40) : next, 1);
    FRows.Cells.clear();
    if (FRows.Behind(wanted)) {
        xml.skipCurrentElement();
        FRows.Pass();
        return FSheetStream->Failed() ? failed() : true;
    }
    qint64 column = 0;
    bool sorted = true;
    while (xml.readNextStartElement()) {
        if (!named(xml, QLatin1String("c"))) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        qint64 byReference = 0;
        if (referenceColumn(a.value(QLatin1String("r")), byReference)) {
            sorted = sorted && byReference > column;
            column = byReference;
        } else {
            column = SaturatingAdd(column, 1);
        }
        const QStringView type = a.value(QLatin1String("t"));
        QString value, inlineText;
        bool haveValue = false, tooLong = false;
        // Should the stream end inside this cell, it was this cell's text.
        const qint64 cutBefore = cutColumn;
        cutColumn = column;
        while (xml.readNextStartElement()) {
            if (named(xml, QLatin1String("v"))) {
                FSheetStream->TakeCut();
                value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                tooLong = tooLong || FSheetStream->TakeCut();
                haveValue = true;
            } else if (named(xml, QLatin1String("is"))) {
                tooLong = !stringItemText(*FSheetStream, inlineText) || tooLong;
            } else {
                xml.skipCurrentElement();
            }
        }
        TCellRun run;
        run.First = column;
        if (!tooLong)
            cutColumn = cutBefore;
        if (tooLong) {
            // Only this cell is refused; the rest of the row reads on.
            run.TooLong = true;
            FRows.Cells.push_back(std::move(run));
            continue;
        }
        if (type == QLatin1String("s")) {
            if (haveValue) {
                run.SharedString = value.trimmed().toLongLong(&ok);
                run.BadReference = !ok || run.SharedString < 0;
            }
        } else if (type == QLatin1String("inlineStr")) {
            run.Text = inlineText;
        } else if (type == QLatin1String("str")) {
            run.Text = unescaped(value);
        } else if (type == QLatin1String("b")) {
            if (haveValue)
                run.Text = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true")
                               ? QStringLiteral("TRUE")
                               : QStringLiteral("FALSE");
        } else if (type == QLatin1String("e") || type == QLatin1String("d")) {
            run.Text = value;
        } else {
            const double number = value.trimmed().toDouble(&ok);
            run.Text = ok ? CellNumberText(number) : value;
        }
        if (!run.Text.isEmpty() || run.SharedString >= 0 || run.BadReference)
            FRows.Cells.push_back(std::move(run));
    }
    if (FSheetStream->Failed())
        return failed();
    if (!sorted)
        std::stable_sort(FRows.Cells.begin(), FRows.Cells.end(),
                         [](const TCellRun &a, const TCellRun &b) { return a.First < b.First; });
    return true;
}

bool TXlsxReader::stoppedBefore(qint64 row, qint64 column) const
{
    return FSheetStream && FSheetStream->StoppedAtCut() && (FCutRow != row || FCutColumn != column);
}

bool TXlsxReader::openSharedStrings(QString &error)
{
    FShared = std::make_unique<TXmlEntry>();
    FSharedNext = 0;
    if (!FShared->Open(*FArchive, FSharedPart, error, FSharedCut)) {
        FShared.reset();
        return false;
    }
    if (!FShared->Xml().readNextStartElement()) {
        error = FShared->Failure();
        FShared.reset();
        return false;
    }
    return true;
}

bool TXlsxReader::sharedString(qint64 index, const QString &cell, QString &text, QString &error)
{
    if (auto it = FSharedFound.constFind(index); it != FSharedFound.cend()) {
        text = *it;
        return true;
    }
    const auto tooLong = [&] {
        error = CellTooLongText(cell);
        return false;
    };
    if (FSharedTooLong.contains(index))
        return tooLong();
    const auto missing = [&] {
        error = QStringLiteral("A cell refers to shared string %1, which the workbook does not hold").arg(index);
        return false;
    };
    if (FSharedPart.isEmpty())
        return missing();
    if ((!FShared || index < FSharedNext) && !openSharedStrings(error))
        return false;
    QXmlStreamReader &xml = FShared->Xml();
    while (xml.readNextStartElement()) {
        if (!named(xml, QLatin1String("si"))) {
            xml.skipCurrentElement();
            continue;
        }
        if (FSharedNext++ < index) {
            xml.skipCurrentElement();
            continue;
        }
        QString found;
        const bool whole = stringItemText(*FShared, found);
        if (!whole && (FShared->StoppedAtCut() || !FShared->Failed())) {
            FSharedTooLong.insert(index);
            if (FShared->StoppedAtCut()) {
                FSharedCut = true;
                FShared.reset();
            }
            return tooLong();
        }
        if (FShared->Failed())
            break;
        FSharedFound.insert(index, found);
        text = found;
        return true;
    }
    if (FShared->Failed()) {
        // An earlier item too long ended the stream: a new one reads past it.
        if (FShared->StoppedAtCut()) {
            FSharedCut = true;
            FShared.reset();
            return sharedString(index, cell, text, error);
        } else {
            error = FShared->Failure();
        }
        FShared.reset();
        return false;
    }
    FShared.reset();
    return missing();
}

bool TXlsxReader::Cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error)
{
    qsizetype index = FActive;
    if (!sheet.isEmpty()) {
        const auto it = std::find_if(FSheets.begin(), FSheets.end(),
                                     [&](const TSheet &s) { return SameSheetName(s.Name, sheet); });
        if (it == FSheets.end()) {
            error = QStringLiteral("The workbook has no sheet \"%1\"").arg(sheet);
            return false;
        }
        index = it - FSheets.begin();
    }
    if (FSheet != index && !openSheet(index, error))
        return false;
    for (;;) {
        switch (FRows.Seek(row)) {
        case TRowCursor::TSeek::Found: {
            const TCellRun *run = FRows.Holds(row) ? FRows.Find(column) : nullptr;
            if (!run)
                return true;
            if (run->BadReference) {
                error = QStringLiteral("A cell in sheet \"%1\" refers to a shared string by no number")
                            .arg(FSheets[size_t(index)].Name);
                return false;
            }
            const QString cell =
                QStringLiteral("cell %1 of sheet \"%2\"").arg(CellName(row, column), FSheets[size_t(index)].Name);
            if (run->TooLong) {
                error = CellTooLongText(cell);
                return false;
            }
            if (run->SharedString >= 0)
                return sharedString(run->SharedString, cell, text, error);
            text = run->Text;
            return true;
        }
        case TRowCursor::TSeek::Restart:
            if (!openSheet(index, error))
                return false;
            break;
        case TRowCursor::TSeek::NeedRow:
            if (!readRow(row, error)) {
                const bool readPast = stoppedBefore(row, column);
                FSheetStream.reset();
                FSheet = -1;
                // The stream reads past cut texts from now on, so this happens once.
                if (readPast && openSheet(index, error))
                    break;
                return false;
            }
            break;
        }
    }
}

} // namespace

std::unique_ptr<TWorkbookReader> OpenXlsxWorkbook(std::unique_ptr<TZipArchive> archive, QString &error)
{
    auto reader = std::make_unique<TXlsxReader>(std::move(archive));
    if (!reader->Open(error))
        return nullptr;
    return reader;
}

} // namespace orv
