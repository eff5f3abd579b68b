// The options dialog's list pages: key assignments, auto-correct words and code
// templates, and the OK button's key processing.
#include "editor/control/key_assign_dialog.h"
#include "editor/control/options_dialog.h"
#include "editor/scheme/editor_commands.h"
#include "platform/scope_exit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using namespace orv;

namespace {

// The captions double as state: AcFirstClick, AcSecondClick and CtSecondClick compare a button's
// text with T(4350), T(4351) or T(4352) to decide what a press does.
QString T(int id) { return OptionsDialogText(id); }

// Runs an action when the watched widget loses the focus.
class TFocusOutHook : public QObject {
public:
    TFocusOutHook(QObject *parent, std::function<void()> action) : QObject(parent), FAction(std::move(action)) {}

protected:
    // The action runs before the widget handles the focus loss itself. The event is then passed on
    // through the base class, so the widget still sees it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            FAction();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FAction;
};

void OnFocusOut(QWidget *widget, std::function<void()> action)
{
    // The hook is a child of the widget it watches, so it is deleted with the widget and needs no
    // removal.
    widget->installEventFilter(new TFocusOutHook(widget, std::move(action)));
}

QString WithCrLineEnds(QString text)
{
    // Pairs must go first: if single line feeds were replaced before them, "\r\n" would turn into
    // two carriage returns. In this order "a\r\nb\nc" becomes "a\rb\rc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(u'\n', u'\r');
    return text;
}

// An entry is one string with a tab between its two columns: "teh\tthe" gives "teh" here and "the"
// from AfterTab. The first tab splits, so later tabs stay in the second column. Without a tab the
// whole entry is the first column and the second is empty.
QString BeforeTab(const QString &entry)
{
    const qsizetype tab = entry.indexOf(u'\t');
    return tab < 0 ? entry : entry.left(tab);
}

QString AfterTab(const QString &entry)
{
    const qsizetype tab = entry.indexOf(u'\t');
    return tab < 0 ? QString() : entry.mid(tab + 1);
}

QListWidget *TwoColumnList(QWidget *page)
{
    auto *list = new QListWidget(page);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along.
    list->setItemDelegate(new TTwoColumnDelegate(list));
    list->setUniformItemSizes(true);
    return list;
}

// The frame both word pages share: two fields over the two-column list, then
// the extra widgets, then a labelled key field and the two buttons.
void LayoutWordPage(QWidget *page, int firstLabel, int secondLabel, QLineEdit *first, QLineEdit *second,
                    QListWidget *list, const QList<QWidget *> &extra, int keyLabel, QWidget *keyField,
                    QPushButton *firstButton, QPushButton *secondButton)
{
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(T(firstLabel), page), 0, 0);
    fields->addWidget(new QLabel(T(secondLabel), page), 0, 1);
    fields->addWidget(first, 1, 0);
    fields->addWidget(second, 1, 1);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(T(keyLabel), page));
    buttons->addWidget(keyField, 1);
    buttons->addWidget(firstButton);
    buttons->addWidget(secondButton);
    // Push buttons in a QDialog are auto-default, so Enter in one of the text fields could
    // otherwise press one of these.
    for (QPushButton *b : {firstButton, secondButton})
        b->setAutoDefault(false);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addWidget(list, 1);
    // An editor among the extra widgets shares the spare height with the list; other widgets, such
    // as a label, keep their own height.
    for (QWidget *widget : extra)
        layout->addWidget(widget, qobject_cast<TSyntaxEditor *>(widget) ? 1 : 0);
    layout->addLayout(buttons);
}

} // namespace

// A click or a move in the list runs the entry's click; typing in the two fields
// re-evaluates the buttons.
void TOptionsDialog::bindWordPage(QListWidget *list, QLineEdit *first, QLineEdit *second,
                                  void (TOptionsDialog::*click)(), void (TOptionsDialog::*buttons)())
{
    // A click on the row that is already current changes no row, so this signal is needed to load
    // the entry again after the fields were edited. A click on another row runs the handler for
    // both signals, with the same result.
    connect(list, &QListWidget::itemClicked, this, [this, click] { (this->*click)(); });
    connect(list, &QListWidget::currentRowChanged, this, [this, click] {
        if (!FFilling)
            (this->*click)();
    });
    for (QLineEdit *edit : {first, second})
        connect(edit, &QLineEdit::textChanged, this, [this, buttons] {
            // While a handler fills the two fields, the first change would be judged with the
            // second field still holding the previous entry. The handler evaluates the buttons
            // itself once both are set.
            if (!FFilling)
                (this->*buttons)();
        });
}

