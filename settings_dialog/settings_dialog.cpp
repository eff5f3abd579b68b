// The general settings dialog.
#include "settings_dialog/settings_dialog.h"

#include "platform/comma_text.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "platform/secret_store.h"
#include "platform/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace orv {

namespace {

// Shows the contents of two profile files as editable pages and writes back what the user altered.
// The constructor reads everything at once, and beside its editors each page keeps a copy of what
// it read. OK runs Problem through accept, which keeps the dialog open while an entry can't be
// stored; the caller then calls Apply, which compares editors with copies page by page. The tag
// bars need one step more: a single table serves all the bars, so its rows have to be stored in
// FPanelsEdited before another bar is shown or anything is compared.
const QString kGeneral = QStringLiteral("General");
const QString kFilters = QStringLiteral("Filters");
const QString kFiltersDesc = QStringLiteral("FiltersDesc");
const QString kPlugins = QStringLiteral("Plugins");
// Divides the numeric sections of the definitions file between two pages: 99999 still goes to the
// commands page, 100000 is the first one on the user functions page.
constexpr int kFirstUserFunction = 100000;
// Used when the settings file has no ButtonTabs entry. It holds eleven captions, and the quotes
// keep those with blanks in one piece.
const char *const kDefaultButtonTabs =
    "Common,Font,\"Tables & lists\",\"Frames & forms\",\"Special chars\",Experts,Tasks,\"Misc. functions\",ESIs,"
    "\"Lang. chars 1\",\"Lang. chars 2\"";

// The plug-in table's keys, in the order of the table's columns.
const QStringList &pluginKeys()
{
    // The position in this list ties a table column to its key, so the header labels, the row of a
    // new wizard and the column 0 check in Problem all depend on this order. The entry's number is
    // appended to the key: the second column of the third wizard is "Dll3".
    static const QStringList keys{QStringLiteral("ID"),       QStringLiteral("Dll"),       QStringLiteral("Fname"),
                                  QStringLiteral("Ftype"),    QStringLiteral("MenuName"),  QStringLiteral("ImgIndex"),
                                  QStringLiteral("ImgIndexP"), QStringLiteral("EditName"), QStringLiteral("Tag")};
    return keys;
}

// The two texts a user function keeps, by its type.
struct TFunctionKeys {
    // Second is null for a type with a single text, and both are null for an unknown type; callers
    // test each one before they read or write.
    const char *First, *Second;
    bool Wrapped; // stored with one extra character at either end
};
TFunctionKeys functionKeys(int type)
{
    // A section without a type arrives here as -1 and takes the default branch, so no text key of
    // it is looked up.
    switch (type) {
    case 0: return {"pretext", "posttext", true};
    case 1: return {"sword", nullptr, true};
    case 2: return {"func", nullptr, false};
    case 3: return {"filename", "para", false};
    case 4: return {"macroname", "macronum", false};
    default: return {nullptr, nullptr, false};
    }
}

// The stored form keeps blanks and quotes through the profile reader; 127 stands for a line feed.
QString wrapStored(const QString &text)
{
    // "a", line feed, "b" is stored as five characters: a tilde, "a", character 127, "b" and a
    // tilde. unwrapStored undoes this, so the two must change together.
    QString stored = text;
    stored.replace(u'\n', QChar(127));
    return u'~' + stored + u'~';
}
QString unwrapStored(const QString &stored)
{
    // Takes off the first and the last character whatever they are. Two characters such as "~~"
    // leave an empty text, and a shorter value is taken as empty because it can't hold both ends.
    QString text = stored.size() < 2 ? QString() : stored.mid(1, stored.size() - 2);
    text.replace(QChar(127), u'\n');
    return text;
}

// Each row should have as many texts as there are headers. The apply methods compare tableRows
// with the rows passed in here, and a row of another length would look edited although nobody
// touched it.
QTableWidget *newTable(const QStringList &headers, const TRows &rows, const QString &name, QWidget *parent)
{
    auto *table = new QTableWidget(int(rows.size()), int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // value(c) gives an empty text past the end of a short row, so every cell gets an item. The
    // table owns the items.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    table->resizeColumnsToContents();
    return table;
}

// Gives the table's present state in the same shape as the rows that were read, so that the two
// can be compared directly. A cell without an item counts as an empty text.
TRows tableRows(const QTableWidget *table)
{
    TRows rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows << row;
    }
    return rows;
}

void appendRow(QTableWidget *table, const QStringList &values)
{
    const int row = table->rowCount();
    table->insertRow(row);
    // Columns for which the caller gave no value are filled with empty texts.
    for (int c = 0; c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem(values.value(c)));
    // The new row becomes the current one, so Remove, Up and Down act on it at once.
    table->setCurrentCell(row, 0);
}

void moveRow(QTableWidget *table, int by)
{
    // Without a current row this is -1 and nothing moves. A step past either end is dropped too:
    // row 0 with by = -1 would give -1.
    const int from = table->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= table->rowCount())
        return;
    for (int c = 0; c < table->columnCount(); ++c) {
        // Both items are taken out before either is put back, because setItem deletes the item it
        // replaces. Whole items change places, so flags such as read-only travel with their text.
        QTableWidgetItem *a = table->takeItem(from, c);
        QTableWidgetItem *b = table->takeItem(to, c);
        table->setItem(from, c, b);
        table->setItem(to, c, a);
    }
    // The selection follows the moved row, so repeated clicks carry the same entry further.
    table->setCurrentCell(to, table->currentColumn());
}

