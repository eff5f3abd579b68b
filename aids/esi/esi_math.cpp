/*
 * Turns an op text into an expression muParser knows and evaluates it. Solve gathers the op's
 * references, insists that each has a value, lets translate rewrite the text token by token, binds
 * the references as variables _R0, _R1 and so on, and then evaluates. The names in words(), the
 * letters in kLetters and the names the constructor registers have to agree, since translate
 * passes on what words() lists and muParser matches names with case. The parser reads variables
 * through stored addresses, so the arrays behind them must stay in place while an expression runs.
 */
#include "aids/esi/esi_math.h"

#include <muParser.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace orv {

namespace {

// Letter k is the variable held in FLetters[k]. The constructor's loop runs to 8, so a new letter
// also means changing that count, the array size and words().
constexpr char kLetters[] = "ABCDETXY";

double fnAbs(double x) { return std::fabs(x); }
double fnArcTan(double x) { return std::atan(x); }
// The angle of the point (x, y) from the positive x axis.
double fnArg(double x, double y) { return std::atan2(y, x); }
double fnCeil(double x) { return std::ceil(x); }
double fnCos(double x) { return std::cos(x); }
double fnCosh(double x) { return std::cosh(x); }
double fnCotan(double x) { return 1.0 / std::tan(x); }
double fnExp(double x) { return std::exp(x); }
double fnFloor(double x) { return std::floor(x); }
double fnHeav(double x) { return x >= 0 ? 1.0 : 0.0; }
double fnTrunc(double x) { return std::trunc(x); }
// The exponent loses its fraction first, so INTPOWER(2, 3.9) is 8.
double fnIntPower(double x, double n) { return std::pow(x, std::trunc(n)); }
double fnLn(double x) { return std::log(x); }
double fnLog10(double x) { return std::log10(x); }
double fnLog2(double x) { return std::log2(x); }
// The base comes first: LOGN(2, 8) is 3.
double fnLogN(double base, double x) { return std::log(x) / std::log(base); }
// Takes a varying number of arguments; n must be at least 1, as the result of max_element is
// dereferenced.
double fnMax(const double *values, int n) { return *std::max_element(values, values + n); }
double fnMin(const double *values, int n) { return *std::min_element(values, values + n); }
// An angle brought into (-PI, PI].
double fnPh(double x)
{
    const double turn = 2 * std::numbers::pi;
    // fmod keeps the sign of x and stays within one turn either side of 0, so a single correction
    // is enough: 1.5 PI becomes -0.5 PI, and -PI becomes PI.
    double r = std::fmod(x, turn);
    if (r > std::numbers::pi)
        r -= turn;
    else if (r <= -std::numbers::pi)
        r += turn;
    return r;
}
double fnPower(double x, double y) { return std::pow(x, y); }
// A number from 0 up to, not including, x.
double fnRandom(double x) { return QRandomGenerator::global()->generateDouble() * x; }
// Halves away from zero.
double fnRnd(double x) { return std::round(x); }
double fnSign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }
double fnSin(double x) { return std::sin(x); }
double fnSinh(double x) { return std::sinh(x); }
double fnSqr(double x) { return x * x; }
double fnSqrt(double x) { return std::sqrt(x); }
double fnTan(double x) { return std::tan(x); }
double fnZero(double x) { return x == 0 ? 1.0 : 0.0; }
// Integer division and remainder of the whole quotient, both with the dividend's sign.
double opDiv(double a, double b) { return std::trunc(a / b); }
// 7 MOD -3 is 1 and -7 MOD 3 is -1. A zero divisor gives NaN here, while DIV gives an infinity, or
// NaN for 0 DIV 0.
double opMod(double a, double b) { return b == 0 ? std::nan("") : std::fmod(a, b); }

