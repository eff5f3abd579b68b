// The editor pop-up as it opens: its edit items from the selection and the
// editor, and the tag items (strip, edit, style, wizard) from the tag at the caret.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "shell/common/tag_text.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace orv {

namespace {

// EditstyleinTopStyle1 serves both commands: EPopupPopup stores one of these numbers in its data,
// depending on the tag.
constexpr int kStyleCommand = 657, kLinkedStyleCommand = 658;

// Gives the first item with this command, or null, which enableItem and checkItem accept. Submenus
// are not searched.
QAction *itemOf(const QMenu *menu, int command)
{
    for (QAction *item : menu->actions())
        if (TMainForm::MenuItemTag(item) == command)
            return item;
    return nullptr;
}

void enableItem(QAction *item, bool enabled)
{
    if (item)
        item->setEnabled(enabled);
}

void checkItem(QAction *item, bool checked)
{
    if (item)
        item->setChecked(checked);
}

// Shared by the search for the end of the tag name and by withBlanks, so both take the same
// characters for white space.
bool isWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// A tag's attributes may start on the next line or after a tab.
QString withBlanks(QString text)
{
    for (QChar &c : text)
        if (isWhiteSpace(c))
            c = u' ';
    return text;
}

} // namespace

// Works in stages, each return leaving the later items off: first the edit items from the
// selection, then strip, the style item, tag editing and last the wizard item, which needs a
// matching prefix.
void TMainForm::EPopupPopup()
{
    EditstyleinTopStyle1->setData(kStyleCommand);
    QAction *cut = itemOf(EPopup, 24), *copy = itemOf(EPopup, 22), *del = itemOf(EPopup, 25);
    QAction *strip = itemOf(EPopup, 30), *editTag = itemOf(EPopup, 200);
    Aids().hidecq();
    TSyntaxEditor *editor = CurrentEditor();
    // The tag items stay off until a tag at the caret earns them.
    const auto resetTagItems = [&] {
        enableItem(strip, false);
        enableItem(editTag, false);
        Expert1->setVisible(false);
        Expert1->setData(0);
        EditstyleinTopStyle1->setVisible(false);
    };
    // Without an editor there is nothing to select or restore, so this return comes before the
    // scope exit is set up.
    if (!editor) {
        for (QAction *item : {cut, copy, del})
            enableItem(item, false);
        EditEscapedEsi1->setVisible(false);
        resetTagItems();
        return;
    }

    // The tests below select the tag: the user's selection comes back, unpainted meanwhile.
    const qint64 anchor = editor->Core().SelAnchor(), caret = editor->Core().SelCaret();
    editor->Lines().BeginUpdate();
    const TScopeExit restore([editor, anchor, caret] {
        editor->SetSelectionQuiet(anchor, caret);
        editor->Lines().EndUpdate();
    });

    const bool selected = editor->SelLength() > 0;
    for (QAction *item : {cut, copy, del})
        enableItem(item, selected);
    checkItem(itemOf(EPopup, 40), editor->WordWrap());
    checkItem(itemOf(EPopup, 29), editor->ReadOnly);

    qint64 start = 0;
    const QString tag = GetTagAt(*editor, caret - 1, start);
    EditEscapedEsi1->setVisible(tag.startsWith(QStringLiteral("<esi"), Qt::CaseInsensitive)
                                && Aids().startesistringedit(true));
    resetTagItems();

    // A selection over more than one tag offers no tag items.
    if (selected && editor->GetSelText().indexOf(u'<', 1) >= 0)
        return;
    // Each SelectTagAt call gets its own copy of tag. Strip needs only the first call to succeed;
    // the items after it also need the second, and they go on with the text that call leaves.
    QString anyTag = tag;
    if (!SelectTagAt(*editor, anyTag, start, true))
        return;
    enableItem(strip, true);
    QString text = tag;
    if (!SelectTagAt(*editor, text, start, false))
        return;
    // The name ends at the first white space or ">", whichever comes first: "link rel=x" gives
    // "link" and "br>" gives "br".
    QString name = text;
    if (const auto white = std::find_if(name.cbegin(), name.cend(), isWhiteSpace); white != name.cend())
        name.truncate(white - name.cbegin());
    if (const qsizetype close = name.indexOf(u'>'); close >= 0)
        name.truncate(close);

    EditstyleinTopStyle1->setVisible(true);
    if (name.toLower() != QLatin1String("link")) {
        EditstyleinTopStyle1->setText(Translate(QStringLiteral("Edit style in TopStyle...")));
        EditstyleinTopStyle1->setData(kStyleCommand);
    } else {
        const QString lower = text.toLower();
        // A link that doesn't name a stylesheet in one of these two spellings leaves here, with
        // strip enabled but the style, edit and wizard items off.
        if (!lower.contains(QLatin1String("rel=stylesheet")) && !lower.contains(QLatin1String("rel=\"stylesheet"))) {
            EditstyleinTopStyle1->setVisible(false);
            return;
        }
        EditstyleinTopStyle1->setText(Translate(QStringLiteral("Edit linked stylesheet in TopStyle...")));
        EditstyleinTopStyle1->setData(kLinkedStyleCommand);
    }

    enableItem(editTag, Aids().LoadTagDefinition(name, true));

    // The keys are compared with lower-case text in which line breaks and tabs are blanks. The
    // blank added at the end lets a key that ends in one match a bare name too: "hr" becomes "hr
    // ".
    QString plain = withBlanks(text).toLower();
    if (!plain.contains(u' '))
        plain.append(u' ');
    // The longest matching prefix wins, whatever the order of the map: with keys "input" and
    // "input type", a tag "input type=text" takes the row of the second.
    const QString *best = nullptr;
    int row = 0;
    for (auto it = ExpertTagPrefixes.cbegin(); it != ExpertTagPrefixes.cend(); ++it)
        if (plain.startsWith(it.key()) && (!best || it.key().size() > best->size())) {
            best = &it.key();
            row = it.value();
        }
    if (!best)
        return;
    // The row number completes the setting names: row 3 reads ID3 for the command and EditName3
    // for the caption.
    const QString plugins = QStringLiteral("Plugins"), n = QString::number(row);
    Expert1->setData(Ini->ReadInteger(plugins, QStringLiteral("ID") + n, 0));
    Expert1->setText(Ini->ReadString(plugins, QStringLiteral("EditName") + n, QString()));
    Expert1->setVisible(true);
}

} // namespace orv