// Add, Remove and optionally Up and Down below a table.
QWidget *withButtons(QTableWidget *table, const std::function<QStringList()> &newRow, bool movable,
                     const std::function<void(int row)> &removed = {})
{
    // The box starts without a parent; it gets one when the page's layout or the page stack takes
    // it in. Adding the table to the layout likewise hands the table to the box.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *caption, const QString &name) {
        auto *b = new QPushButton(Translate(QString::fromLatin1(caption)), box);
        // The object name is put together from the table's name and the button's, as in
        // "FiltersAdd"; the table therefore needs its name before it comes here.
        b->setObjectName(table->objectName() + name);
        buttons->addWidget(b);
        return b;
    };
    // newRow is called at each click and not once here, so a page can work out the new values from
    // the rows the table has at that moment. With the table as context object, the connection ends
    // when the table is destroyed.
    QObject::connect(button("Add", QStringLiteral("Add")), &QPushButton::clicked, table,
                     [table, newRow] { appendRow(table, newRow()); });
    QObject::connect(button("Remove", QStringLiteral("Remove")), &QPushButton::clicked, table, [table, removed] {
        const int row = table->currentRow();
        if (row < 0)
            return;
        if (removed)
            removed(row);
        table->removeRow(row);
    });
    if (movable) {
        QObject::connect(button("Up", QStringLiteral("Up")), &QPushButton::clicked, table,
                         [table] { moveRow(table, -1); });
        QObject::connect(button("Down", QStringLiteral("Down")), &QPushButton::clicked, table,
                         [table] { moveRow(table, 1); });
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return box;
}

// Both bounds are included, and blanks around the number are allowed. Empty text, other characters
// and values too large for an int all fail in toInt: "-1" passes with min -1, "" does not.
bool isNumber(const QString &text, int min = INT_MIN, int max = INT_MAX)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= min && value <= max;
}

} // namespace

// The pages are built here and read both files while doing so, which is why FIni and FFunctions
// are set up in the initializer list.
TSettingsDialog::TSettingsDialog(const QString &iniFileName, QWidget *parent)
    : QDialog(parent), FIni(iniFileName),
      FFunctions(QFileInfo(iniFileName).absolutePath() + QStringLiteral("/function.dat"))
{
    setObjectName(QStringLiteral("GeneralSettingsDialog"));
    setWindowTitle(Translate(QStringLiteral("General settings")));
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    FPageList = new QListWidget(this);
    FPageList->setObjectName(QStringLiteral("Pages"));
    FPages = new QStackedWidget(this);
    body->addWidget(FPageList);
    body->addWidget(FPages, 1);
    layout->addLayout(body, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &TSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSettingsDialog::reject);
    layout->addWidget(buttons);
    // The row number in the list is used directly as the index in the page stack, which holds only
    // as long as both are filled in step, as addPage does.
    connect(FPageList, &QListWidget::currentRowChanged, FPages, &QStackedWidget::setCurrentIndex);

    for (const QString &page : PreferencePages())
        addPage(page, preferencePage(page));
    addPage(QStringLiteral("Filters"), filtersPage());
    addPage(QStringLiteral("Commands"), commandsPage());
    addPage(QStringLiteral("User functions"), userFunctionsPage());
    addPage(QStringLiteral("Tag bars"), tagBarsPage());
    addPage(QStringLiteral("Wizards"), pluginsPage());
    // Selecting the first row brings up the first page; this and the width below need the complete
    // list of captions.
    FPageList->setCurrentRow(0);
    // Room for the widest caption, the frame on both sides and 12 pixels to spare.
    FPageList->setFixedWidth(FPageList->sizeHintForColumn(0) + 2 * FPageList->frameWidth() + 12);
    resize(860, 560);
}

