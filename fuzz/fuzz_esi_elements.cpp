// Any bytes as the texts the ESI elements read: a CSV line, a date format, a day
// offset, a cell range and an arithmetic op. Cells written back quoted split into
// the same cells; a format fails only over a quote; the arithmetic answers the
// same twice and never throws.
#include "aids/esi/esi_cells.h"
#include "aids/esi/esi_date_format.h"
#include "aids/esi/esi_math.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void checkCells(const QString &line, QChar quote, QChar separator)
{
    const QStringList cells = orv::SplitCSVLine(line, quote, separator);
    if (quote == separator)
        return;
    QString written;
    for (qsizetype k = 0; k < cells.size(); ++k) {
        if (k > 0)
            written += separator;
        written += quote + QString(cells[k]).replace(quote, QString(2, quote)) + quote;
    }
    if (orv::SplitCSVLine(written, quote, separator) != cells)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orv;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkCells(text, u'"', u',');
    if (text.size() >= 2 && text[0].unicode() > 31 && text[1].unicode() > 31)
        checkCells(text.mid(2), text[0], text[1]);

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString out;
    const bool formatted = FormatEsiDateTime(text, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), us, out);
    if (!formatted && !text.contains(u'"') && !text.contains(u'\''))
        std::abort();

    double days = 0;
    if (ParseEsiDayOffset(text, days) && !(std::fabs(days) < 1e8))
        std::abort();
    TEsiCellRange range;
    if (ParseEsiCellRange(text, range, [](const QString &s) { return s; }) &&
        (range.R1 < 0 || range.C1 < 0 || range.R2 < 0 || range.C2 < 0))
        std::abort();

    static TEsiMathParser parser;
    QHash<QString, double> values;
    for (const QString &reference : EsiMathReferences(text))
        values.insert(reference.toLower(), double(reference.size()));
    const QLocale de(QLocale::German, QLocale::Germany);
    for (const QLocale &locale : {us, de}) {
        try {
            double first = 0, second = 0;
            const bool ok = parser.Solve(text, values, locale, first);
            if (parser.Solve(text, values, locale, second) != ok)
                std::abort();
            if (ok && !text.contains(QLatin1String("RANDOM"), Qt::CaseInsensitive) && !std::isnan(first) &&
                first != second)
                std::abort();
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
