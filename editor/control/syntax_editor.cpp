/*
 * Joins the text core, its store, the scheme settings, the display metrics and the file reader and
 * writer into one scrollable widget. The settings in use come from attached settings, else from
 * the scheme in the active slot, else from the control's own set, and UseSettings moves the
 * control from one to another. Property setters mostly write into those settings, which several
 * controls can share, and ApplySettingsChange then has each control on them run SettingsChanged,
 * which measures, rescans and rewraps as needed and repaints. Change notifications are held back
 * while the control loads or is destroyed, and gathered into one during selection steps.
 */
#include "editor/control/syntax_editor.h"

#include "editor/control/hot_word_pick_list.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/style_fonts.h"
#include "platform/delphi_format.h"
#include "platform/win_colors.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStringList>

#include <optional>
#include <utility>

namespace {

// The core of a control: the change notification also waits while the control
// is loaded from its form or destroyed.
class TControlCore : public TSyntaxEditorCore {
public:
    // Keeps a reference, not a copy, so a later change of the control's flag takes effect at once.
    // The flag must therefore outlive this object.
    explicit TControlCore(const bool &held) : FHeld(held) {}
    void Changed() override
    {
        // A held call is dropped here, not queued: releasing the flag does not by itself send the
        // notification.
        if (FHeld)
            return;
        TSyntaxEditorCore::Changed();
    }

private:
    const bool &FHeld;
};

} // namespace

TCustomSyntaxEditor::TCustomSyntaxEditor(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The core comes first because the scan, the line list, the highlight stream and the file
    // object below are all built on it.
    FCore = std::make_unique<TControlCore>(FHoldChanges);
    FCore->SetHooks(this);
    FScan = std::make_unique<THighlightScan>(*FCore);
    // Rows wait for the spelling check only while live spelling is on.
    FCore->Store().SpellMarking = false;
    BindTextMarks();
    FOwnSettings = std::make_unique<TSM_Settings>();
    FSettings = FOwnSettings.get();
    FSettings->AttachEditor(this);
    // UseSettings compares these two with the settings it is given to decide whether the rows must
    // be wrapped again.
    FLastOptions = FSettings->Options;
    FLastWrapColumn = FSettings->WrapColumn;

    FCore->SetUpdateLock(true, true);
    FCore->SetSelection(0, 0, true);
    // The handler is looked up at each call, so it may be set, replaced or cleared after
    // construction.
    FCore->OnTextChange = [this](qint64 start, qint64 extent) {
        if (OnTextChange)
            OnTextChange(*this, start, extent);
    };
    FCaretControl = std::make_unique<TSM_CaretControl>(*this);
    FHighlightStream = std::make_unique<TEdStream>(FCore.get());
    FLines = std::make_unique<TSyntaxEditorStrings>(*FCore);
    FSearchCache = std::make_unique<TSearchCache>();
    FREParser = std::make_unique<TREParser>();
    FFileIO = std::make_unique<TTextFileIO>(*FCore, FLines.get());
    // The text is in: the scheme is back and highlights it.
    FFileIO->OnSettingsChanged = [this] {
        // The flag has to fall before SettingsChanged runs, since that starts its rescan only
        // while highlighting is allowed.
        FNoHighlighting = false;
        if (Parser(FActiveSlot))
            SettingsChanged();
    };
    FFileIO->RichWriter = [this](int format) { return RichText(format, 0, FCore->Store().CharCount()); };

    // Qt no longer erases the background before a paint event, so the painting code has to cover
    // the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    FCore->SetUpdateLock(false, true);
    FCore->FullRepaint = true;
    FCore->UndoBracket(ubRecordingOn);
    // Emptied after recording is switched on, so the setup above leaves nothing to undo.
    FCore->UndoBracket(ubEmptyLog);

    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    // Setting a font can call changeEvent at once, which measures with FSettings and marks FCore.
    // Both must exist by this point.
    setFont(font);
    InitInput();
    // The settings are given the same font as the widget; otherwise the next SettingsChanged would
    // find a difference and set the font again.
    FSettings->FontName = font.family();
    FSettings->FontSize = 10;
    RecreateWindow();
    setGeometry(0, 0, 185, 89);
}

