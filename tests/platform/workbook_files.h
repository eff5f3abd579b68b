// Workbook files written with libzip for the spreadsheet link's tests and its
// probe: a two-sheet .ods and .xlsx, the second sheet active, with shared and
// inline strings, repeated rows and cells, a merged cell and two-line cells.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <zip.h>

namespace orvtest {

using TZipEntries = std::vector<std::pair<QString, QByteArray>>;

// The entries in order, "mimetype" stored and the others deflated, as
// spreadsheet programs write them. False when the file cannot be written.
inline bool WriteZip(const QString &path, const TZipEntries &entries)
{
    // The path is removed first because ZIP_EXCL makes zip_open fail on an existing file. With the
    // removal, a second call for the same path replaces the workbook. If the removal fails, the
    // open fails too and the caller gets false.
    QFile::remove(path);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!z)
        return false;
    // The vector's order becomes the order in the archive, so a caller that needs "mimetype" first
    // has to put it first.
    for (const auto &[name, bytes] : entries) {
        // libzip reads the buffer when it closes the archive, and frees it then.
        void *copy = bytes.isEmpty() ? nullptr : malloc(size_t(bytes.size()));
        // An empty entry keeps a null pointer with length 0, which libzip accepts as an empty
        // file. A failed malloc leaves null with a length above 0, which zip_source_buffer
        // refuses, so it ends in the error branch below.
        if (copy)
            memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // The last argument hands the copy to the source, which then frees it. It is 0 for an
        // empty entry, where there is nothing to free.
        zip_source_t *source = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), copy ? 1 : 0);
        const zip_int64_t index =
            source ? zip_file_add(z, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // Ownership decides the clean-up. A source that was made but not added still belongs to
        // this function and takes the copy with it when freed; without a source the copy itself
        // must be freed. Once zip_file_add succeeds the archive owns the source, so zip_discard
        // releases the entries of earlier rounds and writes nothing.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            else
                free(copy);
            zip_discard(z);
            return false;
        }
        // The method can be set only once the entry has its index. Level 0 asks for the method's
        // default level, not for no compression.
        zip_set_file_compression(z, zip_uint64_t(index), name == QLatin1String("mimetype") ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The archive is written here and not in the loop, so a full disk or an unwritable folder may
    // show only in this result.
    return zip_close(z) == 0;
}

// Attribute text for a root element, shared by content.xml and settings.xml. It ends without a
// space, so what follows must begin with one or with the closing bracket.
inline const char *OdsNamespaces()
{
    return "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"";
}

