// The edited tag as the font, e-mail and link wizards take it apart and write
// it again: any exchange text gives outputs whose split holds after the
// program reads them back, the faces and the e-mail address come back whole,
// and the element's text is part of the tag.
#include "platform/wizard_exchange.h"
#include "wizards/font_link_output.h"
#include "wizards/wizard_routines.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace orv;

namespace {

void check(bool holds, int line = __builtin_LINE())
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_wizard_tag.cpp:%d does not hold\n", line);
        std::abort();
    }
}

// What a written value reads back as: the program quotes it, the wizards unquote it.
bool survivesQuoting(const QString &value)
{
    return !(value.contains(u'"') && value.contains(u'\''));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = ReadExchangeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    check(text.contains(GetElementText(text)));

    TAttributeList attributes;
    SplitTagAttributes(text, attributes);
    const int count = attributes.Count();
    // Sorted, and no entry twice, as Qt compares them without regard to case;
    // the list's search by halves finds what a scan from the start finds.
    const QStringList &entries = attributes.Entries();
    for (int i = 1; i < count; ++i)
        check(entries[i - 1].compare(entries[i], Qt::CaseInsensitive) < 0);
    for (const QString &name : {QStringLiteral("size="), QStringLiteral("color="), QStringLiteral("face=")}) {
        int scanned = -1;
        for (int i = 0; i < count && scanned < 0; ++i)
            if (entries[i].startsWith(name, Qt::CaseInsensitive))
                scanned = i;
        check(attributes.IndexOfFirstStartingWith(name) == scanned);
    }
    TFontTagValues font;
    font.Caption = QStringLiteral("Font");
    font.IsNewTag = false;
    font.Size = TakeAttribute(attributes, QStringLiteral("size"));
    font.ColorName = TakeAttribute(attributes, QStringLiteral("color"));
    const QString face = TakeAttribute(attributes, QStringLiteral("face"));
    const QStringList faces = SplitFaces(face);
    QString rejoined = faces.value(0);
    if (face.count(u',') >= 1)
        rejoined += u',' + faces.value(1);
    if (face.count(u',') >= 2)
        rejoined += u',' + faces.value(2);
    check(faces.size() == 3 && rejoined == face);
    font.Face = faces[0];
    font.FaceAlt = faces[1];
    font.FaceAltAlt = faces[2];
    check(attributes.Count() <= count);
    font.Remaining = attributes.Entries();
    const TWizardText fontTag = FontTagOutput(font);
    check(fontTag.Split == fontTag.Text.size() && fontTag.Text.startsWith(QStringLiteral("<Font")) &&
          fontTag.Text.endsWith(u'>') &&
          ReadExchangeText((fontTag.Text + QStringLiteral("\r\n")).toUtf8()).size() == fontTag.Split);

    const QString href = TakeAttribute(attributes, QStringLiteral("href"));
    const TMailAddress mail = SplitMailHref(href);
    check(!mail.Address.contains(QStringLiteral("?subject="), Qt::CaseInsensitive));
    const TWizardText link = EmailLinkOutput(mail.Address, mail.Subject, attributes.Entries(), GetElementText(text));
    // Through the exchange file the program gets the closing tag alone after the split.
    const QString readBack = ReadExchangeText((link.Text + QStringLiteral("\r\n")).toUtf8());
    check(readBack.mid(link.Split) == QStringLiteral("</A>"));
    // The address written alone reads back as it was taken, its line ends as
    // the program reads them (a CR LF taken is one CR written).
    const TWizardText alone = EmailLinkOutput(mail.Address, mail.Subject, {}, QString());
    const QString value = QStringLiteral("mailto:") + mail.Address +
                          (mail.Subject.isEmpty() ? QString() : QStringLiteral("?subject=") + mail.Subject);
    if (survivesQuoting(value)) {
        TAttributeList again;
        SplitTagAttributes(alone.Text, again);
        const TMailAddress back = SplitMailHref(TakeAttribute(again, QStringLiteral("HREF")));
        const TMailAddress taken = SplitMailHref(AsReadBack(value));
        check(back.Address == taken.Address && back.Subject == taken.Subject);
    }
    return 0;
}
