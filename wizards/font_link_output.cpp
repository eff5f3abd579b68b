// What the font, colour, anchor, e-mail and link wizards write.
#include "wizards/font_link_output.h"

#include "platform/attribute_quotes.h"
#include "wizards/wizard_routines.h"

namespace orv {

namespace {

// Turns plain values into the text the wizards insert, and works out the recent lists that are
// stored afterwards. The functions keep no state and touch no control, so the dialog collects the
// values first and passes them in. Each tag is built as an opening part followed by whatever
// closes it, and Split is the length of the part that goes before the selection. SplitFaces and
// SplitMailHref go the other way, from an edited tag's attributes back to the dialog's fields.
constexpr int kRecentLimit = 50;
constexpr int kLinkSeeds = 2; // "http://" and "ftp://" head the target list

const QString kMailto = QStringLiteral("mailto:");
const QString kSubject = QStringLiteral("?subject=");

// "...>" + description, split after the description, then "</A>".
TWizardText closedLink(const QString &opening, const QString &description)
{
    // Split is measured on what AsReadBack returned, not on its input, so it stays right should
    // the two differ in length.
    const QString before = AsReadBack(opening + u'>' + description);
    return {before + QStringLiteral("</A>"), int(before.size())};
}

} // namespace

QString QuotedAttribute(const QString &name, const QString &value)
{
    return u' ' + name + u'=' + QuotedAttributeValue(value);
}

// Entries go in as they stand, with no quoting added; an empty list gives an empty string.
QString RemainingAttributes(const QStringList &remaining)
{
    QString text;
    for (const QString &entry : remaining)
        text += u' ' + entry;
    return text;
}

TWizardText FontTagOutput(const TFontTagValues &values)
{
    QString opening = u'<' + values.Caption;
    if (!values.Size.isEmpty())
        opening += QuotedAttribute(QStringLiteral("SIZE"), values.Size);
    // The dialog lists "default" for no colour, so both it and an empty name leave COLOR out.
    if (!values.ColorName.isEmpty() && values.ColorName != QLatin1String("default"))
        opening += QuotedAttribute(QStringLiteral("COLOR"), values.ColorName);
    // Empty faces are skipped, so a gap leaves no stray comma: "", "Arial", "serif" gives
    // "Arial,serif".
    QStringList faces;
    for (const QString &face : {values.Face, values.FaceAlt, values.FaceAltAlt})
        if (!face.isEmpty())
            faces << face;
    if (!faces.isEmpty())
        opening += QuotedAttribute(QStringLiteral("FACE"), faces.join(u','));
    // An edited tag gets back the attributes no field took and no closing tag. A new basefont gets
    // neither.
    QString closing;
    if (!values.IsNewTag)
        opening += RemainingAttributes(values.Remaining);
    else if (!values.Basefont)
        closing = QStringLiteral("</") + values.Caption + u'>';
    opening = AsReadBack(opening + u'>');
    return {opening + closing, int(opening.size())};
}

TWizardText ColorOutput(const QString &colorName)
{
    return {colorName, int(colorName.size())};
}

// The result has three parts for whatever input, since the caller indexes 0 to 2 unchecked.
// "A,B,C,D" gives "A", "B" and "C,D".
QStringList SplitFaces(const QString &face)
{
    const qsizetype first = face.indexOf(u',');
    if (first < 0)
        return {face, QString(), QString()};
    const qsizetype second = face.indexOf(u',', first + 1);
    if (second < 0)
        return {face.left(first), face.mid(first + 1), QString()};
    // The middle part lies between the commas: in "A,Bc,D" they stand at 1 and 4, so 4 - 1 - 1 = 2
    // characters are taken from 2.
    return {face.left(first), face.mid(first + 1, second - first - 1), face.mid(second + 1)};
}

TWizardText AnchorOutput(const QString &name, const QStringList &remaining, const QString &description)
{
    return closedLink(QStringLiteral("<A") + QuotedAttribute(QStringLiteral("NAME"), name) +
                          RemainingAttributes(remaining),
                      description);
}

TMailAddress SplitMailHref(const QString &href)
{
    TMailAddress mail;
    mail.Address = href.startsWith(kMailto, Qt::CaseInsensitive) ? href.mid(kMailto.size()) : href;
    const qsizetype at = mail.Address.indexOf(kSubject, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // The subject is copied before the address is cut. With "a?subject=b" the mark is at 1 and
        // is 9 long, so the subject starts at 10.
        mail.Subject = mail.Address.mid(at + kSubject.size());
        mail.Address.truncate(at);
    }
    return mail;
}

TWizardText EmailLinkOutput(const QString &address, const QString &subject, const QStringList &remaining,
                            const QString &description)
{
    QString href = kMailto + address;
    if (!subject.isEmpty())
        href += kSubject + subject;
    return closedLink(QStringLiteral("<A") + QuotedAttribute(QStringLiteral("HREF"), href) +
                          RemainingAttributes(remaining),
                      description);
}

// "o&nMouseOut:" becomes "onMouseOut".
QString LinkAttributeName(const QString &caption)
{
    QString name = caption;
    const qsizetype amp = name.indexOf(u'&');
    if (amp >= 0)
        name.remove(amp, 1);
    const qsizetype colon = name.indexOf(u':');
    if (colon >= 0)
        name.remove(colon, 1);
    return name;
}

TWizardText LinkOutput(const QString &href, const QList<TLinkAttribute> &ticked, const QStringList &remaining,
                       const QString &description)
{
    QString opening = QStringLiteral("<A");
    if (!href.isEmpty())
        opening += QuotedAttribute(QStringLiteral("HREF"), href);
    // A ticked attribute is written even when its value is empty.
    for (const TLinkAttribute &attribute : ticked)
        opening += QuotedAttribute(attribute.Name, attribute.Value);
    return closedLink(opening + RemainingAttributes(remaining), description);
}

QStringList PromoteEntry(QStringList entries, const QString &text, Qt::CaseSensitivity cs)
{
    if (text.isEmpty())
        return entries;
    QString entry = text;
    // Only the first match is moved: "b" against a, B, c without regard to case gives B, a, c.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].compare(text, cs) == 0) {
            entry = entries.takeAt(i); // a moved entry keeps its own spelling
            break;
        }
    entries.prepend(entry);
    return entries;
}

QStringList RecentEmails(const QStringList &entries, const QString &address)
{
    // The cut comes after the promotion, so in a full list the oldest entry drops out, not the new
    // one.
    return PromoteEntry(entries, address, Qt::CaseInsensitive).mid(0, kRecentLimit);
}

QStringList RecentLinks(const QStringList &shownEntries, const QString &target, const QString &documentFileName)
{
    // The first two entries are dropped unseen, so the list must come with both seeds still at its
    // head.
    QStringList entries = PromoteEntry(shownEntries.mid(kLinkSeeds), ResolveDocumentPath(target, documentFileName),
                                       Qt::CaseSensitive)
                              .mid(0, kRecentLimit);
    for (QString &entry : entries)
        entry = ResolveDocumentPath(entry, documentFileName);
    return entries;
}

// 21 entries in this order: +7 to +1, -1 to -7, then 7 to 1.
QStringList FontSizes()
{
    QStringList sizes;
    for (int i = 7; i >= 1; --i)
        sizes << QStringLiteral("+%1").arg(i);
    for (int i = 1; i <= 7; ++i)
        sizes << QStringLiteral("-%1").arg(i);
    for (int i = 7; i >= 1; --i)
        sizes << QString::number(i);
    return sizes;
}

} // namespace orv
