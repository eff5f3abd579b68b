// What the body and image wizards write.
#include "wizards/body_image_output.h"

#include "platform/attribute_quotes.h"
#include "platform/link_paths.h"
#include "wizards/wizard_routines.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

// Builds the text of a BODY or IMG tag from plain values, and holds the rules for the size fields,
// the alt text and the recent pictures. Nothing here touches a widget or keeps state: the dialog
// fills a struct, calls one function and gets back the text with its split. Both tag functions
// append attributes in a fixed order to one string, and pass the finished opening through
// AsReadBack before they measure it.
constexpr int kRecentLimit = 50;

void appendColor(QString &text, const char *name, const QString &value)
{
    // The word is matched by case: "default" is dropped, while "Default" would be written as a
    // colour.
    if (!value.isEmpty() && value != QLatin1String("default"))
        text += QuotedAttribute(QString::fromLatin1(name), value);
}

void appendFilled(QString &text, const char *name, const QString &value)
{
    if (!value.isEmpty())
        text += QuotedAttribute(QString::fromLatin1(name), value);
}

void appendChecked(QString &text, const char *name, const TCheckedAttribute &attribute)
{
    if (attribute.Ticked)
        appendFilled(text, name, attribute.Value);
}

} // namespace

TWizardText BodyTagOutput(const TBodyTagValues &values)
{
    QString opening = QStringLiteral("<BODY");
    appendColor(opening, "BGCOLOR", values.BgColor);
    appendColor(opening, "TEXT", values.Text);
    appendColor(opening, "LINK", values.Link);
    appendColor(opening, "VLINK", values.VLink);
    appendColor(opening, "ALINK", values.ALink);
    appendFilled(opening, "BACKGROUND", values.Background);
    appendFilled(opening, "BGPROPERTIES", values.BgProperties);
    appendFilled(opening, "LEFTMARGIN", values.LeftMargin);
    appendFilled(opening, "TOPMARGIN", values.TopMargin);
    appendFilled(opening, "ONLOAD", values.OnLoad);
    appendFilled(opening, "ONUNLOAD", values.OnUnload);
    QString closing;
    // Remaining is read for an edited tag alone, which in turn gets no closing tag.
    if (values.IsNewTag)
        closing = QStringLiteral("</BODY>");
    else
        opening += RemainingAttributes(values.Remaining);
    // Measured after AsReadBack, so the split counts the characters really returned, even where
    // that call changes the length.
    opening = AsReadBack(opening + u'>');
    return {opening + closing, int(opening.size())};
}

TWizardText ImageTagOutput(const TImageTagValues &values)
{
    QString text = QStringLiteral("<IMG SRC=") + QuotedAttributeValue(values.Src);
    appendChecked(text, "LOWSRC", values.LowSrc);
    if (values.IsMap)
        text += QStringLiteral(" ISMAP");
    // Both sizes go out together: with a width of 88 and an empty height the tag gets 88 and 0.
    if (values.SizeTicked) {
        text += QuotedAttribute(QStringLiteral("WIDTH"), SizeAttributeText(values.Width));
        text += QuotedAttribute(QStringLiteral("HEIGHT"), SizeAttributeText(values.Height));
    }
    appendChecked(text, "ALT", values.Alt);
    appendChecked(text, "ALIGN", values.Align);
    appendChecked(text, "BORDER", values.Border);
    appendChecked(text, "VSPACE", values.VSpace);
    appendChecked(text, "HSPACE", values.HSpace);
    appendChecked(text, "USEMAP", values.UseMap);
    text = AsReadBack(text + RemainingAttributes(values.Remaining) + u'>');
    return {text, int(text.size())};
}

QString SizeAttributeText(const QString &typed)
{
    int value = 0;
    if (StrictInteger(typed, value))
        return QString::number(value);
    if (typed.trimmed().isEmpty())
        return QStringLiteral("0");
    return typed;
}

bool SizeFieldSet(const QString &typed)
{
    return !typed.isEmpty() && typed != QLatin1String("0");
}

bool SizeDiffers(const QString &typed, int pictureValue)
{
    int value = 0;
    // For a picture 88 wide, "90" differs and "88" does not; text that is no whole number never
    // counts as different.
    return StrictInteger(typed, value) && value != pictureValue;
}

QString NameSizeAltText(const QString &fileName, QSize size)
{
    return QFileInfo(fileName).fileName() + u' ' + QString::number(size.width()) + u'x' +
           QString::number(size.height());
}

bool IsAbsoluteFileName(const QString &text)
{
    return !text.isEmpty() && !IsUrl(text) && QDir::isAbsolutePath(text);
}

QStringList RecentImages(const QStringList &entries, const QString &chosen)
{
    QStringList list = IsAbsoluteFileName(chosen) ? PromoteEntry(entries, chosen, Qt::CaseSensitive) : entries;
    // Cut after the promotion, so the chosen picture survives: a new name before 50 entries makes
    // 51, and the oldest at the end goes.
    if (list.size() > kRecentLimit)
        list.resize(kRecentLimit);
    return list;
}

} // namespace orv