// ---- building the pages -----------------------------------------------------------------

void TOptionsDialog::buildKeysPage()
{
    KeysPage = new QWidget;
    Pages->addTab(KeysPage, T(4299));
    CommandList = new QListWidget(KeysPage);
    PairList = new QListWidget(KeysPage);
    AddPairButton = new QPushButton(T(4350) + QStringLiteral("..."), KeysPage);
    EditPairButton = new QPushButton(T(4368) + QStringLiteral("..."), KeysPage);
    DeletePairButton = new QPushButton(T(4351), KeysPage);
    for (QPushButton *b : {AddPairButton, EditPairButton, DeletePairButton})
        b->setAutoDefault(false);
    connect(CommandList, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling)
            CommandClick();
    });
    connect(PairList, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling)
            PairClick();
    });
    // Moving the focus to one of the buttons beside the list also counts as leaving it, so
    // FSelectedPair is read again before that button's click arrives.
    OnFocusOut(PairList, [this] { PairListExit(); });
    connect(AddPairButton, &QPushButton::clicked, this, &TOptionsDialog::AddPairClick);
    connect(EditPairButton, &QPushButton::clicked, this, &TOptionsDialog::EditPairClick);
    connect(DeletePairButton, &QPushButton::clicked, this, &TOptionsDialog::DeletePairClick);

    auto *layout = new QGridLayout(KeysPage);
    layout->addWidget(new QLabel(T(4348), KeysPage), 0, 0);
    layout->addWidget(new QLabel(T(4349), KeysPage), 0, 1);
    // Both lists span rows 1 to 4 while the buttons take rows 1 to 3. Row 4 gets the stretch,
    // which keeps the buttons together at the top.
    layout->addWidget(CommandList, 1, 0, 4, 1);
    layout->addWidget(PairList, 1, 1, 4, 1);
    layout->addWidget(AddPairButton, 1, 2);
    layout->addWidget(EditPairButton, 2, 2);
    layout->addWidget(DeletePairButton, 3, 2);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

void TOptionsDialog::buildAutoCorrectPage()
{
    AutoCorrectPage = new QWidget;
    Pages->addTab(AutoCorrectPage, T(4339));
    QWidget *page = AutoCorrectPage;
    EntryList = TwoColumnList(page);
    ReplaceEdit = new QLineEdit(page);
    WithEdit = new QLineEdit(page);
    TriggerEdit = new QLineEdit(page);
    AcFirstButton = new QPushButton(T(4350), page);
    AcSecondButton = new QPushButton(T(4352), page);
    bindWordPage(EntryList, ReplaceEdit, WithEdit, &TOptionsDialog::EntryClick, &TOptionsDialog::AutoCorrectButtons);
    connect(TriggerEdit, &QLineEdit::editingFinished, this, &TOptionsDialog::TriggerExit);
    connect(AcFirstButton, &QPushButton::clicked, this, &TOptionsDialog::AcFirstClick);
    connect(AcSecondButton, &QPushButton::clicked, this, &TOptionsDialog::AcSecondClick);
    LayoutWordPage(page, 4352, 4353, ReplaceEdit, WithEdit, EntryList, {}, 4354, TriggerEdit, AcFirstButton,
                   AcSecondButton);
}