void TSettingsDialog::addPage(const QString &caption, QWidget *page)
{
    // Caption and page have to be added together: the n-th list row shows the n-th page.
    FPageList->addItem(Translate(caption));
    FPages->addWidget(page);
}

// ---------------------------------------------------------------------------
// Preference pages

QWidget *TSettingsDialog::preferencePage(const QString &page)
{
    // Runs once for each page name and takes from the common table the entries that name this
    // page. The editors of all these pages collect in the one list FEditors, so applyPreferences
    // needs no knowledge of pages.
    auto *widget = new QWidget;
    auto *form = new QFormLayout(widget);
    for (const TPreference &p : PreferenceTable()) {
        if (QLatin1String(p.Page) != page)
            continue;
        const QString section = QLatin1String(p.Section), key = QLatin1String(p.Key);
        const QString def = QString::fromUtf8(p.Default);
        TEditor editor{p, nullptr, QString()};
        switch (p.Type) {
        case TPreferenceType::Bool: {
            auto *box = new QCheckBox(Translate(QString::fromUtf8(p.Caption)), widget);
            // Only the default text "1" means checked; any other default counts as unchecked.
            const bool value = FIni.ReadBool(section, key, def == QLatin1String("1"));
            box->setChecked(value);
            editor.Original = value ? QStringLiteral("1") : QStringLiteral("0");
            editor.Widget = box;
            form->addRow(box);
            break;
        }
        case TPreferenceType::Int: {
            auto *spin = new QSpinBox(widget);
            spin->setRange(0, 1000000);
            const int value = FIni.ReadInteger(section, key, def.toInt());
            spin->setValue(value);
            // Taken from the spin box and not from the value read, because the box limits it to 0
            // to 1000000. A stored 2000000 is shown as 1000000 and counts as unchanged, so the
            // file keeps its number until the user edits it.
            editor.Original = QString::number(spin->value());
            editor.Widget = spin;
            form->addRow(Translate(QString::fromUtf8(p.Caption)), spin);
            break;
        }
        case TPreferenceType::Text:
        case TPreferenceType::Password: {
            auto *edit = new QLineEdit(widget);
            if (p.Type == TPreferenceType::Password) {
                // Kept sealed in the file; a value sealed with another key opens as "".
                edit->setText(UnprotectSecret(FIni.ReadString(section, key, def)));
                edit->setEchoMode(QLineEdit::Password);
            } else {
                edit->setText(FIni.ReadString(section, key, def));
            }
            // For a password this is the opened text, so the later comparison is made on what the
            // user sees. A value that opened as "" and is left alone compares equal, and the
            // sealed text in the file stays.
            editor.Original = edit->text();
            editor.Widget = edit;
            form->addRow(Translate(QString::fromUtf8(p.Caption)), edit);
            break;
        }
        }
        editor.Widget->setObjectName(section + u'/' + key);
        FEditors << editor;
    }
    return widget;
}

// Gives the value in the same text form as Original: "1" or "0" for a check box, decimal digits
// for a spin box. For any other widget it returns Original itself, which makes the entry count as
// unchanged.
QString TSettingsDialog::editorValue(const TEditor &editor)
{
    if (auto *box = qobject_cast<QCheckBox *>(editor.Widget))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *spin = qobject_cast<QSpinBox *>(editor.Widget))
        return QString::number(spin->value());
    if (auto *edit = qobject_cast<QLineEdit *>(editor.Widget))
        return edit->text();
    return editor.Original;
}

