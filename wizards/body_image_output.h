// What the body and image wizards write, and their recent pictures, from the
// dialog's values alone.
#pragma once

#include "wizards/font_link_output.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orv {

struct TBodyTagValues {
    // The colour lists' texts; empty or "default" writes no attribute.
    QString BgColor, Text, Link, VLink, ALink;
    // The background's link text; empty writes none.
    QString Background;
    QString BgProperties, LeftMargin, TopMargin, OnLoad, OnUnload;
    bool IsNewTag = true;
    QStringList Remaining;
};
// "<BODY ...>", and for a new tag "</BODY>" after the split.
TWizardText BodyTagOutput(const TBodyTagValues &values);

// An attribute behind a check box: written when ticked and not empty.
struct TCheckedAttribute {
    bool Ticked = false;
    QString Value;
};

struct TImageTagValues {
    QString Src; // the link text; written even when empty
    TCheckedAttribute LowSrc;
    bool IsMap = false;
    bool SizeTicked = true;
    QString Width, Height; // the size fields' texts
    TCheckedAttribute Alt, Align, Border, VSpace, HSpace, UseMap;
    QStringList Remaining;
};
// "<IMG SRC=... >"; the split is its whole length.
TWizardText ImageTagOutput(const TImageTagValues &values);

// A size field's text as written: a whole number plainly, an empty field 0,
// any other text ("50%") as it stands.
QString SizeAttributeText(const QString &typed);
// Whether a size field counts as set: any text but empty or "0".
bool SizeFieldSet(const QString &typed);
// The size field shows red: a whole number that differs from the picture's.
bool SizeDiffers(const QString &typed, int pictureValue);

// "logo.gif 88x31": the file's name and the picture's size.
QString NameSizeAltText(const QString &fileName, QSize size);

// A full local file name: the only kind the recent pictures keep.
bool IsAbsoluteFileName(const QString &text);
// [Lastimages] after OK: a full file name moved to the front, or put there;
// any other text changes nothing. At most 50.
QStringList RecentImages(const QStringList &entries, const QString &chosen);

} // namespace orv