void TOptionsDialog::buildTemplatesPage()
{
    TemplatesPage = new QWidget;
    Pages->addTab(TemplatesPage, T(4340));
    QWidget *page = TemplatesPage;
    TemplateList = TwoColumnList(page);
    NameEdit = new QLineEdit(page);
    DescriptionEdit = new QLineEdit(page);
    TemplateEditor = new TSyntaxEditor(page);
    TemplateEditor->SetSelLineStyle(lsLF);
    TemplateEditor->setMinimumHeight(120);
    TemplateHotKey = new TSM_HotKey(page);
    TemplateHotKey->AltByDefault = true;
    CtFirstButton = new QPushButton(T(4350), page);
    CtSecondButton = new QPushButton(T(4352), page);
    bindWordPage(TemplateList, NameEdit, DescriptionEdit, &TOptionsDialog::TemplateClick,
                 &TOptionsDialog::TemplateButtons);
    // The editor reports other changes here too, so the flags are tested and the buttons are
    // evaluated again for changes of the text alone.
    TemplateEditor->OnChange = [this](TCustomSyntaxEditor &sender) {
        if (!FFilling && (sender.ChangeFlags() & cfText))
            TemplateButtons();
    };
    // Text dragged in as a file or from outside comes in as text.
    TemplateEditor->OnDataDrop = [](TCustomSyntaxEditor &, int &sourceTypes) {
        // The set is changed in place, and bit 8 takes precedence over bit 0. With bits 8 and 10
        // set, 0x500 becomes 0x2100; with bits 0 and 10 set, 0x401 becomes 0x801. A set with
        // neither bit 8 nor bit 0 is left as it is.
        if (sourceTypes & (1 << 8))
            sourceTypes = (sourceTypes & ~(1 << 10)) | (1 << 13);
        else if (sourceTypes & 1)
            sourceTypes = (sourceTypes & ~((1 << 10) | (1 << 11))) | (1 << 11);
    };
    OnFocusOut(TemplateHotKey, [this] { HotKeyExit(); });
    connect(CtFirstButton, &QPushButton::clicked, this, &TOptionsDialog::CtFirstClick);
    connect(CtSecondButton, &QPushButton::clicked, this, &TOptionsDialog::CtSecondClick);
    LayoutWordPage(page, 4356, 4357, NameEdit, DescriptionEdit, TemplateList,
                   {new QLabel(T(4342), page), TemplateEditor}, 4355, TemplateHotKey, CtFirstButton, CtSecondButton);
}

// Replaces all rows without running the click handlers. The earlier value of FFilling is put back
// instead of false, so a call from within fillListPages does not end the outer fill too early. The
// caller selects a row afterwards.
void TOptionsDialog::refillList(QListWidget *list, const QStringList &entries)
{
    const bool wasFilling = FFilling;
    FFilling = true;
    list->clear();
    list->addItems(entries);
    FFilling = wasFilling;
}

// Moves the current row with the click handlers held back, so the text fields keep their contents.
// A caller that wants the entry loaded runs EntryClick or TemplateClick next. An index of -1
// leaves no row current or highlighted.
void TOptionsDialog::selectEntry(QListWidget *list, const QStringList &, int index)
{
    const bool wasFilling = FFilling;
    FFilling = true;
    list->setCurrentRow(index);
    if (index < 0)
        list->clearSelection();
    FFilling = wasFilling;
}