// Longest first, so that SINH wins over SIN and EXP over E.
const std::vector<QString> &words()
{
    static const std::vector<QString> list = [] {
        std::vector<QString> w = {
            "ABS",  "ARCTAN", "ARG",    "CEIL", "COS",  "COSH", "COTAN", "EXP",   "FLOOR", "HEAV", "INT",
            "INTPOWER", "LN", "LOG10",  "LOG2", "LOGN", "MAX",  "MIN",   "PH",    "POWER", "RANDOM", "RND",
            "SIGN", "SIN",    "SINH",   "SQR",  "SQRT", "TAN",  "TRUNC", "ZERO",  "DIV",   "MOD",  "PI",
            "A",    "B",      "C",      "D",    "E",    "T",    "X",     "Y"};
        std::stable_sort(w.begin(), w.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return w;
    }();
    return list;
}

// ASCII digits only: translate narrows them to char, which would spoil the digits of other scripts
// that QChar::isDigit accepts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The op text as the evaluator reads it: tokens apart, numbers with ".", the
// argument separator ",", DIV and MOD as "div" and "mod", references as "_Rn".
bool translate(const QString &op, const QHash<QString, qsizetype> &referenceIndex, const QLocale &locale,
               std::string &out)
{
    const QChar point = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint()[0];
    // A decimal comma leaves the semicolon to part arguments: "max(1,5;2)" then becomes " MAX( 1.5
    // , 2 )".
    const QChar argumentSeparator = point == u',' ? QChar(u';') : QChar(u',');
    const QString upper = op.toUpper();
    std::string result;
    // An argument separator outside brackets would make the evaluator return several values.
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = upper.size();
    while (i < n) {
        const QChar c = upper[i];
        if (isDigit(c) || (c == point && i + 1 < n && isDigit(upper[i + 1]))) {
            std::string number;
            while (i < n && isDigit(upper[i]))
                number += char(upper[i++].unicode());
            if (i < n && upper[i] == point) {
                number += '.';
                ++i;
                while (i < n && isDigit(upper[i]))
                    number += char(upper[i++].unicode());
            }
            // An exponent only where digits follow; else the E is the variable.
            if (i < n && upper[i] == u'E') {
                // j looks ahead while i stays put, so nothing is consumed unless digits follow:
                // "2E+3" becomes " 2e+3", but "2E+X" becomes " 2 E + X".
                qsizetype j = i + 1;
                if (j < n && (upper[j] == u'+' || upper[j] == u'-'))
                    ++j;
                if (j < n && isDigit(upper[j])) {
                    number += 'e';
                    for (qsizetype k = i + 1; k < j; ++k)
                        number += char(upper[k].unicode());
                    i = j;
                    while (i < n && isDigit(upper[i]))
                        number += char(upper[i++].unicode());
                }
            }
            result += ' ' + number;
            continue;
        }
        if (c == u'#') {
            // The name is looked up with both its "#" signs and in lower case, as Solve built the
            // index. Text between two signs that EsiMathReferences did not accept is not in the
            // index and fails the op.
            const qsizetype end = op.indexOf(u'#', i + 1);
            if (end < 0)
                return false;
            const auto found = referenceIndex.constFind(op.mid(i, end - i + 1).toLower());
            if (found == referenceIndex.constEnd())
                return false;
            result += " _R" + std::to_string(*found);
            i = end + 1;
            continue;
        }
        if (c == argumentSeparator) {
            if (depth == 0)
                return false;
            result += " ,";
            ++i;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'(' || c == u')') {
            // The evaluator takes a function's bracket only right after its name.
            if (c != u'(')
                result += ' ';
            result += char(c.unicode());
            ++i;
            continue;
        }
        bool matched = false;
        for (const QString &word : words()) {
            if (QStringView(upper).mid(i, word.size()) == word) {
                // The constructor registers these two as operators under lower-case names. The
                // blank in front keeps tokens apart: "7DIVA" becomes " 7 div A".
                if (word == u"DIV" || word == u"MOD")
                    result += ' ' + word.toLower().toStdString();
                else
                    result += ' ' + word.toStdString();
                i += word.size();
                matched = true;
                break;
            }
        }
        // A blank, a comparison sign or an unknown name ends up here and fails the whole op. out
        // is written only after the last token, so it keeps its old content on failure.
        if (!matched)
            return false;
    }
    out = result;
    return true;
}

} // namespace

QStringList EsiMathReferences(const QString &op)
{
    static const QRegularExpression reference(QStringLiteral("#[a-zA-Z0-9_-]+#"));
    QStringList found;
    for (auto it = reference.globalMatch(op); it.hasNext();) {
        const QString text = it.next().captured(0);
        // The first spelling is kept, so "#A#+#b#*#a#" gives "#A#" and "#b#". The position in this
        // list becomes the number in "_Rn".
        if (!found.contains(text, Qt::CaseInsensitive))
            found << text;
    }
    return found;
}