TCustomSyntaxEditor::~TCustomSyntaxEditor()
{
    // From here SettingsChanged returns at once and UseSettings does no more than swap the link,
    // so the detach calls below cannot start a scan or a repaint.
    FDestroying = true;
    FHoldChanges = true;
    // A pick list open here goes with this control: the next opening makes a new one.
    for (THotWordPickList *list : findChildren<THotWordPickList *>(Qt::FindDirectChildrenOnly))
        list->Detach();
    // These lists belong to the settings, which may be shared and live on. A popup that is a child
    // of this control is deleted with it, so the pointer to it must be cleared.
    for (TMacroKeywords *hotWords : {static_cast<TMacroKeywords *>(&FSettings->CodeTemplates()),
                                     static_cast<TMacroKeywords *>(&FSettings->AutoReplace())}) {
        if (hotWords->PopupList && hotWords->PopupList->parent() == this)
            hotWords->PopupList = nullptr;
    }
    UnbindTextMarks();
    // Schemes can outlive the control and must not keep a pointer to it.
    for (int slot = 1; slot <= 6; ++slot) {
        if (FSlots[size_t(slot - 1)])
            FSlots[size_t(slot - 1)]->DetachEditor(this);
    }
    FSettings->DetachMemo(this);
    FCore->UndoBracket(ubEmptyLog);
    // The core's ways back into this control are cut before the parts go, so that nothing called
    // during the teardown reaches a member already freed.
    FCore->OnTextChange = nullptr;
    FCore->SetHooks(nullptr);
    FSearchCache.reset();
    FCaretControl.reset();
    // The file object holds a pointer to the line list and so goes before it; the core, which the
    // other parts refer to, goes last.
    FFileIO.reset();
    FLines.reset();
    FHighlightStream.reset();
    FREParser.reset();
    FScan.reset();
    FCore.reset();
    if (FSettings == FOwnSettings.get())
        FSettings = nullptr;
    FOwnSettings.reset();
}

// ---- change notification -------------------------------------------------------

void TCustomSyntaxEditor::Changed()
{
    // Goes through the core, so the hold in TControlCore applies to calls from the control as
    // well.
    FCore->Changed();
}

void TCustomSyntaxEditor::Changed(quint8 changeFlags)
{
    // Inside selection steps the handler is not called. The flags are merged, and
    // EndSelectionSteps sends a single notification with their union.
    if (FStepDepth > 0) {
        FStepsChanged = true;
        FStepFlags |= changeFlags;
        return;
    }
    if (OnChange)
        OnChange(*this);
}

void TCustomSyntaxEditor::EndSelectionSteps()
{
    // Steps may be nested; only the end of the outermost one delivers what was gathered.
    if (--FStepDepth > 0)
        return;
    // The four records are taken and cleared before anything is called, so a handler that begins
    // new steps starts with empty ones.
    const bool moved = std::exchange(FStepsMoved, false);
    const bool repaint = std::exchange(FStepsRepaint, false);
    const bool changed = std::exchange(FStepsChanged, false);
    const quint8 flags = std::exchange(FStepFlags, 0);
    if (moved) {
        FBarsPending = true;
        // At most one update waits in the event loop, however many steps end before it runs. It
        // tests FBarsPending again, so it does nothing if the flag has been cleared meanwhile, and
        // Qt drops it if the control is gone.
        if (!FBarsPosted) {
            FBarsPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FBarsPosted = false;
                    if (FBarsPending)
                        UpdateScrollBars();
                },
                Qt::QueuedConnection);
        }
    }
    // The depth is 0 by now, so this call gets past the gathering branch and reaches OnChange.
    if (changed)
        Changed(flags);
    if (moved || repaint)
        Repaint();
}

// ---- properties --------------------------------------------------------------

void TCustomSyntaxEditor::SetLines(const QStringList &lines)
{
    FLines->BeginUpdate();
    FLines->Clear();
    for (const QString &line : lines)
        FLines->Add(line);
    FLines->EndUpdate();
}

void TCustomSyntaxEditor::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWindow();
}

void TCustomSyntaxEditor::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    RecreateWindow();
}