// Loads the three list pages from FCopy, which must exist. The handlers are held back while the
// lists and fields change and are run by hand at the end, when all the data they read is in place.
void TOptionsDialog::fillListPages()
{
    const bool wasFilling = FFilling;
    FFilling = true;
    TSM_Settings &copy = *FCopy;

    // Keys: the command names sorted, each with a record whose pairs load on demand.
    std::vector<std::pair<QString, int>> names = copy.KeyMap().CommandNames();
    // A command with keys but no name is listed too: the new map is built from
    // the list, and its keys would be lost on OK.
    std::vector<int> unnamed;
    for (const TKeyStore::TBinding &binding : copy.KeyMap().Bindings()) {
        const bool named = std::any_of(names.begin(), names.end(),
                                       [&](const auto &n) { return n.second == binding.Command; });
        // A command can have several bindings, so it is added just once, at the first of them.
        if (!named && std::find(unnamed.begin(), unnamed.end(), binding.Command) == unnamed.end())
            unnamed.push_back(binding.Command);
    }
    // Taken before the unnamed commands are appended: positions below this count came from the key
    // map's names, those from it on carry a made-up text.
    const size_t namedCount = names.size();
    for (int command : unnamed) {
        QString text = EditorCommandDisplayName(command);
        if (text.isEmpty())
            text = QStringLiteral("Command %1").arg(command);
        names.emplace_back(text, command);
    }
    std::vector<bool> isNamed(names.size(), false);
    for (size_t n = 0; n < namedCount; ++n)
        isNamed[n] = true;
    // Positions are sorted instead of the names, so that isNamed still matches. For the names
    // "Paste", "Copy" the order becomes 1, 0 and isNamed[1] still belongs to "Copy".
    std::vector<size_t> order(names.size());
    for (size_t n = 0; n < order.size(); ++n)
        order[n] = n;
    // The sort is stable, so names that differ just in letter case keep the order in which they
    // were collected.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return names[a].first.compare(names[b].first, Qt::CaseInsensitive) < 0;
    });
    FCommands.clear();
    CommandList->clear();
    for (size_t n : order) {
        auto *item = new QListWidgetItem(names[n].first, CommandList);
        // The row carries the index of its record in FCommands. currentCommand and OkClick find
        // the record through this number, so the two must be filled together.
        item->setData(Qt::UserRole, int(FCommands.size()));
        TCommandRecord record;
        record.Command = names[n].second;
        record.Named = isNamed[n];
        FCommands.push_back(record);
    }
    CommandList->setCurrentRow(CommandList->count() > 0 ? 0 : -1);

    // Auto correct.
    FEntries.clear();
    FWords.clear();
    // FEntries holds the shown lines with both columns, FWords the words alone in lower case. The
    // click handlers update both, and they have to stay in step because the button state is worked
    // out from the two together.
    for (const auto &word : copy.AutoReplace().HotWords()) {
        InsertSorted(FEntries, EntryText(word->Name, word->Text));
        InsertSorted(FWords, word->Name.toLower());
    }
    refillList(EntryList, FEntries);
    ReplaceEdit->clear();
    WithEdit->clear();
    TriggerEdit->setText(copy.AutoReplace().TriggerText());

    // Templates.
    FTemplates.clear();
    FNames.clear();
    for (const auto &word : copy.CodeTemplates().HotWords()) {
        InsertSorted(FTemplates, EntryText(word->Name, word->Description));
        InsertSorted(FNames, word->Name.toLower());
    }
    refillList(TemplateList, FTemplates);
    TemplateHotKey->SetHotKey(copy.CodeTemplates().HotKey);
    FFilling = wasFilling;

    AddPairButton->setEnabled(true);
    DeletePairButton->setEnabled(CommandList->currentRow() >= 0);
    // These calls bring fields and buttons in line with the rows now current. With an empty list,
    // EntryClick leaves the fields as cleared above and just sets the buttons.
    CommandClick();
    EntryClick();
    TemplateClick();
}

// ---- Key Assignments ------------------------------------------------------------------------

TCommandRecord *TOptionsDialog::currentCommand()
{
    const QListWidgetItem *item = CommandList->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    // The pointer goes into the vector and is stale once FCommands is refilled, so handlers that
    // run a dialog fetch it again afterwards.
    return index >= 0 && size_t(index) < FCommands.size() ? &FCommands[size_t(index)] : nullptr;
}

// Appends the command's pairs from the copy's key map to the record. It does not clear what is
// there, so callers make sure the record is empty first, or each pair would be listed twice.
void TOptionsDialog::loadPairs(TCommandRecord &record) const
{
    TKeyboardActionContoller &map = FCopy->KeyMap();
    TShortCut first = 0, second = 0;
    map.FindKeysFirst(record.Command, first, second);
    // A first key of 0 marks the end of the walk; a command without keys gets there at once. The
    // second key may be 0 in a valid pair.
    while (first != 0) {
        record.Pairs.push_back({first, second});
        map.FindKeysNext(record.Command, first, second);
    }
}

void TOptionsDialog::CommandClick()
{
    TCommandRecord *record = currentCommand();
    // An empty record means either "not loaded yet" or "emptied by the user", and Changed tells
    // them apart. Without that test, a command whose last pair was deleted would get its old pairs
    // back from the copy on the next click.
    if (record && record->Pairs.empty() && !record->Changed)
        loadPairs(*record);
    showCommand();
}

// Rebuilds the pair list from the current record and makes the first pair current. The row change
// is held back during the fill, so PairClick is called by hand to set FSelectedPair and the
// buttons.
void TOptionsDialog::showCommand()
{
    const TCommandRecord *record = currentCommand();
    const bool wasFilling = FFilling;
    FFilling = true;
    PairList->clear();
    if (record) {
        for (const TKeyPair &pair : record->Pairs)
            PairList->addItem(KeyPairText(pair));
    }
    PairList->setCurrentRow(PairList->count() > 0 ? 0 : -1);
    FFilling = wasFilling;
    PairClick();
    AddPairButton->setEnabled(record != nullptr);
    DeletePairButton->setEnabled(PairList->currentRow() >= 0);
}