TEsiMathParser::TEsiMathParser() : FParser(std::make_unique<mu::Parser>())
{
    mu::Parser &p = *FParser;
    p.DefineFun("ABS", fnAbs);
    p.DefineFun("ARCTAN", fnArcTan);
    p.DefineFun("ARG", fnArg);
    p.DefineFun("CEIL", fnCeil);
    p.DefineFun("COS", fnCos);
    p.DefineFun("COSH", fnCosh);
    p.DefineFun("COTAN", fnCotan);
    p.DefineFun("EXP", fnExp);
    p.DefineFun("FLOOR", fnFloor);
    p.DefineFun("HEAV", fnHeav);
    p.DefineFun("INT", fnTrunc);
    p.DefineFun("INTPOWER", fnIntPower);
    p.DefineFun("LN", fnLn);
    p.DefineFun("LOG10", fnLog10);
    p.DefineFun("LOG2", fnLog2);
    p.DefineFun("LOGN", fnLogN);
    p.DefineFun("MAX", fnMax);
    p.DefineFun("MIN", fnMin);
    p.DefineFun("PH", fnPh);
    p.DefineFun("POWER", fnPower);
    // The false tells muParser not to fold a call with a constant argument, such as RANDOM(6),
    // into a constant.
    p.DefineFun("RANDOM", fnRandom, false);
    p.DefineFun("RND", fnRnd);
    p.DefineFun("SIGN", fnSign);
    p.DefineFun("SIN", fnSin);
    p.DefineFun("SINH", fnSinh);
    p.DefineFun("SQR", fnSqr);
    p.DefineFun("SQRT", fnSqrt);
    p.DefineFun("TAN", fnTan);
    p.DefineFun("TRUNC", fnTrunc);
    p.DefineFun("ZERO", fnZero);
    p.DefineOprt("div", opDiv, mu::prMUL_DIV, mu::oaLEFT);
    p.DefineOprt("mod", opMod, mu::prMUL_DIV, mu::oaLEFT);
    p.DefineConst("PI", std::numbers::pi);
    for (int k = 0; k < 8; ++k)
        p.DefineVar(std::string(1, kLetters[k]), &FLetters[k]);
}

// Defined here because the header only declares mu::Parser, and unique_ptr needs the complete type
// to delete it.
TEsiMathParser::~TEsiMathParser() = default;

// Every failure returns before result is assigned, so the caller's variable is left as it was.
bool TEsiMathParser::Solve(const QString &op, const QHash<QString, double> &values, const QLocale &locale,
                           double &result)
{
    const QStringList references = EsiMathReferences(op);
    QHash<QString, qsizetype> index;
    for (qsizetype k = 0; k < references.size(); ++k)
        index.insert(references[k].toLower(), k);
    for (const QString &reference : references)
        if (!values.contains(reference.toLower()))
            return false;
    std::string expression;
    if (!translate(op, index, locale, expression) || expression.empty())
        return false;
    try {
        mu::Parser &p = *FParser;
        // The letters are known names without a value of their own: "X+2" gives 2.
        std::fill(std::begin(FLetters), std::end(FLetters), 0.0);
        // The reference variables of the last op go; room for this op's is kept stable.
        for (int k = 0; k < FReferenceRoom; ++k)
            p.RemoveVar("_R" + std::to_string(k));
        // The array only grows. Replacing it frees the old one, so this has to come after the old
        // variables are removed and before the new ones are bound to its elements.
        if (references.size() > FReferenceRoom) {
            FReferenceRoom = int(references.size());
            FReferences = std::make_unique<double[]>(size_t(FReferenceRoom));
        }
        for (qsizetype k = 0; k < references.size(); ++k) {
            FReferences[size_t(k)] = values.value(references[k].toLower());
            p.DefineVar("_R" + std::to_string(k), &FReferences[size_t(k)]);
        }
        p.SetExpr(expression);
        result = p.Eval();
        return true;
    } catch (const mu::Parser::exception_type &) {
        return false;
    }
}

QString EsiMathValueText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    // With group separators, translate could not read the text back as one number.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // No "-0".
    if (value == 0)
        value = 0;
    return plain.toString(value, 'g', 15);
}

} // namespace orv