bool TSettingsDialog::applyPreferences()
{
    bool changed = false;
    for (const TEditor &editor : std::as_const(FEditors)) {
        const QString value = editorValue(editor);
        // Untouched entries are skipped, so defaults that were merely shown don't get written into
        // the file.
        if (value == editor.Original)
            continue;
        QString stored = value;
        if (editor.Pref.Type == TPreferenceType::Password) {
            QString error;
            stored = ProtectSecret(value, &error);
            // An empty result means failure only if there was something to seal. A password the
            // user has emptied passes this test and is written, which is how it gets cleared.
            if (stored.isEmpty() && !value.isEmpty()) {
                // Never written in the clear; the old value stays.
                ShowMessageDlg(error, mtError, mbOK);
                continue;
            }
        }
        FIni.WriteString(QLatin1String(editor.Pref.Section), QLatin1String(editor.Pref.Key), stored);
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// File-list filters

QWidget *TSettingsDialog::filtersPage()
{
    // Entries are numbered from 1 to num, and a mask and its description have the same number in
    // two sections: filter 2 is key "2" in Filters and key "2" in FiltersDesc.
    const int count = FIni.ReadInteger(kFilters, QStringLiteral("num"), 0);
    for (int i = 1; i <= count; ++i)
        FFiltersRead << QStringList{FIni.ReadString(kFilters, QString::number(i), QString()),
                                    FIni.ReadString(kFiltersDesc, QString::number(i), QString())};
    FFilters = newTable({Translate(QStringLiteral("Masks, each ending in \";\"")), Translate(QStringLiteral("Description"))},
                        FFiltersRead, QStringLiteral("Filters"), nullptr);
    // A new row starts with a mask that already ends in the semicolon the column header asks for.
    return withButtons(FFilters, [] { return QStringList{QStringLiteral("*.*;"), QString()}; }, true);
}

bool TSettingsDialog::applyFilters()
{
    const TRows rows = tableRows(FFilters);
    // Row order is part of the comparison, so a mere move counts as a change.
    if (rows == FFiltersRead)
        return false;
    // The chosen filter ([Filters] Current) is the window's own.
    FIni.WriteInteger(kFilters, QStringLiteral("num"), int(rows.size()));
    // The whole list is written anew, because moving or removing one row changes the numbers of
    // others. Row 0 becomes key "1". After cutting five filters to three, num is 3 and the next
    // reading stops there.
    for (int i = 0; i < rows.size(); ++i) {
        FIni.WriteString(kFilters, QString::number(i + 1), rows[i][0]);
        FIni.WriteString(kFiltersDesc, QString::number(i + 1), rows[i][1]);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Command definitions

QWidget *TSettingsDialog::commandsPage()
{
    // Sections whose name is not a number are passed over, as are those of the user functions. A
    // missing image shows as -1, and a missing short-cut is read as 0.
    for (const QString &section : FFunctions.ReadSections()) {
        bool ok = false;
        const int command = section.toInt(&ok);
        if (!ok || command >= kFirstUserFunction)
            continue;
        FCommandsRead << QStringList{section, FFunctions.ReadString(section, QStringLiteral("caption"), QString()),
                                     FFunctions.ReadString(section, QStringLiteral("hint"), QString()),
                                     QString::number(FFunctions.ReadInteger(section, QStringLiteral("glyphid"), -1)),
                                     ShortCutToText(TShortCut(FFunctions.ReadInteger(section, QStringLiteral("scut"), 0)))};
    }
    FCommands = newTable({Translate(QStringLiteral("Command")), Translate(QStringLiteral("Caption")),
                          Translate(QStringLiteral("Hint")), Translate(QStringLiteral("Image")),
                          Translate(QStringLiteral("Short-cut"))},
                         FCommandsRead, QStringLiteral("Commands"), nullptr);
    // The number names the section to write to, so it can be selected but not edited. The page
    // also has no Add, Remove or move buttons, and applyCommands relies on that when it pairs rows
    // by position.
    for (int r = 0; r < FCommands->rowCount(); ++r)
        FCommands->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Translate(QStringLiteral("Short-cuts are written as \"Ctrl+J\" or \"Shift+Ctrl+F1\"; "
                                                          "empty: none.")),
                                 box));
    layout->addWidget(FCommands);
    return box;
}

bool TSettingsDialog::applyCommands()
{
    const TRows rows = tableRows(FCommands);
    bool changed = false;
    // Row r of the table still belongs to row r of the copy, so each field is compared and written
    // by itself; the other fields of the section are left as they are.
    for (int r = 0; r < rows.size() && r < FCommandsRead.size(); ++r) {
        const QStringList &now = rows[r], &was = FCommandsRead[r];
        const QString &section = was[0];
        if (now[1] != was[1]) {
            FFunctions.WriteString(section, QStringLiteral("caption"), now[1]);
            changed = true;
        }
        if (now[2] != was[2]) {
            FFunctions.WriteString(section, QStringLiteral("hint"), now[2]);
            changed = true;
        }
        // The copy was made from a number and has no blanks, so the edited text is trimmed first;
        // blanks alone are no change. Problem has already made sure that it converts.
        if (now[3].trimmed() != was[3]) {
            FFunctions.WriteInteger(section, QStringLiteral("glyphid"), now[3].trimmed().toInt());
            changed = true;
        }
        if (now[4].trimmed() != was[4]) {
            // Stored as the number that ShortCutToText turned into text on reading. Text that is
            // not empty but converts to 0 was refused by Problem before this point.
            FFunctions.WriteInteger(section, QStringLiteral("scut"), TextToShortCut(now[4].trimmed()));
            changed = true;
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------
// User functions

QWidget *TSettingsDialog::userFunctionsPage()
{
    for (const QString &section : FFunctions.ReadSections()) {
        bool ok = false;
        const int command = section.toInt(&ok);
        if (!ok || command < kFirstUserFunction)
            continue;
        const int type = FFunctions.ReadInteger(section, QStringLiteral("type"), -1);
        const TFunctionKeys keys = functionKeys(type);
        // Reads one of the two texts with the keys of this function's type. A null key gives an
        // empty cell, so every row has six columns whatever the type. The default for wrapped
        // texts is "~~", which unwraps to an empty text.
        auto value = [&](const char *key) {
            if (!key)
                return QString();
            const QString stored = FFunctions.ReadString(section, QLatin1String(key),
                                                         keys.Wrapped ? QStringLiteral("~~") : QString());
            return keys.Wrapped ? unwrapStored(stored) : stored;
        };
        FUserFunctionsRead << QStringList{section, QString::number(type),
                                          FFunctions.ReadString(section, QStringLiteral("caption"), QString()),
                                          FFunctions.ReadString(section, QStringLiteral("hint"), QString()),
                                          value(keys.First), value(keys.Second)};
    }
    FUserFunctions = newTable({Translate(QStringLiteral("Command")), Translate(QStringLiteral("Type")),
                               Translate(QStringLiteral("Caption")), Translate(QStringLiteral("Hint")),
                               Translate(QStringLiteral("Text, search, commands, program or macro")),
                               Translate(QStringLiteral("After the text, parameters or runs"))},
                              FUserFunctionsRead, QStringLiteral("UserFunctions"), nullptr);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Translate(QStringLiteral("Types: 0 insert text, 1 search, 2 command sequence "
                                                          "(numbers each followed by \";\"), 3 run a program, "
                                                          "4 play a macro.")),
                                 box));
    layout->addWidget(withButtons(FUserFunctions, [this] {
        // Picks one more than the highest number in the table, rows not yet saved included: with
        // 100000 and 100004 present the next is 100005, and the gap is not filled. An empty table
        // gives 100000, and text that is no number counts as 0 and has no effect.
        int next = kFirstUserFunction;
        for (const QStringList &row : tableRows(FUserFunctions))
            next = std::max(next, row[0].toInt() + 1);
        return QStringList{QString::number(next), QStringLiteral("0"), QString(), QString(), QString(), QString()};
    }, false));
    return box;
}

bool TSettingsDialog::applyUserFunctions()
{
    const TRows rows = tableRows(FUserFunctions);
    if (rows == FUserFunctionsRead)
        return false;
    // The numbers still in use, trimmed like the section names written below. A function read
    // earlier whose number is missing here was removed or renumbered, and its old section is
    // erased.
    QStringList kept;
    for (const QStringList &row : rows)
        kept << row[0].trimmed();
    for (const QStringList &was : std::as_const(FUserFunctionsRead))
        if (!kept.contains(was[0]))
            FFunctions.EraseSection(was[0]);
    for (const QStringList &row : rows) {
        // A row equal in all six texts to one that was read needs no writing. A renumbered row is
        // not equal, so it is written in full under its new number.
        if (FUserFunctionsRead.contains(row))
            continue;
        const QString section = row[0].trimmed();
        const int type = row[1].trimmed().toInt();
        const TFunctionKeys keys = functionKeys(type);
        FFunctions.WriteInteger(section, QStringLiteral("type"), type);
        FFunctions.WriteString(section, QStringLiteral("caption"), row[2]);
        FFunctions.WriteString(section, QStringLiteral("hint"), row[3]);
        // The type decides which keys the two text columns go to: for type 3 they are "filename"
        // and "para", stored as typed, while type 0 wraps both "pretext" and "posttext". A column
        // without a key is not written.
        if (keys.First)
            FFunctions.WriteString(section, QLatin1String(keys.First), keys.Wrapped ? wrapStored(row[4]) : row[4]);
        if (keys.Second)
            FFunctions.WriteString(section, QLatin1String(keys.Second), keys.Wrapped ? wrapStored(row[5]) : row[5]);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Tag bars

QString TSettingsDialog::commandCaption(int command) const
{
    // A negative number, such as the -1 of a button without a command, has no caption. Otherwise
    // the hint stands in for an empty caption. Both come from the definitions file, so edits on
    // the commands page don't show here before they are written.
    if (command < 0)
        return QString();
    const QString section = QString::number(command);
    const QString caption = FFunctions.ReadString(section, QStringLiteral("caption"), QString());
    return caption.isEmpty() ? FFunctions.ReadString(section, QStringLiteral("hint"), QString()) : caption;
}

QWidget *TSettingsDialog::tagBarsPage()
{
    FTabsRead = ParseCommaText(FIni.ReadString(kGeneral, QStringLiteral("ButtonTabs"),
                                               QString::fromUtf8(kDefaultButtonTabs)));
    // panel0 and panel1 are the two small bars, and tab i of the large bar is panel 2 + i. The
    // eleven default tabs thus lead to panel0 up to panel12.
    for (int k = 0; k < 2 + FTabsRead.size(); ++k) {
        const QString section = QStringLiteral("panel") + QString::number(k);
        QList<int> ids;
        const int count = FIni.ReadInteger(section, QStringLiteral("num"), 0);
        // The buttons of a bar are numbered from 0, unlike the filters and wizards, which start at
        // 1. A missing entry becomes -1, a button without a command.
        for (int n = 0; n < count; ++n)
            ids << FIni.ReadInteger(section, QStringLiteral("id") + QString::number(n), -1);
        FPanelsRead.insert(k, ids);
    }
    // FPanelsRead stays as it was read, for the comparison in applyTagBars; all edits go into this
    // second map.
    FPanelsEdited = FPanelsRead;

    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *tabsBox = new QVBoxLayout;
    tabsBox->addWidget(new QLabel(Translate(QStringLiteral("Tabs of the large bar")), page));
    FTabs = new QListWidget(page);
    FTabs->setObjectName(QStringLiteral("TabCaptions"));
    for (const QString &caption : std::as_const(FTabsRead)) {
        auto *item = new QListWidgetItem(caption, FTabs);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    tabsBox->addWidget(FTabs);
    auto *tabButtons = new QHBoxLayout;
    auto *addTab = new QPushButton(Translate(QStringLiteral("Add tab")), page);
    addTab->setObjectName(QStringLiteral("TabCaptionsAdd"));
    auto *removeTab = new QPushButton(Translate(QStringLiteral("Remove last tab")), page);
    removeTab->setObjectName(QStringLiteral("TabCaptionsRemove"));
    tabButtons->addWidget(addTab);
    tabButtons->addWidget(removeTab);
    tabsBox->addLayout(tabButtons);
    layout->addLayout(tabsBox, 1);

    auto *barBox = new QVBoxLayout;
    FPanelChooser = new QComboBox(page);
    FPanelChooser->setObjectName(QStringLiteral("PanelChooser"));
    barBox->addWidget(FPanelChooser);
    FPanelButtons = newTable({Translate(QStringLiteral("Command")), Translate(QStringLiteral("Caption or hint"))}, {},
                             QStringLiteral("PanelButtons"), page);
    barBox->addWidget(withButtons(FPanelButtons, [] { return QStringList{QStringLiteral("-1"), QString()}; }, true));
    barBox->addWidget(new QLabel(Translate(QStringLiteral("-1: a button without a command.")), page));
    layout->addLayout(barBox, 2);

    // A typed command number shows what the button will look like.
    connect(FPanelButtons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != 0)
            return;
        // A row still being put together may have no caption cell yet.
        if (QTableWidgetItem *caption = FPanelButtons->item(item->row(), 1)) {
            // Setting the caption would raise itemChanged again, for column 1; blocking the signal
            // spares that second pass.
            const QSignalBlocker block(FPanelButtons);
            caption->setText(commandCaption(item->text().trimmed().toInt()));
        }
    });
    connect(FPanelChooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The order matters: storing writes the visible rows under the old FShownPanel, and
        // showPanel then changes that index and clears the table. The other way round, the edits
        // to the bar being left would be lost.
        storeShownPanel();
        showPanel(index);
    });
    // Renaming a tab in place has to reach the chooser's captions. Connected only now, when the
    // chooser exists and the list has been filled.
    connect(FTabs, &QListWidget::itemChanged, this, [this] { fillPanelChooser(); });
    connect(addTab, &QPushButton::clicked, this, [this] {
        auto *item = new QListWidgetItem(Translate(QStringLiteral("New tab")), FTabs);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The new item is already counted, and the last tab i = count - 1 has panel 2 + i, which
        // is 1 + count. With eleven tabs before the click the count is now 12 and the panel is 13.
        const int k = 1 + FTabs->count();
        // Removing a tab leaves its buttons in FPanelsEdited, so a tab added again at the same
        // place gets them back during this session.
        if (!FPanelsEdited.contains(k))
            FPanelsEdited.insert(k, {});
        fillPanelChooser();
    });
    connect(removeTab, &QPushButton::clicked, this, [this] {
        if (FTabs->count() == 0)
            return;
        // The shown bar may be the one that goes, so its rows are stored before the chooser moves
        // to another.
        storeShownPanel();
        // takeItem hands the item over to the caller, hence the delete. Only the last tab can go:
        // panels are tied to tabs by position, and taking one from the middle would shift the
        // buttons of those after it.
        delete FTabs->takeItem(FTabs->count() - 1);
        fillPanelChooser();
    });
    fillPanelChooser();
    return page;
}

void TSettingsDialog::fillPanelChooser()
{
    // The index is -1 while the chooser is still empty, at the first call; that becomes bar 0.
    const int chosen = std::max(0, FPanelChooser->currentIndex());
    {
        // Clearing and refilling changes the current index several times. Unblocked, each change
        // would store and show a bar in the middle of the rebuilding.
        const QSignalBlocker block(FPanelChooser);
        FPanelChooser->clear();
        FPanelChooser->addItem(Translate(QStringLiteral("Small bar 1")));
        FPanelChooser->addItem(Translate(QStringLiteral("Small bar 2")));
        for (int i = 0; i < FTabs->count(); ++i)
            FPanelChooser->addItem(Translate(QStringLiteral("Tab: ")) + FTabs->item(i)->text());
        // If the last tab was chosen and has just been removed, the choice falls back to the new
        // last entry: index 12 of thirteen becomes 11 of twelve.
        FPanelChooser->setCurrentIndex(std::min(chosen, FPanelChooser->count() - 1));
    }
    // At the first call FShownPanel is -1, so bar 0 is shown. After a mere renaming the index is
    // the same, and the table with its unstored edits is left alone.
    if (FPanelChooser->currentIndex() != FShownPanel)
        showPanel(FPanelChooser->currentIndex());
}

void TSettingsDialog::storeShownPanel()
{
    // No bar has been shown yet, so the table's rows belong to none.
    if (FShownPanel < 0)
        return;
    QList<int> ids;
    for (const QStringList &row : tableRows(FPanelButtons)) {
        bool ok = false;
        const int id = row[0].trimmed().toInt(&ok);
        // Text that is no number is kept as -1, so the entry holds its place in the bar.
        ids << (ok ? id : -1);
    }
    FPanelsEdited[FShownPanel] = ids;
}

void TSettingsDialog::showPanel(int index)
{
    // Whoever calls this must have stored the previous bar first, since from here on the table's
    // rows count as those of the new one.
    FShownPanel = index;
    // Keeps the itemChanged handler from running while the table is filled; the captions are
    // looked up right here.
    const QSignalBlocker block(FPanelButtons);
    FPanelButtons->setRowCount(0);
    for (int id : FPanelsEdited.value(index)) {
        appendRow(FPanelButtons, {QString::number(id), commandCaption(id)});
        // The caption follows from the number and is not stored with the bar, so it can't be
        // edited.
        FPanelButtons->item(FPanelButtons->rowCount() - 1, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (FPanelButtons->rowCount() > 0)
        FPanelButtons->setCurrentCell(0, 0);
}

bool TSettingsDialog::applyTagBars()
{
    // The edits to the visible bar exist only in the table until now; without this call they would
    // be missing from the comparison below.
    storeShownPanel();
    bool changed = false;
    QStringList tabs;
    for (int i = 0; i < FTabs->count(); ++i)
        tabs << FTabs->item(i)->text();
    if (tabs != FTabsRead) {
        FIni.WriteString(kGeneral, QStringLiteral("ButtonTabs"), MakeCommaText(tabs));
        changed = true;
    }
    // Covers the bars that exist now, added tabs included. For an added tab FPanelsRead has no
    // entry and value gives an empty list, so it is written once it has buttons.
    for (int k = 0; k < 2 + tabs.size(); ++k) {
        const QList<int> ids = FPanelsEdited.value(k);
        if (ids == FPanelsRead.value(k))
            continue;
        const QString section = QStringLiteral("panel") + QString::number(k);
        // num limits what is read next time, so a shortened bar needs no erasing: from five
        // buttons to two, only id0 and id1 are read.
        FIni.WriteInteger(section, QStringLiteral("num"), int(ids.size()));
        for (int n = 0; n < ids.size(); ++n)
            FIni.WriteInteger(section, QStringLiteral("id") + QString::number(n), ids[n]);
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Wizard table

QWidget *TSettingsDialog::pluginsPage()
{
    const int count = FIni.ReadInteger(kPlugins, QStringLiteral("ExpertCount"), 0);
    // Wizards are numbered from 1, so the first row comes from "ID1", "Dll1" and so on. A missing
    // key gives an empty cell, which keeps each row at the full number of columns.
    for (int i = 1; i <= count; ++i) {
        QStringList row;
        for (const QString &key : pluginKeys())
            row << FIni.ReadString(kPlugins, key + QString::number(i), QString());
        FPluginsRead << row;
    }
    FPlugins = newTable({Translate(QStringLiteral("Command")), Translate(QStringLiteral("Library")),
                         Translate(QStringLiteral("Entry point")), Translate(QStringLiteral("Whole element")),
                         Translate(QStringLiteral("Menu (group|caption|placement)")), Translate(QStringLiteral("Image")),
                         Translate(QStringLiteral("Group image")), Translate(QStringLiteral("Edit caption")),
                         Translate(QStringLiteral("Tag"))},
                        FPluginsRead, QStringLiteral("Plugins"), nullptr);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Translate(QStringLiteral("Wizard menus change with the next start.")), box));
    layout->addWidget(withButtons(FPlugins, [] {
        // One value per column, in the order of pluginKeys. 5000 is the lowest command that
        // Problem accepts here.
        return QStringList{QStringLiteral("5000"), QString(), QString(), QStringLiteral("0"), QString(),
                           QStringLiteral("-1"), QStringLiteral("-1"), QString(), QString()};
    }, true));
    return box;
}

bool TSettingsDialog::applyPlugins()
{
    const TRows rows = tableRows(FPlugins);
    if (rows == FPluginsRead)
        return false;
    FIni.WriteInteger(kPlugins, QStringLiteral("ExpertCount"), int(rows.size()));
    // Cells are compared by position and only differing ones are written. The index test comes
    // first because an added row has no counterpart in the copy: with three wizards read, a fourth
    // row is written in full as "ID4", "Dll4" and so on.
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < pluginKeys().size(); ++c)
            if (i >= FPluginsRead.size() || FPluginsRead[i][c] != rows[i][c])
                FIni.WriteString(kPlugins, pluginKeys()[c] + QString::number(i + 1), rows[i][c]);
    return true;
}

// ---------------------------------------------------------------------------

QString TSettingsDialog::Problem() const
{
    // The pages are checked in turn and the first bad entry ends the search, so the user sees one
    // message at a time. Zero means that the short-cut text was not understood; an empty text is
    // allowed and means none.
    for (const QStringList &row : tableRows(FCommands)) {
        if (!row[4].trimmed().isEmpty() && TextToShortCut(row[4].trimmed()) == 0)
            return TranslateFormat(QStringLiteral("\"%s\" is no short-cut (command %s)."), {row[4], row[0]});
        if (!isNumber(row[3], -1))
            return TranslateFormat(QStringLiteral("\"%s\" is no image number (command %s)."), {row[3], row[0]});
    }
    QStringList numbers;
    for (const QStringList &row : tableRows(FUserFunctions)) {
        // numbers holds the rows checked so far, so of two equal numbers the second is reported.
        // Both are compared trimmed, as applyUserFunctions uses them for section names.
        if (!isNumber(row[0], kFirstUserFunction) || numbers.contains(row[0].trimmed()))
            return TranslateFormat(QStringLiteral("\"%s\" is no free number of a user function (100000 and up)."),
                                   {row[0]});
        numbers << row[0].trimmed();
        if (!isNumber(row[1], 0, 4))
            return TranslateFormat(QStringLiteral("\"%s\" is no type of a user function (0 to 4)."), {row[1]});
    }
    for (const QStringList &row : tableRows(FPlugins))
        if (!isNumber(row[0], 5000, 99999))
            return TranslateFormat(QStringLiteral("\"%s\" is no wizard command (5000 to 99999)."), {row[0]});
    // Looks at the visible bar, the one whose entries are still typed text; the others are already
    // held as integers in FPanelsEdited.
    for (const QStringList &row : tableRows(FPanelButtons))
        if (!isNumber(row[0], -1))
            return TranslateFormat(QStringLiteral("\"%s\" is no command number."), {row[0]});
    return QString();
}

bool TSettingsDialog::Apply()
{
    bool changed = false;
    // Joined with |= and not with ||, which would skip the remaining pages after the first one
    // that wrote something. An exception from one page leaves those after it unwritten.
    changed |= applyPreferences();
    changed |= applyFilters();
    changed |= applyCommands();
    changed |= applyUserFunctions();
    changed |= applyTagBars();
    changed |= applyPlugins();
    return changed;
}

void TSettingsDialog::accept()
{
    // The apply methods convert texts to numbers without checking them again, so this test has to
    // come before Apply. Returning without calling the base class keeps the dialog open with the
    // entries as typed.
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        ShowMessageDlg(problem, mtError, mbOK);
        return;
    }
    QDialog::accept();
}

} // namespace orv