void TOptionsDialog::PairClick()
{
    const QListWidgetItem *item = PairList->currentItem();
    // The selected pair is read back from the row's text, so ParseKeyPairLine has to undo
    // KeyPairText exactly. EditPairClick and DeletePairClick look up this value in the record and
    // do nothing if it is not found.
    FSelectedPair = item ? ParseKeyPairLine(item->text()) : TKeyPair{};
    AddPairButton->setEnabled(currentCommand() != nullptr);
    DeletePairButton->setEnabled(PairList->count() > 0);
    EditPairButton->setEnabled(PairList->count() > 0);
}

void TOptionsDialog::PairListExit()
{
    // Pairs without a first key are dropped when the list is left; loadPairs treats the same value
    // as the end of a command's keys.
    if (TCommandRecord *record = currentCommand())
        std::erase_if(record->Pairs, [](const TKeyPair &pair) { return pair.First == 0; });
    PairClick();
}

void TOptionsDialog::AddPairClick()
{
    TCommandRecord *record = currentCommand();
    if (!record)
        return;
    TShortCut key1 = 0, key2 = 0;
    // The dialog starts with no keys and mode 1 here, while EditPairClick passes the existing pair
    // and mode 0. If it returns false, the record stays untouched.
    if (!RunKeyDialog(key1, key2, 1, T(4334), T(4333), CommandList->currentItem()->text()))
        return;
    record = currentCommand();
    record->Pairs.push_back({key1, key2});
    showCommand();
}

void TOptionsDialog::EditPairClick()
{
    TCommandRecord *record = currentCommand();
    if (!record)
        return;
    const auto found = std::find(record->Pairs.begin(), record->Pairs.end(), FSelectedPair);
    if (found == record->Pairs.end())
        return;
    // The position is kept rather than the iterator, because the record is fetched anew after the
    // dialog.
    const size_t index = size_t(found - record->Pairs.begin());
    // The dialog works on copies, so cancelling it leaves the pair as it was.
    TShortCut key1 = found->First, key2 = found->Second;
    if (RunKeyDialog(key1, key2, 0, T(4334), T(4333), CommandList->currentItem()->text())) {
        record = currentCommand();
        record->Pairs[index] = {key1, key2};
    }
    showCommand();
}

void TOptionsDialog::DeletePairClick()
{
    TCommandRecord *record = currentCommand();
    if (!record)
        return;
    const auto found = std::find(record->Pairs.begin(), record->Pairs.end(), FSelectedPair);
    if (found == record->Pairs.end())
        return;
    record->Pairs.erase(found);
    // Tells CommandClick and OkClick that an empty record is intended. Otherwise deleting the last
    // pair would be undone by the next load from the copy.
    record->Changed = true;
    showCommand();
}

// Builds a complete new key map from the command list and puts it into the copy at the very end.
// If an exception comes up on the way, its message is shown, the dialog stays open and the copy
// keeps its previous map.
void TOptionsDialog::OkClick()
{
    // A key box left by this press hands its value over first.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // Outside Execute there is no copy to write to, so the dialog just closes.
    if (!FCopy) {
        accept();
        return;
    }
    FErrorOnOk = false;
    TKeyboardActionContoller keys;
    try {
        // The first pass sets the names and completes the records, the second adds the keys.
        // Loading reads the copy's map, which is still the old one here because the new keys
        // collect in a separate object.
        for (int row = 0; row < CommandList->count(); ++row) {
            const QListWidgetItem *item = CommandList->item(row);
            TCommandRecord &record = FCommands[size_t(item->data(Qt::UserRole).toInt())];
            // The text of an unnamed command, such as "Command 900", is for display; storing it
            // would turn it into a real name.
            if (record.Named)
                keys.SetCommandName(record.Command, item->text());
            // Commands that were never clicked have no pairs loaded yet. Without this step their
            // keys would be missing from the new map.
            if (record.Pairs.empty() && !record.Changed)
                loadPairs(record);
        }
        for (int row = 0; row < CommandList->count(); ++row) {
            const TCommandRecord &record = FCommands[size_t(CommandList->item(row)->data(Qt::UserRole).toInt())];
            for (const TKeyPair &pair : record.Pairs)
                keys.AddKey(pair.First, pair.Second, record.Command);
        }
    } catch (const std::exception &error) {
        FErrorOnOk = true;
        ShowError(QString::fromUtf8(error.what()));
        return;
    }
    FCopy->KeyMap().Assign(keys);
    accept();
}