// An .ods whose content.xml holds the given tables inside office:spreadsheet,
// with "ActiveTable" set when activeTable is not empty.
inline TZipEntries OdsEntries(const QByteArray &tables, const QByteArray &activeTable = "")
{
    // The type entry goes in first, where the OpenDocument package format wants it, and WriteZip
    // keeps that order.
    TZipEntries entries;
    entries.push_back({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"});
    // The tables go in as they are, so the caller must pass well-formed, escaped XML. They stand
    // between two elements that are not tables, and a style block comes before the body, so a
    // reader has to pick tables by element name and not by position.
    entries.push_back({QStringLiteral("content.xml"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ")
                           + OdsNamespaces()
                           + " office:version=\"1.2\"><office:automatic-styles><style/></office:automatic-styles>"
                             "<office:body><office:spreadsheet><table:calculation-settings/>"
                           + tables + "<table:named-expressions/></office:spreadsheet></office:body></office:document-content>"});
    // Without a name the whole settings.xml entry is left out, not written with an empty value. A
    // reader must therefore cope with the part being absent.
    if (!activeTable.isEmpty())
        entries.push_back({QStringLiteral("settings.xml"),
                           QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings ")
                               + OdsNamespaces()
                               + "><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
                                 "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
                                 "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
                                 "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">"
                               + activeTable
                               + "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
                                 "</config:config-item-set></office:settings></office:document-settings>"});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                       "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"});
    return entries;
}

// The sample's first sheet: a header row, repeats, a merged cell, two-line
// cells, text:s/tab/line-break, a note, a row group and LibreOffice's long run
// of empty rows at the end.
inline QByteArray OdsSampleAlpha()
{
    // Repeats expanded, the rows are: 1 with a1 and 2.5 (shown as 2.50); 2 to 4 with rep, rep, an
    // empty cell and x; 5 with merged over two columns, a covered cell and after; 6 with the text
    // cases; 7 in the group, whose values stand only in attributes. The closing run is 1048000
    // rows of 1024 cells, over a billion, so a reader must not expand it. In row 6, text:s with a
    // count of 3 stands for three spaces, and the note's paragraph lies inside the cell's own
    // paragraph.
    return "<table:table table:name=\"Alpha\"><table:table-column table:number-columns-repeated=\"4\"/>"
           "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a1</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"float\" office:value=\"2.5\"><text:p>2.50</text:p></table:table-cell>"
           "</table:table-row>"
           "<table:table-row table:number-rows-repeated=\"3\">"
           "<table:table-cell table:number-columns-repeated=\"2\"><text:p>rep</text:p></table:table-cell>"
           "<table:table-cell/><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
           "<table:table-row><table:table-cell table:number-columns-spanned=\"2\"><text:p>merged</text:p></table:table-cell>"
           "<table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>"
           "<table:table-cell><text:p>after</text:p></table:table-cell></table:table-row>"
           "<table:table-row><table:table-cell><text:p>line one</text:p><text:p>line two</text:p></table:table-cell>"
           "<table:table-cell><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d</text:p></table:table-cell>"
           "<table:table-cell><text:p>\n   <text:span>sp</text:span>an<office:annotation><text:p>note</text:p>"
           "</office:annotation>  x  y</text:p></table:table-cell>"
           "<table:table-cell><text:p>end<text:line-break/></text:p></table:table-cell></table:table-row>"
           "<table:table-row-group><table:table-row>"
           "<table:table-cell office:value-type=\"float\" office:value=\"7\"/>"
           "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
           "</table:table-row></table:table-row-group>"
           "<table:table-row table:number-rows-repeated=\"1048000\">"
           "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row></table:table>";
}

// The second cell's text is split by a span, so "beta two" comes out whole only if nested text is
// gathered too.
inline QByteArray OdsSampleBeta()
{
    return "<table:table table:name=\"Beta\"><table:table-row><table:table-cell><text:p>beta one</text:p>"
           "</table:table-cell><table:table-cell><text:p>beta <text:span>two</text:span></text:p></table:table-cell>"
           "</table:table-row></table:table>";
}

// The active name must equal the table:name that OdsSampleBeta writes. As Alpha comes first in the
// file, a reader that ignores the setting shows a1 where "beta one" is expected.
inline TZipEntries OdsSample()
{
    return OdsEntries(OdsSampleAlpha() + OdsSampleBeta(), "Beta");
}

// The default namespace serves the sheet, workbook and shared-string parts alike. The r prefix is
// needed by the r:id attributes of the sheet list.
inline const char *XlsxMainNs()
{
    return "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
}

// Wraps ready-made row elements in a worksheet part. The dimension is the same A1:D5 whatever rows
// are given, and the second sample sheet fills only A1 and B1, so it says nothing sure about the
// cells present.
inline QByteArray XlsxSheet(const QByteArray &rows)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ") + XlsxMainNs()
           + "><dimension ref=\"A1:D5\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
             "<cols><col min=\"1\" max=\"4\" width=\"12\"/></cols><sheetData>"
           + rows + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// An .xlsx with the given sheets (name, part content) and shared-string items;
// the second sheet's part is named by an absolute target, the others relative.
inline TZipEntries XlsxEntries(const std::vector<std::pair<QByteArray, QByteArray>> &sheets, const QByteArray &sharedItems,
                               int activeTab)
{
    // Serves as the stem of each relationship type below; the kind, such as "/worksheet", is
    // appended to it.
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray sheetList, rels, types;
    // One pass builds the sheet list, the relationships and the content types, so their numbers
    // agree. Index 0 gives sheetId 1, rId1 and sheet1.xml.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        // The name is not escaped here; a caller that wants an ampersand or a quote in it must
        // pass the entity.
        sheetList += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        // For index 1 the target is /xl/worksheets/sheet2.xml, counted from the package root; for
        // index 0 it is worksheets/sheet1.xml, counted from the workbook's folder xl. Both lead to
        // the same folder, so a reader has to handle the two forms.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs + "/worksheet\" Target=\""
                + (i == 1 ? "/xl/worksheets/sheet" : "worksheets/sheet") + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
                 + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    // The letter after rId keeps these two ids apart from the numbered ones of the sheets.
    rels += "<Relationship Id=\"rIdS\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // An external target names no entry of the archive, so a reader that looks up every target as
    // a part would miss here.
    rels += "<Relationship Id=\"rIdL\" Type=\"" + relNs + "/hyperlink\" Target=\"http://example.invalid/\" TargetMode=\"External\"/>";
    TZipEntries entries;
    entries.push_back({QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                           + types + "</Types>"});
    // This rId1 does not clash with the first sheet's, since ids count only within their own .rels
    // part.
    entries.push_back({QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\""
                           + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    // activeTab counts from 0 while the sheet ids count from 1: the value 1 means the sheet with
    // rId2.
    entries.push_back({QStringLiteral("xl/workbook.xml"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook ") + XlsxMainNs()
                           + "><workbookPr/><bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab)
                           + "\"/></bookViews><sheets>" + sheetList + "</sheets><calcPr calcId=\"0\"/></workbook>"});
    entries.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           + rels + "</Relationships>"});
    entries.push_back({QStringLiteral("xl/sharedStrings.xml"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst ") + XlsxMainNs() + ">" + sharedItems
                           + "</sst>"});
    // The entry name uses the same i + 1 as the targets and content types above; change one and
    // the workbook points at a part that is not there.
    for (size_t i = 0; i < sheets.size(); ++i)
        entries.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets[i].second});
    return entries;
}

// Cells refer to these items by position from 0, so a new item belongs at the end, or the numbers
// in the sample sheets shift.
inline QByteArray XlsxSampleShared()
{
    // Item 1 reads "Rich text" from three runs, with the phonetic text no part of it. In item 3,
    // _x005F_ is an escaped underscore, so the text holds a literal "_x0041_" and not the letter
    // A, and _x000D_ is a carriage return before the line feed. Item 4 ends in a line break.
    return "<si><t>shared zero</t></si>"
           "<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space=\"preserve\">ch </t></r><r><t>text</t></r>"
           "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh><phoneticPr fontId=\"1\"/></si>"
           "<si><t>two\nlines</t></si>"
           "<si><t>under_x005F_x0041_score and_x000D_\nbreak</t></si>"
           "<si><t>end\n</t></si>";
}

inline QByteArray XlsxSampleFirst()
{
    // Row 1 leaves out B1, and row 2 is missing altogether. Row 3 has B3 before A3, so the
    // reference and not the order places a cell. Row 4 has no references, so its cells count on
    // from A4 to D4; its last number has 19 digits, more than a double keeps. In row 5 the two
    // inline runs join to "inline", a line break and "rich".
    return XlsxSheet("<row r=\"1\" spans=\"1:4\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                     "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"D1\"><v>0.1</v></c></row>"
                     "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"A3\" t=\"b\"><v>1</v></c>"
                     "<c r=\"C3\" t=\"b\"><v>0</v></c></row>"
                     "<row r=\"4\"><c t=\"str\"><f>A1</f><v>formula text</v></c><c t=\"e\"><v>#DIV/0!</v></c>"
                     "<c s=\"1\"><v>45292</v></c><c><v>1234567.891234567891</v></c></row>"
                     "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>2</v></c><c r=\"B5\" t=\"s\"><v>3</v></c>"
                     "<c r=\"C5\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line\nrich</t></r></is></c>"
                     "<c r=\"D5\" t=\"s\"><v>4</v></c></row>");
}

// B1 uses shared item 0, as A1 of the first sheet does, because one string table serves the whole
// workbook.
inline QByteArray XlsxSampleSecond()
{
    return XlsxSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second sheet</t></is></c>"
                     "<c r=\"B1\" t=\"s\"><v>0</v></c></row>");
}

// The counterpart of OdsSample: tab 1 is "Second", so a reader that takes the first sheet is found
// out here too.
inline TZipEntries XlsxSample()
{
    return XlsxEntries({{"First", XlsxSampleFirst()}, {"Second", XlsxSampleSecond()}}, XlsxSampleShared(), 1);
}

} // namespace orvtest
