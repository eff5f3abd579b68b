// How the test wizard library keeps texts in the settings file: \\ \r \n \q (")
// \z (Ctrl-Z) \_ (a blank at either end). Shared by the library and its tests.
#pragma once

#include <QString>

namespace orv::testing {

inline QString EscapeWizardText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'"')
            out += QLatin1String("\\q");
        else if (c == QChar(26))
            out += QLatin1String("\\z");
        else if (c == u' ' && (i == 0 || i == text.size() - 1))
            out += QLatin1String("\\_");
        else
            out += c;
    }
    return out;
}

inline QString UnescapeWizardText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i].unicode()) {
        case u'r': out += QLatin1Char('\r'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'q': out += QLatin1Char('"'); break;
        case u'z': out += QChar(26); break;
        case u'_': out += QLatin1Char(' '); break;
        default: out += text[i]; break;
        }
    }
    return out;
}

} // namespace orv::testing