// ---- Auto Correct ---------------------------------------------------------------------------

void TOptionsDialog::EntryClick()
{
    const QListWidgetItem *item = EntryList->currentItem();
    const bool wasFilling = FFilling;
    FFilling = true;
    // Without a current row the fields keep their text, so a word being typed or just deleted is
    // not wiped.
    if (item) {
        ReplaceEdit->setText(BeforeTab(item->text()));
        WithEdit->setText(AfterTab(item->text()));
    }
    FFilling = wasFilling;
    AutoCorrectButtons();
}

void TOptionsDialog::AutoCorrectButtons()
{
    const TListButtons state = AutoCorrectButtonState(FEntries, FWords, ReplaceEdit->text(), WithEdit->text());
    AcFirstButton->setEnabled(state.FirstEnabled);
    AcSecondButton->setEnabled(state.SecondEnabled);
    // An empty caption means no change: the button keeps the text it had, which AcSecondClick
    // reads to choose its action.
    if (!state.Second.isEmpty())
        AcSecondButton->setText(state.Second);
    // Highlights the entry that fits the typed word. selectEntry holds back EntryClick, which
    // would otherwise overwrite the fields while the user is typing.
    if (state.Select >= 0)
        selectEntry(EntryList, FEntries, state.Select);
}

// Rebuilds the copy's list from FEntries, so FEntries must be up to date before the call, and
// FCopy must exist. The trigger keys are set again last, so they match the field whatever Reset
// did to them.
void TOptionsDialog::rebuildAutoReplace()
{
    TAutoReplace &list = FCopy->AutoReplace();
    list.Reset();
    for (const QString &entry : std::as_const(FEntries))
        list.AddReplacement(BeforeTab(entry), AfterTab(entry));
    TriggerExit();
}

