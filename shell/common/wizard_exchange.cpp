// The texts the program builds around the wizard exchange file.
#include "shell/common/wizard_exchange.h"

#include "shell/common/tag_strings.h"

#include <algorithm>

namespace orv {

namespace {

bool isWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

} // namespace

void SplitWizardResult(const QString &text, int result, QString &opening, QString &closing)
{
    const qsizetype at = std::clamp<qsizetype>(result, 0, text.size());
    opening = text.left(at);
    closing = text.mid(at);
}

QString FirstTagOf(const QString &opening)
{
    const qsizetype gt = opening.indexOf(u'>');
    return gt < 0 ? opening : opening.left(gt + 1);
}

QString ClosingTagPattern(const QString &innerText)
{
    const QString trimmed = innerText.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !isWhite(trimmed[end]))
        ++end;
    if (end == 0)
        return QString();
    // \s stays outside a class: in the editor's engine "[\s]" is the letter s.
    return QStringLiteral("\"</\"") + CaseInsensitivePattern(trimmed.left(end)) + QStringLiteral("\\s*[>]");
}

} // namespace orv
