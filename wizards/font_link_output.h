// What the font, colour, anchor, e-mail and link wizards write: their HTML and
// their recent lists, from the dialog's values alone.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// The output and how much of it goes before the selection.
struct TWizardText {
    QString Text;
    int Split = 0;
    bool operator==(const TWizardText &) const = default;
};

// " NAME=" and the value quoted as the program quotes it.
QString QuotedAttribute(const QString &name, const QString &value);
// " entry" for each attribute of the edited tag that no field took, in list order.
QString RemainingAttributes(const QStringList &remaining);

struct TFontTagValues {
    QString Caption; // the tag name: the dialog's translated caption
    bool IsNewTag = true;
    bool Basefont = false;
    QString Size, ColorName, Face, FaceAlt, FaceAltAlt;
    QStringList Remaining;
};
// "<caption SIZE COLOR FACE ...>", and for a new font tag its closing tag after the split.
TWizardText FontTagOutput(const TFontTagValues &values);
// The colour's name alone.
TWizardText ColorOutput(const QString &colorName);

// A face attribute split at its first two commas; the third part keeps any further ones.
QStringList SplitFaces(const QString &face);

TWizardText AnchorOutput(const QString &name, const QStringList &remaining, const QString &description);

// An e-mail link's HREF without its scheme, the subject split off.
struct TMailAddress {
    QString Address, Subject;
};
TMailAddress SplitMailHref(const QString &href);
TWizardText EmailLinkOutput(const QString &address, const QString &subject, const QStringList &remaining,
                            const QString &description);

struct TLinkAttribute {
    QString Name, Value;
};
// The attribute a check box stands for: its caption without its first "&" and its first ":".
QString LinkAttributeName(const QString &caption);
// href empty: the link has none.
TWizardText LinkOutput(const QString &href, const QList<TLinkAttribute> &ticked, const QStringList &remaining,
                       const QString &description);

// A recent list (newest first) with text moved to the front, or put there;
// an empty text changes nothing.
QStringList PromoteEntry(QStringList entries, const QString &text, Qt::CaseSensitivity cs);
// [Lastemails] after OK: the address first, at most 50.
QStringList RecentEmails(const QStringList &entries, const QString &address);
// [LastLinks] after OK from the target list as shown (its two seeds first):
// the seeds dropped, the target first, at most 50, relative entries made full
// names beside the document. The target is compared in its full form, so a
// relative one does not stand twice.
QStringList RecentLinks(const QStringList &shownEntries, const QString &target, const QString &documentFileName);

// The sizes the size box offers.
QStringList FontSizes();

} // namespace orv