void TOptionsDialog::TriggerExit()
{
    if (!FCopy)
        return;
    // Trigger keys that are refused are reported and the typed text stays in the field. The error
    // does not reach the caller, so a rebuild of the list still completes.
    try {
        FCopy->AutoReplace().SetTriggerKeys(TriggerEdit->text());
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TOptionsDialog::AcFirstClick()
{
    // The handler can be called without a press of the button, so both caption and enabled state
    // are checked before a word is added.
    if (AcFirstButton->text() != T(4350) || !AcFirstButton->isEnabled())
        return;
    const QString word = ReplaceEdit->text();
    InsertSorted(FWords, word);
    // The list shows FEntries in the same order, so the position of the insertion is also the row
    // to select.
    const int at = InsertSorted(FEntries, word + u'\t' + WithEdit->text());
    refillList(EntryList, FEntries);
    selectEntry(EntryList, FEntries, at);
    EntryClick();
    rebuildAutoReplace();
}

void TOptionsDialog::AcSecondClick()
{
    if (!AcSecondButton->isEnabled())
        return;
    const QString word = ReplaceEdit->text();
    // The button's state came from the typed word: it acts on that word's entry.
    const int index = EntryOfWord(FEntries, word);
    // One button has two actions and its caption chooses: T(4351) deletes the entry, any other
    // text replaces it.
    if (AcSecondButton->text() == T(4351)) {
        RemoveWord(FWords, word);
        if (index >= 0)
            FEntries.removeAt(index);
        refillList(EntryList, FEntries);
        // Selects the entry that moved into the gap, or the new last one. Deleting index 2 of
        // three entries leaves two, and min(2, 1) gives row 1. An index of -1, when no entry was
        // found, is raised to 0, and an empty list gives -1.
        const int select = FEntries.isEmpty() ? -1 : std::min(std::max(index, 0), int(FEntries.size()) - 1);
        selectEntry(EntryList, FEntries, select);
    } else {
        // Replacing means removing and inserting again, so the word takes over the letter case as
        // typed and the entry lands at its sorted place.
        RemoveWord(FWords, word);
        if (index >= 0)
            FEntries.removeAt(index);
        InsertSorted(FWords, word);
        const int at = InsertSorted(FEntries, word + u'\t' + WithEdit->text());
        refillList(EntryList, FEntries);
        selectEntry(EntryList, FEntries, at);
    }
    EntryClick();
    rebuildAutoReplace();
}

// ---- Code Templates ------------------------------------------------------------------------

void TOptionsDialog::TemplateClick()
{
    const QListWidgetItem *item = TemplateList->currentItem();
    const bool wasFilling = FFilling;
    FFilling = true;
    if (item) {
        NameEdit->setText(BeforeTab(item->text()));
        DescriptionEdit->setText(AfterTab(item->text()));
    }
    QString text;
    // The template is looked up by the text of NameEdit, so the name has to be set before this.
    // Without a row, a copy or a stored template, the editor is emptied.
    if (!item || !FCopy || !FCopy->CodeTemplates().GetTemplate(NameEdit->text(), text))
        text.clear();
    TemplateEditor->SetTextMessage(&text);
    // Loading a template is not an edit by the user, so the modified mark set by the new text is
    // taken back.
    TemplateEditor->SetModified(false);
    FFilling = wasFilling;
    TemplateButtons();
}

void TOptionsDialog::TemplateButtons()
{
    if (!FCopy)
        return;
    QString stored;
    const bool known = FCopy->CodeTemplates().GetTemplate(NameEdit->text(), stored);
    // A null pointer says that no template has this name, which differs from a stored template
    // with empty text. The editor's text is passed with the same line ends the click handlers
    // store, so line ends alone do not make it look different.
    const TListButtons state =
        TemplateButtonState(FTemplates, FNames, NameEdit->text(), DescriptionEdit->text(), known ? &stored : nullptr,
                            WithCrLineEnds(TemplateEditor->Text()));
    CtFirstButton->setEnabled(state.FirstEnabled);
    CtSecondButton->setEnabled(state.SecondEnabled);
    if (!state.Second.isEmpty())
        CtSecondButton->setText(state.Second);
}

void TOptionsDialog::CtFirstClick()
{
    if (!CtFirstButton->isEnabled() || !FCopy)
        return;
    const QString name = NameEdit->text();
    InsertSorted(FNames, name);
    const int at = InsertSorted(FTemplates, EntryText(name, DescriptionEdit->text()));
    // The template must be in the copy before TemplateClick runs, because that reads the text back
    // from there and would otherwise empty the editor.
    FCopy->CodeTemplates().AddTemplate(name, DescriptionEdit->text(), WithCrLineEnds(TemplateEditor->Text()));
    refillList(TemplateList, FTemplates);
    selectEntry(TemplateList, FTemplates, at);
    TemplateClick();
}

void TOptionsDialog::CtSecondClick()
{
    if (!CtSecondButton->isEnabled() || !FCopy)
        return;
    const QString name = NameEdit->text();
    // The button's state came from the typed name: it acts on that name's entry.
    int index = EntryOfWord(FTemplates, name);
    // The roles are the reverse of AcSecondClick: here the replace caption T(4352) is tested, and
    // any other text deletes.
    if (CtSecondButton->text() == T(4352)) {
        FCopy->CodeTemplates().AddTemplate(name, DescriptionEdit->text(), WithCrLineEnds(TemplateEditor->Text()));
        TemplateEditor->SetModified(false);
        if (index >= 0)
            FTemplates.removeAt(index);
        // The old line was removed first, so a changed description does not leave two lines for
        // one name. The returned position becomes the row to select.
        index = InsertSorted(FTemplates, EntryText(name, DescriptionEdit->text()));
        refillList(TemplateList, FTemplates);
        selectEntry(TemplateList, FTemplates, index);
    } else {
        RemoveWord(FNames, name);
        if (index >= 0)
            FTemplates.removeAt(index);
        FCopy->CodeTemplates().DeleteTemplate(name);
        refillList(TemplateList, FTemplates);
        // Same rule as in AcSecondClick: the next entry, else the last one, else none.
        // TemplateClick then shows that entry, or empties the editor when the list is empty.
        const int select = FTemplates.isEmpty() ? -1 : std::min(std::max(index, 0), int(FTemplates.size()) - 1);
        selectEntry(TemplateList, FTemplates, select);
    }
    TemplateClick();
}

// Runs when the hot key field loses the focus. OkClick clears the focus before it closes the
// dialog, so a key entered just before OK still reaches the copy.
void TOptionsDialog::HotKeyExit()
{
    if (FCopy)
        FCopy->CodeTemplates().HotKey = TemplateHotKey->HotKey();
}