void TCustomSyntaxEditor::RecreateWindow()
{
    // The widget itself is kept: a new border or scroll bar style only changes the frame shape and
    // the bar policies.
    setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    // A bar with nothing to scroll is disabled, not hidden.
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

orv::TColor TCustomSyntaxEditor::def_TextColor() const
{
    return FSettings->GetStyle(0).Foreground;
}

void TCustomSyntaxEditor::Setdef_TextColor(orv::TColor value)
{
    // Works on a copy of style 0, the one the def_ properties read and write; nothing changes in
    // the settings until SetStyle puts it back.
    TStyleRecord style = FSettings->GetStyle(0);
    if (style.Foreground == value)
        return;
    style.Foreground = value;
    FSettings->SetStyle(0, style);
    FCore->ChangeFlags |= cfSettings;
    ApplySettingsChange(false);
}

orv::TColor TCustomSyntaxEditor::def_BackColor() const
{
    return FSettings->GetStyle(0).Background;
}

void TCustomSyntaxEditor::Setdef_BackColor(orv::TColor value)
{
    TStyleRecord style = FSettings->GetStyle(0);
    // An equal colour is still written while the style is marked as using the default background,
    // because the mark has to be cleared for the colour to become the style's own.
    if (style.Background == value && !style.DefaultBackground)
        return;
    style.Background = value;
    style.DefaultBackground = 0;
    FSettings->SetStyle(0, style);
    ApplySettingsChange(false);
}

quint8 TCustomSyntaxEditor::def_FontStyle() const
{
    return FSettings->GetStyle(0).FontStyle;
}

void TCustomSyntaxEditor::Setdef_FontStyle(quint8 value)
{
    TStyleRecord style = FSettings->GetStyle(0);
    if (style.FontStyle == value && !style.DefaultForeground)
        return;
    style.FontStyle = value;
    style.DefaultForeground = 0;
    FSettings->SetStyle(0, style);
    ApplySettingsChange(false);
}

QFont TCustomSyntaxEditor::EditorFont() const
{
    return font();
}

void TCustomSyntaxEditor::SetEditorFont(const QFont &value)
{
    setFont(value);
    FSettings->FontName = value.family();
    // Qt reports -1 as the point size of a font set in pixels; the old size is kept then.
    FSettings->FontSize = value.pointSize() > 0 ? value.pointSize() : FSettings->FontSize;
    FCore->ChangeFlags |= cfDisplay;
    ApplySettingsChange(true);
}

// Gives this control a font the settings know nothing of. Once it is set, SettingsChanged stops
// taking over the settings' font, and StyleFont builds its fonts from this one.
void TCustomSyntaxEditor::SetOwnFont(const QFont &value)
{
    FOwnFont = value;
    // The cached style fonts were made from the previous font.
    FOwnStyleFonts.clear();
    FInFontChange = true;
    setFont(value);
    FInFontChange = false;
    FCore->ChangeFlags |= cfDisplay;
    // This control alone: the others of the scheme see no change.
    SettingsChanged();
}

const QFont *TCustomSyntaxEditor::StyleFont(int index) const
{
    const QFont *shared = FSettings->StyleFont(index);
    if (!FOwnFont || !shared)
        return shared;
    // The cache is keyed by the style bits, so styles with equal bits share one font, built at the
    // first request.
    const quint8 bits = FSettings->GetStyle(index).FontStyle;
    auto found = FOwnStyleFonts.find(bits);
    if (found == FOwnStyleFonts.end()) {
        const int points = FOwnFont->pointSize() > 0 ? FOwnFont->pointSize() : FSettings->FontSize;
        found = FOwnStyleFonts.insert(
            bits, CreateStyleFont(FOwnFont->family(), points, bits, false, FSettings->FontCharSet));
    }
    // The pointer leads into the cache, so callers must not keep it past SetOwnFont, which empties
    // the cache.
    return &*found;
}

void TCustomSyntaxEditor::SetGutter(int value)
{
    if (value == FSettings->GutterWidth)
        return;
    // A gutter narrower than its glyphs, or wider than a fifth of the view, is refused.
    const int viewWidth = FMetrics.ViewWidth;
    // A width of 0 is accepted and 1 to 33 are not. The division drops the remainder: in a view of
    // 800, 167 gives 20 and passes, 168 gives 21 and is refused. The test for a zero view width
    // must stay ahead of the division.
    if (viewWidth == 0 || value < 0 || (value >= 1 && value <= 33) || value * 100 / viewWidth > 20)
        return;
    FSettings->GutterWidth = value;
    ApplySettingsChange(true);
}

void TCustomSyntaxEditor::SetGutterColor(orv::TColor value)
{
    if (value == FSettings->GutterColor)
        return;
    FSettings->GutterColor = value;
    ApplySettingsChange(true);
}

void TCustomSyntaxEditor::SetIndentStep(int value)
{
    // Steps from 1 to 19 are accepted; other values are ignored without an error.
    if (value == FSettings->IndentStep || value <= 0 || value >= 20)
        return;
    FSettings->IndentStep = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetMargin(int value)
{
    if (value == FSettings->MarginWidth || value > CharWidth())
        return;
    FSettings->MarginWidth = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetMarginColor(orv::TColor value)
{
    if (value == FSettings->MarginColor)
        return;
    FSettings->MarginColor = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetRightMargin(int value)
{
    if (value == FSettings->RightMargin)
        return;
    FSettings->RightMargin = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetSelTextColor(orv::TColor value)
{
    if (value == FSettings->SelTextColor)
        return;
    FSettings->SelTextColor = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetSelTextBack(orv::TColor value)
{
    if (value == FSettings->SelTextBack)
        return;
    FSettings->SelTextBack = value;
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetShowFocusLine(bool value)
{
    if (value == FShowFocusLine)
        return;
    // This flag belongs to the control and not to the settings, so other controls are left alone
    // and a redraw is enough.
    FShowFocusLine = value;
    Redraw();
}

QString TCustomSyntaxEditor::TabColumns() const
{
    return GetTabColumns(*FSettings);
}

void TCustomSyntaxEditor::SetTabColumns(const QString &value)
{
    // The comparison uses the text form the getter produces, so the same stops written in another
    // way count as a change.
    if (value == TabColumns())
        return;
    ::SetTabColumns(*FSettings, value);
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetTabDefault(int value)
{
    if (value == FSettings->TabDefault)
        return;
    ::SetTabDefault(*FSettings, value);
    ApplySettingsChange(false);
}

void TCustomSyntaxEditor::SetOptions(quint32 value)
{
    const quint32 old = FSettings->Options;
    FSettings->Options = value;
    // The exclusive or leaves the bits that differ, so the costly rewrap of all rows runs only
    // when word wrap itself was switched. The longest row is reset first, as its old length
    // belonged to the old layout.
    if ((old ^ value) & smoWordWrap) {
        FLeftColumn = 0;
        FCore->Store().SetLongestRow(0);
        Rewrap(0, FCore->Store().RowCount() - 1);
    }
    // Recorded here so that a later UseSettings does not take the change just handled for a new
    // one and wrap again.
    FLastOptions = value;
    FLastWrapColumn = FSettings->WrapColumn;
    ScrollCaretIntoView(FCore->SelCaret());
    FCore->ChangeFlags |= cfOptions;
    FCore->FullRepaint = true;
    ApplySettingsChange(false);
    Changed();
}

void TCustomSyntaxEditor::SetWordWrap(bool value)
{
    if (value == WordWrap())
        return;
    SetOptions(value ? FSettings->Options | smoWordWrap : FSettings->Options & ~quint32(smoWordWrap));
}

void TCustomSyntaxEditor::ApplySettingsChange(bool fullRepaint)
{
    if (fullRepaint)
        FCore->FullRepaint = true;
    // Rescanning is switched off for this control while the change is applied, because
    // SettingsChanged would otherwise drop the styles of all rows. The previous value returns at
    // the end; other controls go by their own flag.
    const bool rescan = FRescanOnSettingsChange;
    FRescanOnSettingsChange = false;
    // Every control using the same settings shows the change.
    const std::vector<TAttachedEditor *> editors = FSettings->Editors();
    for (TAttachedEditor *editor : editors) {
        if (auto *control = dynamic_cast<TCustomSyntaxEditor *>(editor); control && control != this)
            control->SettingsChanged();
    }
    SettingsChanged();
    FRescanOnSettingsChange = rescan;
}

// ---- caret ---------------------------------------------------------------------

void TCustomSyntaxEditor::SetCaretPos(QPoint point)
{
    FCaretControl->SetPos(point.x(), point.y());
}

void TCustomSyntaxEditor::GetCaretPos(QPoint &point) const
{
    // The column given back is the display column, in which a TAB or a wide character can count
    // for more than one.
    point = QPoint(FCaretControl->CaretDisplayColumn(), FCaretControl->GetLine());
}

// ---- loading and saving ---------------------------------------------------------

void TCustomSyntaxEditor::LoadFromFile(const QString &fileName)
{
    // Read from the options before each load, so a changed option takes effect without any further
    // call.
    FFileIO->TitleAsFilename = (FSettings->Options & smoTitleAsFilename) != 0;
    TextComingIn([&] { FFileIO->LoadFromFile(fileName); });
}

void TCustomSyntaxEditor::LoadFromStream(QIODevice &stream)
{
    TextComingIn([&] { FFileIO->LoadFromStream(stream); });
}

void TCustomSyntaxEditor::SaveToFile(const QString &fileName)
{
    FFileIO->TitleAsFilename = (FSettings->Options & smoTitleAsFilename) != 0;
    FFileIO->SaveToFile(fileName);
}

void TCustomSyntaxEditor::SaveToStream(QIODevice *stream)
{
    FFileIO->SaveToStream(stream);
}

void TCustomSyntaxEditor::TextComingIn(const std::function<void()> &load)
{
    // No highlighting runs while the text comes in; the scheme rescans after it.
    const bool held = FNoHighlighting;
    FNoHighlighting = true;
    try {
        load();
    } catch (...) {
        // A failed load must not leave highlighting switched off, so the flag is put back before
        // the exception goes on to the caller.
        FNoHighlighting = held;
        throw;
    }
    // Returns to the earlier value and not simply to false, so a load inside another one does not
    // switch highlighting on too soon.
    FNoHighlighting = held;
}

void TCustomSyntaxEditor::SetTextMessage(const QString *text)
{
    // A null pointer loads an empty text.
    TextComingIn([&] { FFileIO->LoadText(text ? QStringView(*text) : QStringView()); });
}

qint64 TCustomSyntaxEditor::TextPosToSelStart(QStringView text, qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    // Only with CR LF line ends does a pair count as one position; with other styles the index in
    // the text is already the answer.
    if (SelLineStyle() != lsCRLF)
        return pos;
    // Each CR LF pair wholly before pos is one line end; a pos between the two lands after it.
    qint64 pairs = 0;
    // In "a", CR, LF, "b" a pos of 3 has one whole pair before it and gives 2. A pos of 2, between
    // CR and LF, counts no pair and also gives 2.
    for (qsizetype i = 1; i < pos; ++i)
        if (text[i] == QChar(LF) && text[i - 1] == QChar(CR))
            ++pairs;
    return pos - pairs;
}

qsizetype TCustomSyntaxEditor::GetTextBuffer(qsizetype size, char16_t *buffer)
{
    if (size <= 0 || !buffer)
        return 0;
    const QString text = Text();
    // The size includes the closing zero: a size of 5 takes at most 4 characters, and a size of 1
    // gives just the zero. The count returned leaves the zero out.
    const qsizetype count = std::min(size - 1, text.size());
    std::copy_n(reinterpret_cast<const char16_t *>(text.constData()), count, buffer);
    buffer[count] = 0;
    return count;
}

void TCustomSyntaxEditor::LoadStream(TCustomEdStream &stream, bool quiet)
{
    FCore->InsertStream(stream);
    // A quiet insertion ends here: the caller has to see to the change flags, the notification,
    // the scrolling and the repaint.
    if (quiet)
        return;
    FCore->ChangeFlags |= cfText | cfSelection;
    Changed();
    FCore->SetSelection(FCore->SelAnchor(), FCore->SelCaret());
    ScrollCaretIntoView(FCore->SelCaret());
    Repaint();
}

QString TCustomSyntaxEditor::SaveStream(int format) const
{
    // The bits are tested in the order 2, 4, 8, 1 and the first one set decides, so a format of 3
    // gives the same as 2.
    if (format & 2)
        return QString::fromUtf8(RichText(2));
    if (format & 4)
        return QString::fromUtf8(RichText(4));
    if (format & 8)
        return FCore->WriteSelection(wfLF);
    return FCore->WriteSelection(format & 1 ? wfCRLF : wfStored);
}

void TCustomSyntaxEditor::SettingsChanged()
{
    if (FDestroying)
        return;
    // The settings' font is taken over unless the control has its own or a font change is already
    // under way. The flag around setFont keeps a nested call from setting the font a second time.
    if (!FInFontChange && !FOwnFont) {
        const bool differs = font().family() != FSettings->FontName
                             || (FSettings->FontSize > 0 && font().pointSize() != FSettings->FontSize);
        if (differs && !FSettings->FontName.isEmpty()) {
            QFont f(FSettings->FontName);
            if (FSettings->FontSize > 0)
                f.setPointSize(FSettings->FontSize);
            FInFontChange = true;
            setFont(f);
            FInFontChange = false;
        }
    }
    FCore->FullRepaint = true;
    FSettings->RefreshFonts();
    // Has to follow the font change above, since the measuring reads the widget's current font.
    RecalcMetrics();
    TTextStore &store = FCore->Store();
    if (FRescanOnSettingsChange) {
        // What the scheme's settings were read with no longer holds.
        FCore->DropStyleCaptures();
        // Each row loses its stored styles and is flagged, so none keeps styles made under the old
        // settings, even when the scan itself cannot start yet.
        for (int row = 0; row < store.RowCount(); ++row) {
            store.DropRowStyles(row);
            store.SetRowFlags(row, store.RowFlags(row) | rfRescan);
        }
        SpellingRecheck();
        // Every row lost its bytes: the scan starts at the first row, whatever
        // start an edit left pending.
        if (store.RowCount() > 0 && !FNoHighlighting)
            RescanFrom(0);
    }
    if (FNeedsRewrap || WrapLayoutChanged()) {
        // Cleared before the rewrap, so the request is served once.
        FNeedsRewrap = false;
        Rewrap(0, store.RowCount() - 1);
    }
    FCore->ChangeFlags |= cfSettings;
    Changed();
    UpdateScrollBars();
    Repaint();
}

void TCustomSyntaxEditor::Redraw()
{
    FCore->FullRepaint = true;
    Repaint();
}

// ---- virtual operations ------------------------------------------------------------

void TCustomSyntaxEditor::BreakpointFreed(const TSM_BreakpointData &data)
{
    if (OnBreakpointFree)
        OnBreakpointFree(*this, data);
}

void TCustomSyntaxEditor::BreakpointStateChanged(const TSM_BreakpointData &data)
{
    if (OnBreakpointStateChange)
        OnBreakpointStateChange(*this, data);
}

// ---- scheme slots -------------------------------------------------------------------

TCustomSyntaxEditorParser *TCustomSyntaxEditor::Parser(int slot) const
{
    if (slot < 1 || slot > 6)
        return nullptr;
    // Slots are numbered from 1 to 6 for callers and stored from 0 to 5.
    return FSlots[size_t(slot - 1)];
}

void TCustomSyntaxEditor::SetParser(int slot, TCustomSyntaxEditorParser *scheme)
{
    if (slot < 1 || slot > 6)
        return;
    TCustomSyntaxEditorParser *&held = FSlots[size_t(slot - 1)];
    // Passing the scheme a slot already holds is allowed: the exchange is skipped, but attaching
    // and the switch of settings still happen. SetActiveParser relies on this.
    if (held != scheme) {
        if (held)
            held->DetachEditor(this);
        held = scheme;
    }
    if (scheme) {
        // Asked for even while the scheme is read: a slot must never outlive its scheme.
        connect(scheme, &TCustomSyntaxEditorParser::Removing, this, &TCustomSyntaxEditor::SchemeRemoved,
                Qt::UniqueConnection);
        // A scheme still being read is not attached here; Loaded attaches it later. While settings
        // are attached directly, the schemes stay detached.
        if (!scheme->Reading() && !FAttachedSettings)
            scheme->AttachEditor(this);
    }
    // A change in an inactive slot has no effect on the settings in use.
    if (slot == FActiveSlot)
        UseSettings(SlotSettings());
}

TSM_Settings *TCustomSyntaxEditor::SlotSettings()
{
    // Directly attached settings win over the active scheme, and the control's own set serves when
    // neither is there, so the result is usable with all slots empty.
    if (FAttachedSettings)
        return FAttachedSettings;
    TCustomSyntaxEditorParser *active = Parser(FActiveSlot);
    return active ? &active->Settings() : FOwnSettings.get();
}

void TCustomSyntaxEditor::AttachSettings(TSM_Settings *settings)
{
    // Set before the loop and before SlotSettings, which reads it. Passing null hands the control
    // back to its schemes, attaching those that are not being read.
    FAttachedSettings = settings;
    for (TCustomSyntaxEditorParser *scheme : FSlots) {
        if (!scheme)
            continue;
        if (settings)
            scheme->DetachEditor(this);
        else if (!scheme->Reading())
            scheme->AttachEditor(this);
    }
    UseSettings(SlotSettings());
}

void TCustomSyntaxEditor::UseSettings(TSM_Settings *settings)
{
    TSM_Settings *previous = FSettings;
    if (previous != settings) {
        // The old settings must still exist here, because the control takes itself off their list
        // before the pointer moves.
        previous->DetachMemo(this);
        FSettings = settings;
    }
    // While loading, only the link between control and settings is changed. Loaded calls this
    // method again once the flag is down, and the full update happens then.
    if (FLoading || FDestroying) {
        if (previous != settings)
            FSettings->AttachEditor(this);
        return;
    }
    if (previous != settings)
        FSettings->AttachEditor(this);
    if (hasFocus())
        BindSchemeCallbacks();
    // A rewrap is needed only when the word wrap bit or the wrap column differs from what was last
    // applied. SettingsChanged, called at the end, picks the request up.
    if (((FLastOptions ^ FSettings->Options) & smoWordWrap) || FLastWrapColumn != FSettings->WrapColumn)
        FNeedsRewrap = true;
    FLastOptions = FSettings->Options;
    FLastWrapColumn = FSettings->WrapColumn;
    SettingsChanged();
}

void TCustomSyntaxEditor::SetActiveParser(int slot)
{
    if (slot < 1 || slot > 6)
        throw ESyntaxEditor(QString::fromLatin1(SParserIndexOutOfRange));
    FActiveSlot = slot;
    // Hands the slot its own scheme again, which attaches it if needed and, the slot now being
    // active, switches to its settings.
    SetParser(slot, FSlots[size_t(slot - 1)]);
}

void TCustomSyntaxEditor::Notification(QObject *component, TOperation operation)
{
    if (operation != opRemove || !component)
        return;
    // The loop goes on after a match, since one scheme may sit in several slots.
    for (int slot = 1; slot <= 6; ++slot) {
        TCustomSyntaxEditorParser *&held = FSlots[size_t(slot - 1)];
        if (held && static_cast<QObject *>(held) == component) {
            // Emptied first: no detach call reaches the scheme that is going.
            held = nullptr;
            // For the active slot this moves the control to other settings and detaches it from
            // the old ones, so the scheme's settings must still be alive when the notification
            // arrives.
            SetParser(slot, nullptr);
        }
    }
}

void TCustomSyntaxEditor::Loaded()
{
    // Both flags fall first: with FLoading still set, UseSettings below would stop before
    // SettingsChanged.
    FLoading = false;
    FHoldChanges = false;
    FCore->FullRepaint = true;
    Repaint();
    // Text that arrived while the control was loaded does not count as a modification.
    FCore->SetModified(false);
    for (TCustomSyntaxEditorParser *scheme : FSlots) {
        if (scheme && !FAttachedSettings)
            scheme->AttachEditor(this);
    }
    UseSettings(SlotSettings());
    Invalidate();
}

void TCustomSyntaxEditor::Invalidate()
{
    // In a scroll area the content is painted on the viewport, so that is the widget to update.
    viewport()->update();
}

// ---- widget events ----------------------------------------------------------------

void TCustomSyntaxEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    SizeMessage(viewport()->width(), viewport()->height());
}

int TCustomSyntaxEditor::TextLeft() const
{
    // With a margin of 5 and a gutter of 40 the text starts at 45 while the gutter is shown, and
    // at 5 when it is hidden.
    return FSettings->MarginWidth + ((FSettings->Options & smoShowGutter) ? FSettings->GutterWidth : 0);
}

void TCustomSyntaxEditor::RecalcMetrics(const QPaintDevice *printer, int pageWidth, int pageHeight)
{
    TMetricsDevice device;
    device.Font = font();
    device.Printer = printer;
    device.PageWidth = pageWidth;
    device.PageHeight = pageHeight;
    device.GutterWidth = FSettings->GutterWidth;
    device.TextOrigin = TextLeft();
    // Screen and printer measurements share FMetrics, so measuring for a printer replaces the
    // screen values until the next call for the screen.
    FMetrics.RecalcMetrics(device);
    FMeasured = true;
    FMetricsStale = false;
}

int TCustomSyntaxEditor::CharToColumn(int row, int charIndex)
{
    const TTextStore &store = FCore->Store();
    // For a row that does not exist the index itself comes back as the column.
    if (row < 0 || row >= store.RowCount())
        return charIndex;
    charIndex = std::max(0, charIndex);
    // Along a row that expands, a walk goes on from the nearer of the latest
    // places before the index, without looking the row up again.
    const quint64 tabs = TabStopSerial();
    const TColumnMark *from = nullptr;
    for (const TColumnMark &mark : FColumnMarks) {
        // A mark serves only if it lies at or before the index on the same, unchanged row, and the
        // later of two wins. With marks at 40 and 90, index 100 is reached by walking ten
        // characters from 90.
        if (mark.Index <= charIndex && charIndex < mark.Text.size() && (!from || mark.Index > from->Index)
            && ColumnMarkHolds(mark, row, tabs))
            from = &mark;
    }
    TDisplayRowRef ref;
    if (from) {
        ref.Text = from->Text;
        ref.HasWide = from->HasWide;
    } else {
        // A row without TAB or wide character has a column a character: its
        // text need not be fetched for an index inside it.
        if (!(store.RowFlags(row) & (rfHasTab | rfHasWide)) && charIndex < store.RowLength(row))
            return charIndex;
        ref = TDisplayRowRef::FromStore(store, row);
        // An index at or past the end of the text goes to the general conversion and leaves no
        // mark behind.
        if (!ref.Expands() || charIndex >= ref.Text.size())
            return TDisplayMetrics::CharToColumn(charIndex, &ref, *FSettings);
    }
    const int column =
        TDisplayMetrics::CharToColumnFrom(charIndex, ref, *FSettings, from ? from->Index : 0, from ? from->Column : 0);
    // The pointer leads into the array shifted here, so its last use must come before the shift.
    // Keeping two marks lets two places asked for in turn each continue from their own.
    if (!from || from->Index != charIndex) {
        FColumnMarks[1] = FColumnMarks[0];
        FColumnMarks[0] = {row, store.Version(), &store, tabs, charIndex, column, ref.Text, ref.HasWide};
    }
    return column;
}

bool TCustomSyntaxEditor::ColumnMarkHolds(const TColumnMark &mark, int row, quint64 tabs) const
{
    const TTextStore &store = FCore->Store();
    // Marks are never cleared after an edit: a new store version or tab serial is enough to make
    // the old ones fail this test.
    return mark.Row == row && mark.Store == &store && mark.Version == store.Version() && mark.Tabs == tabs;
}

quint64 TCustomSyntaxEditor::TabStopSerial()
{
    // One number stands for the whole set of tab stops, so a mark needs to store and compare only
    // that. A serial of 0 means no key has been taken yet.
    if (FTabSerial == 0 || !TDisplayMetrics::TabStopsAre(FTabKey, *FSettings)) {
        FTabKey = TDisplayMetrics::TabStopKey(*FSettings);
        ++FTabSerial;
    }
    return FTabSerial;
}

int TCustomSyntaxEditor::DisplayRowLength(int row)
{
    const TTextStore &store = FCore->Store();
    if (row < 0 || row >= store.RowCount())
        return 0;
    const int length = store.RowLength(row);
    // Without TABs and wide characters the length in characters is also the length in columns.
    if (!(store.RowFlags(row) & (rfHasTab | rfHasWide)))
        return length;
    const quint64 tabs = TabStopSerial();
    // The last measured length is kept, so asking repeatedly for the same unchanged row walks it
    // once.
    if (ColumnMarkHolds(FLengthMark, row, tabs))
        return FLengthMark.Column;
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    // On from the walk's last place, when one along this row is known.
    const TColumnMark &mark = FColumnMarks[0];
    const bool onward = ColumnMarkHolds(mark, row, tabs);
    const int columns = TDisplayMetrics::CharToColumnFrom(length, ref, *FSettings, onward ? mark.Index : 0,
                                                          onward ? mark.Column : 0);
    FLengthMark = {row, store.Version(), &store, tabs, length, columns, ref.Text, ref.HasWide};
    return columns;
}

void TCustomSyntaxEditor::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Cleared before the redraw, so the paint that follows already sees the new state.
    FCaretHidden = false;
    BindSchemeCallbacks();
    Redraw();
}

void TCustomSyntaxEditor::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InputFocusLost();
    Redraw();
}

void TCustomSyntaxEditor::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) {
        // Only a new font changes the measurements; enabling or disabling the control needs just
        // the repaint.
        if (event->type() == QEvent::FontChange)
            RecalcMetrics();
        FCore->ChangeFlags |= cfDisplay;
        Redraw();
    }
}

void TCustomSyntaxEditor::Beep()
{
    QApplication::beep();
}
