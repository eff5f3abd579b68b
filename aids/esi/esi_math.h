// The arithmetic of "esimath": our own reading of its expression language
// (names without case, DIV and MOD, the user's decimal separator) handed to the
// expression evaluator as an expression it knows.
#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

namespace mu {
class Parser;
}

namespace orv {

// The distinct "#name#" references of an op text, in order of first use.
QStringList EsiMathReferences(const QString &op);

class TEsiMathParser {
public:
    TEsiMathParser();
    ~TEsiMathParser();
    TEsiMathParser(const TEsiMathParser &) = delete;
    TEsiMathParser &operator=(const TEsiMathParser &) = delete;

    // The op text without blanks. References are looked up lower-cased in values.
    // False when the text is no expression of the language or the evaluator
    // fails on it; a non-finite value is returned as it came.
    bool Solve(const QString &op, const QHash<QString, double> &values, const QLocale &locale, double &result);

private:
    std::unique_ptr<mu::Parser> FParser;
    // The single-letter variables and the references, as the evaluator reads them.
    double FLetters[8] = {};
    std::unique_ptr<double[]> FReferences;
    int FReferenceRoom = 0;
};

// The shortest form with up to 15 significant digits, the locale's decimal separator.
QString EsiMathValueText(double value, const QLocale &locale);

} // namespace orv
