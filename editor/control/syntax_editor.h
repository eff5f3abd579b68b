// The editing control: a scroll area that owns the edit core, its settings, the
// Lines adaptor and the caret control, holds the six scheme slots and fires the
// control's events. Loading and saving run through the control's text file IO.
//
// Text contract: Text(), TextRange() and GetSelText() give line ends as SelLineStyle says (CR LF
// under lsCRLF, a bare CR under lsLF), and SelLength reads in those terms; SelStart, SelEnd and
// every offset count a line end as one. TextPosToSelStart turns a position in such a text into one.
#pragma once

#include "editor/control/caret_control.h"
#include "editor/control/display_metrics.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_core_hooks.h"
#include "editor/text/edit_streams.h"
#include "editor/control/editor_messages.h"
#include "editor/text/editor_strings.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/search/plain_text_search.h"
#include "editor/search/regexp_engine.h"
#include "editor/text/store_marks.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/text/text_file_io.h"
#include "editor/text/word_wrap.h"
#include "platform/wheel_notches.h"
#include "platform/win_colors.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCursor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
struct TLiveSpelling;
struct TLiveSpellingDeleter {
    void operator()(TLiveSpelling *spelling) const;
};
namespace orv {
class TSpellChecker;
}
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;
class QWheelEvent;
class QMimeData;
class QPainter;
class QPrinter;
class QTimer;
class QDrag;
struct TDragDropState;
struct TDragDropStateDeleter {
    void operator()(TDragDropState *state) const;
};
#include <QStringList>
class TCustomSyntaxEditor;
class TCustomEdStream;
class THighlightScan;
class TFindDialog;
class TReplaceDialog;
struct TFindReplaceState;
struct TReplaceItem;
struct TReplacePlace;

inline const char *const SParserIndexOutOfRange = "Parser index out of range"; // 4198
inline const char *const SEditorVersion = "3.00.39";

// Editor option bits (the word of the settings in use).
enum TSyntaxEditorOption : quint32 {
    smoLineNumbers = 0x1,
    smoSyntaxHighlight = 0x10,
    smoPrintWrap = 0x20,
    smoPrintLineNos = 0x40,
    smoPrintFilename = 0x80,
    smoPrintDate = 0x100,
    smoPrintPageNos = 0x200,
    smoWordWrap = 0x400,
    smoAutoIndent = 0x800,
    smoTabToColumn = 0x1000,
    smoWrapOverride = 0x2000,
    smoWordSelect = 0x4000,
    smoShowRMargin = 0x8000,
    smoShowGutter = 0x10000,
    smoShowWrapColumn = 0x20000,
    smoTitleAsFilename = 0x40000,
    smoProcessDroppedFiles = 0x80000,
    smoBlockOverwriteCursor = 0x100000,
    smoShowWrapGlyph = 0x200000,
    smoColumnTrack = 0x400000,
    smoUseTAB = 0x800000,
    smoSmartFill = 0x1000000,
    smoOLEDragSource = 0x2000000,
    smoShowAllChars = 0x4000000,
    smoCaretAfterEOL = 0x8000000,
};

enum TClipCopyFormat : quint8 { smTEXT = 0x1, smRTF = 0x2 };
enum TFlatScrollBarStyle : quint8 { fssEncarta, fssFLAT, fssREGULAR };
enum TBorderStyle : quint8 { bsNone, bsSingle };
enum TScrollStyle : quint8 { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TPropEdPage : quint8 {
    ppOPTIONS = 0x1,
    ppHIGHLIGHTING = 0x2,
    ppKEYS = 0x4,
    ppAUTOCORRECT = 0x8,
    ppTEMPLATES = 0x10,
};

// A text track's range as the renderer draws it; Handle identifies the track.
struct TTrackSpan {
    qint64 Start = 0;
    qint64 End = 0;
    int Handle = 0;
};

class TCustomSyntaxEditor : public QAbstractScrollArea,
                            protected TEditCoreHooks,
                            public TAttachedEditor {
    Q_OBJECT

public:
    explicit TCustomSyntaxEditor(QWidget *parent = nullptr);
    ~TCustomSyntaxEditor() override;

    // ---- owned parts
    TSyntaxEditorCore &Core() { return *FCore; }
    const TSyntaxEditorCore &Core() const { return *FCore; }
    TTextStore &Store() { return FCore->Store(); }
    TSyntaxEditorStrings &Lines() { return *FLines; }
    // Assigning copies into the control's text.
    void SetLines(const QStringList &lines);
    TSM_CaretControl &CaretControl() { return *FCaretControl; }
    TEdStream &HighlightStream() { return *FHighlightStream; }
    // The searches' state: the plain search's shift tables, the regular-expression engine.
    TSearchCache &SearchCache() { return *FSearchCache; }
    TREParser &REParser() { return *FREParser; }
    TTextFileIO &FileIO() { return *FFileIO; }
    // The settings in use: the own ones, or the active scheme's.
    TSM_Settings &Settings() { return *FSettings; }
    TSM_Settings &OwnSettings() { return *FOwnSettings; }
    TKeyboardActionContoller &KeyMap() { return FSettings->KeyMap(); }

    // ---- change notification
    quint8 ChangeFlags() const { return FCore->ChangeFlags; }
    void AddChangeFlags(quint8 flags) { FCore->ChangeFlags |= flags; }
    virtual void Changed();

    // ---- properties
    QString About() const { return FAbout; }
    void SetAbout(const QString &value) { FAbout = value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    quint8 ClipCopyFormats = smTEXT | smRTF;
    bool FlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool value) { FFlatScrollBars = value; }
    TFlatScrollBarStyle FlatScrollBarStyle = fssFLAT;
    TScrollStyle ScrollBars() const { return FScrollBars; }
    virtual void SetScrollBars(TScrollStyle value);

    orv::TColor def_TextColor() const;
    void Setdef_TextColor(orv::TColor value);
    orv::TColor def_BackColor() const;
    void Setdef_BackColor(orv::TColor value);
    quint8 def_FontStyle() const;
    void Setdef_FontStyle(quint8 value);

    QFont EditorFont() const;
    // Sets the scheme's font, and so that of every control sharing its settings.
    void SetEditorFont(const QFont &font);
    // A font of this control alone; the scheme's settings keep theirs.
    void SetOwnFont(const QFont &font);
    // The font a display style is drawn with on screen here; null where the style has none.
    const QFont *StyleFont(int index) const;
    int Gutter() const { return FSettings->GutterWidth; }
    void SetGutter(int value);
    orv::TColor GutterColor() const { return FSettings->GutterColor; }
    void SetGutterColor(orv::TColor value);
    TSchemeFont &GutterFont() { return FSettings->GutterFont(); }
    bool HideSelection = true;
    QCursor HyperCursor() const { return FHyperCursor; }
    void SetHyperCursor(const QCursor &cursor) { FHyperCursor = cursor; }
    int IndentStep() const { return FSettings->IndentStep; }
    void SetIndentStep(int value);
    int Margin() const { return FSettings->MarginWidth; }
    void SetMargin(int value);
    orv::TColor MarginColor() const { return FSettings->MarginColor; }
    void SetMarginColor(orv::TColor value);
    bool Modified() const { return FCore->Modified(); }
    void SetModified(bool value) { FCore->SetModified(value); }
    bool MonoPrint = true;
    quint32 Options() const { return FSettings->Options; }
    void SetOptions(quint32 value);
    bool ReadOnly = false;
    int RightMargin() const { return FSettings->RightMargin; }
    void SetRightMargin(int value);
    TSaveFormat SaveFormat() const { return FFileIO->SaveFormat; }
    void SetSaveFormat(TSaveFormat value) { FFileIO->SaveFormat = value; }
    TSelLineStyle SelLineStyle() const { return FCore->Store().SelLineStyle; }
    void SetSelLineStyle(TSelLineStyle value) { FCore->Store().SelLineStyle = value; }
    orv::TColor SelTextColor() const { return FSettings->SelTextColor; }
    void SetSelTextColor(orv::TColor value);
    orv::TColor SelTextBack() const { return FSettings->SelTextBack; }
    void SetSelTextBack(orv::TColor value);
    bool ShowFocusLine() const { return FShowFocusLine; }
    void SetShowFocusLine(bool value);
    QString TabColumns() const;
    void SetTabColumns(const QString &value);
    int TabDefault() const { return FSettings->TabDefault; }
    void SetTabDefault(int value);
    QString Version() const { return QString::fromLatin1(SEditorVersion); }
    void SetVersion(const QString &) {}
    quint8 VisiblePropEdPages = ppOPTIONS | ppHIGHLIGHTING | ppKEYS | ppAUTOCORRECT | ppTEMPLATES;
    bool WantReturns = true;
    bool WantTab = true;
    bool WordWrap() const override { return (FSettings->Options & smoWordWrap) != 0; }
    void SetWordWrap(bool value);
    int WrapAtColumn() const { return FSettings->WrapColumn; }
    void SetWrapAtColumn(int value);
    QString WrapOverride() const { return FSettings->WrapOverride; }
    void SetWrapOverride(const QString &value);
    std::function<bool(QChar c)> fn_CharIsInWord;
    std::function<bool(QChar c)> fn_CharStartsWord;

    // ---- selection and text
    qint64 SelStart() const { return FCore->GetSelStart(); }
    void SetSelStart(qint64 value) { FCore->SetSelStart(value); }
    // The selection's end, counted as SelStart is (SelStart + SelLength only without line ends).
    qint64 SelEnd() const { return FCore->SelRange().second; }
    qint64 SelLength() const { return FCore->GetSelLength(); }
    void SetSelLength(qint64 value) { FCore->SetSelLength(value); }
    QString GetSelText() const { return FCore->GetSelText(); }
    void SetSelText(QStringView text) { FCore->SetSelText(text); }
    void SelectAll() { FCore->SelectAll(); }
    qint64 GetTextLength() const { return FCore->GetTextLength(); }
    virtual void Clear() { FCore->Clear(); }
    QString Text() const { return TextRange(0, FCore->Store().CharCount()); }
    // The text between two offsets as Text() gives it.
    QString TextRange(qint64 start, qint64 end) const { return FCore->WriteRange(start, end, FCore->SentFormat()); }
    // The offset that position pos of a text taken from Text(), TextRange() or GetSelText()
    // stands for, counted from the text's start: the offset itself for Text(), a length for the others.
    qint64 TextPosToSelStart(QStringView text, qsizetype pos) const;

    // The caret as display column and line, both from 1.
    void SetCaretPos(QPoint point);
    void GetCaretPos(QPoint &point) const;

    // ---- loading and saving
    void LoadFromFile(const QString &fileName);
    virtual void LoadFromStream(QIODevice &stream);
    void SaveToFile(const QString &fileName);
    virtual void SaveToStream(QIODevice *stream);
    // The name of the last file loaded or saved with smoTitleAsFilename on.
    QString TitleFileName() const { return FFileIO->TitleFileName; }
    // The text-setting and text-reading messages: a missing text empties the
    // control; GetTextBuffer copies at most size - 1 characters and a NUL, and
    // nothing at all for size 0.
    void SetTextMessage(const QString *text);
    qsizetype GetTextBuffer(qsizetype size, char16_t *buffer);
    qint64 GetTextLengthMessage() const { return FCore->GetTextLength(); }

    // ---- effects of the control's messages, for the message interface
    // Sets the selection; quiet: no repaint, scrolling or change notification.
    void SetSelectionQuiet(qint64 anchor, qint64 caret) { FCore->SetSelection(anchor, caret, true); }
    void SetSelection(qint64 anchor, qint64 caret, bool quiet = false) { FCore->SetSelection(anchor, caret, quiet); }
    // Selection steps shown as one, while a scope lives: each step's caret moves
    // the view as it would on its own, and the scroll bars, the change
    // notification and the repaint follow once, when the outermost scope ends.
    class TSelectionSteps {
    public:
        explicit TSelectionSteps(TCustomSyntaxEditor &editor) : FEditor(editor) { ++FEditor.FStepDepth; }
        ~TSelectionSteps() { FEditor.EndSelectionSteps(); }
        TSelectionSteps(const TSelectionSteps &) = delete;
        TSelectionSteps &operator=(const TSelectionSteps &) = delete;

    private:
        TCustomSyntaxEditor &FEditor;
    };
    // Inserts the stream's characters at the selection.
    void LoadStream(TCustomEdStream &stream, bool quiet);
    // The selection in a writer format (0 stored, 1 CR LF, 8 LF, 2 RTF, 4 HTML).
    QString SaveStream(int format) const;
    bool UpdateLock() const { return FCore->UpdateLock(); }
    void SetUpdateLock(bool lock, bool quiet = false) { FCore->SetUpdateLock(lock, quiet); }
    bool Painting() const { return FCore->Painting(); }
    void SetRedraw(bool on) { FCore->SetPainting(on); }
    // The settings were re-applied: rescan, re-measure and repaint.
    void SettingsChanged();
    void Redraw();

    // ---- virtual operations of later areas
    // Sends a message to the control itself and returns its result.
    virtual qintptr PerformMessage(quint32 msg, quintptr wParam, qintptr lParam);
    virtual void BreakpointFreed(const TSM_BreakpointData &data);
    virtual void BreakpointStateChanged(const TSM_BreakpointData &data);
    virtual void ExecuteCommand(int command, int value, bool extend);

    // ---- find and replace
    // The search message's body: flags as the search flag word, result the offset or -1.
    int DoSearch(int flags, const QString &text);
    // A search with a flag word; foundPos is where the match begins.
    bool SearchText(const QString &text, int &foundPos, quint16 flags);
    void ReplaceDialog(quint8 flags);
    // The last regular-expression match: its count and entry min(index, count).
    int GetSubExpressionCount() const;
    int GetSubExpression(quint8 index) const;
    // The run of one style byte around offset (at most 4096 characters) and its
    // start; an empty text on a row not scanned yet.
    void GetTokenAt(int offset, int &start, QString &text);
    // Replaces every forward occurrence from start as one undo step; the caret ends
    // at the last one's start. Nothing happens, and nothing is said, without one.
    void ReplaceAll(int start, int lastIndex, TCustomEdStream &stream, bool wholeWord, bool matchCase,
                    const QString &replaceText, const QString &findText);
    // A replacement template with the last match's %N texts and the escapes filled in.
    QString ExpandReplaceText(const QString &templ) const;
    TFindDialog *FindDialog() const;
    TReplaceDialog *ReplaceDialogWindow() const;

    // ---- operations of later areas that the messages call
    void DestroyCaret();
    // Width 0 is IndentStep; TABs only with smoUseTAB.
    void IndentBlock(int width, bool useTabs);
    void UnindentBlock(int width);
    // The active scheme's properties dialog; "No active parser" without one.
    void EditSchemeProperties();
    void CheckSpelling();
    // The spelling checker's reports: its word starts at a row index; the next row.
    void SpellWordAt(int index);
    void SpellNextRow();
    // The last row the latest highlighting scan reached.
    int LastScannedRow() const;
    // Highlighting: marks the row for scanning and scans from it (nothing for no
    // row); RescanAll from the first row.
    void RescanFrom(int row);
    void RescanAll() { RescanFrom(0); }
    THighlightScan &HighlightScan() { return *FScan; }
    void SelectWordAtCaret();
    // The bodies of cut, copy and paste through the clipboard.
    void ClipboardCut();
    void ClipboardCopy();
    void ClipboardPaste();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    // The selection with the highlighting's colours and font styles.
    void ExportHTML(QIODevice &stream);
    void ExportRTF(QIODevice &stream);

    // ---- bookmarks: ten numbered ones on rows, and named offsets
    // Indexes outside 0 to 9 raise ESyntaxEditor. line -1: at the caret; lines
    // and columns count from 1.
    void SetBookmark(int index, int line, int column);
    bool GetBookmark(int index, int &line, int &column);
    void GotoBookmark(int index);
    void ClearBookmark(int index);
    void SetNamedBookmark(const QString &name, qint64 offset);
    qint64 FindNamedBookmark(const QString &name);
    void GotoNamedBookmark(const QString &name);
    void DeleteNamedBookmark(const QString &name);
    void DeleteNamedBookmarksStartingWith(const QString &prefix);
    // The store's list, refilled with every name (sorted) and its offset.
    const std::vector<TBookmarkName> &GetBookmarkNames();
    // Runs commands 20 to 29 (set bookmark at the caret) and 30 to 39 (go to
    // bookmark); false for any other command.
    bool BookmarkCommand(int command);
    // For the gutter: the numbered bookmark on a row (-1 for none), and the
    // breakpoint glyph and colours of a row.
    int RowBookmark(int row) const;
    bool RowLineStyle(int row, TLineStyle &style);

    // ---- text tracks: ranges with a data word, handles are integers (0: none)
    virtual int AddTrack(qint64 start, qint64 length, qint32 data);
    virtual bool FindTrack(qint64 start, qint64 length, int &track);
    virtual qint64 GetTrackStart(int track);
    virtual void SetTrackStart(int track, qint64 position);
    virtual void SetTrackEnd(int track, qint64 position);
    virtual qint64 GetTrackEnd(int track);
    void DeleteTrack(int track);
    bool IsTrack(int track);
    int FirstTrack();
    bool NextTrack(int &track);
    qint32 GetTrackData(int track);
    void ClearTracks();
    // For the renderer: the next track after `after` (0: from the first) that
    // meets the range; 0 for none.
    int NextTrackInRange(int after, qint64 rangeStart, qint64 rangeEnd);
    void SetLiveSpelling(bool on);
    bool LiveSpelling() const { return FLiveSpelling; }
    // The checker whose words live spelling marks; none by default.
    void SetSpellChecker(orv::TSpellChecker *checker);
    orv::TSpellChecker *SpellChecker() const;
    // The live pass over the rows the last highlighting scan touched.
    void UpdateSpelling();
    // Unmarks every whole-word, same-case occurrence of a word.
    void RemoveWordMarks(const QString &word);
    // Named bookmarks, tracks and breakpoints of the text store.
    TStoreMarks &Marks() { return StoreMarks(Store()); }

    // ---- view state other areas maintain
    int TopRow() const { return FTopRow; }
    int LeftColumn() const { return FLeftColumn; }
    // The top row; the scroll position moves with it (repaint unless quiet).
    void SetTopRow(int row, bool quiet = false);
    void SetLeftColumn(int column, bool quiet = false);
    // The measures of the control's font and view; every part measures through them.
    TDisplayMetrics &Metrics() { return FMetrics; }
    const TDisplayMetrics &Metrics() const { return FMetrics; }
    // How many times scrolling the caret into view looked its row up, and
    // worked the view out.
    quint64 CaretRowLookups() const { return FCaretRowLookups; }
    quint64 CaretScrollsWorked() const { return FCaretScrollsWorked; }
    // Measures the font anew (on the printer while a print run is under way).
    void RecalcMetrics(const QPaintDevice *printer = nullptr, int pageWidth = 0, int pageHeight = 0);
    int CharWidth() const { return FMetrics.CharWidth; }
    int LineHeight() const { return FMetrics.LineHeight; }
    int GetLineHeight() const { return FMetrics.LineHeight; }
    qint64 GetTextSize() const { return TDisplayMetrics::GetTextSize(&FCore->Store()); }
    // The pixel column where the text begins: the margin, plus the gutter when shown.
    int TextLeft() const;
    // The client width recorded at the last resize.
    int ViewWidth() const { return FMetrics.ViewWidth; }
    int VisibleColumns() const { return FMetrics.VisibleColumns; }

    // ---- coordinates and scrolling
    int GetViewWidth() const;
    int GetViewHeight() const;
    int ScrollBarWidth() const;
    // The row holding an offset, its index (one past the last row on the empty
    // line after a final CR) and its start.
    TRowPos LocateOffset(qint64 offset);
    TRowPos NodeAtOffset(qint64 offset) { return LocateOffset(offset); }
    // Row n, or the last row; Index is the number of rows passed.
    TRowPos RowByIndex(int n) const { return FCore->Store().RowAt(n); }
    int OffsetColumnInRow(qint64 offset);
    // The client point of an offset's top-left corner; (-1, -1) above the view.
    QPoint OffsetToPoint(qint64 offset);
    // The character boundary nearest to a client point.
    qint64 PointToOffset(QPoint point);
    int XToColumn(int x, int row);
    // -1 left of the view; TextLeft without a row.
    int ColumnToX(int column, int row);
    // 1-based line and character column to 1-based row and display column (x: the
    // column, y: the row), and back (x: the column, y: the line).
    QPoint LineToRow(int line, int column);
    QPoint RowToLine(int row, int column);
    bool RowReachesColumn(int column, int row);
    bool VirtualSpaceAllowed() const;
    void ScrollTo(int column, int row, bool followMouse, bool repaint);
    // Rows per step of the vertical scroll bar.
    int VerticalScrollScale() const { return FScrollScale; }
    bool HorzScrollBarShown() const { return FHorzBarShown; }
    bool VertScrollBarShown() const { return FVertBarShown; }
    // The word tests, also those the searches ask through the core's hooks.
    bool CharStartsWord(QChar c) const override;
    bool CharIsInWord(QChar c) const override;
    // The insert (not overwrite) mode of typing.
    bool InsertMode() const { return FInsertMode; }
    void SetInsertMode(bool value) { FInsertMode = value; }

    // ---- keyboard and mouse input
    // Off: typed characters and mouse presses are ignored (their events still fire).
    bool TabStop = true;
    // A key went down: its virtual-key code (0 once consumed) and shift state.
    void KeyDown(quint16 &key, orv::TShiftState shift);
    // A character was typed: key holds it (two units above U+FFFF); emptied when consumed.
    void KeyPress(QString &key);
    // The key map's command event while this control is its target.
    void CommandRecognised(int &actionCode);
    // The keys looked up without Shift: the first strokes of the caret-move commands.
    void BuildShiftKeySet();
    bool InShiftKeySet(quint16 key) const { return key < 256 && FShiftKeys.test(key); }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The style byte at an offset: 0 outside its row's characters or on an unscanned row.
    quint8 GetStyleAt(qint64 offset);
    // The style byte under the last mouse position; 255 when there is no character.
    quint8 GetStyleAtMouse();
    // 1 to 4: the place of the last left click in its series.
    int ClickCount() const { return FClickCount; }
    // The blank fill of display columns from .. to: inserted at the selection
    // unless returnOnly; the text either way.
    QString SmartFill(int from, int to, bool returnOnly = false);
    // The code templates' and auto-replace lists' expansion reached this control.
    void MacroFired(TMacroKeywords &sender, const QString &word, QString &text);

    // ---- printing
    // The whole text, or the rows of the selection, on the system's current printer
    // or on the one given. A failure (no printer, a printer error) raises
    // ESyntaxEditor after the screen state is restored.
    void Print();
    void Print(QPrinter &printer);
    void PrintSelection();
    void PrintSelection(QPrinter &printer);
    // A print run is under way: the metrics are the printer's, nothing is painted.
    bool IsPrinting() const { return FPrinting; }
    // ---- what painting asks of the input and mark areas
    bool OverwriteMode() const { return !FInsertMode; }
    // While text is dragged over the control: the point where it would drop.
    bool DragDropPoint(QPoint &point) const;
    // The breakpoint or code-break glyph and colours of the row starting at the offset.
    bool GetLineStyle(qint64 rowOffset, int &glyph, orv::TColor &textColor, orv::TColor &background);
    // The tracks overlapping start .. end, in start order.
    std::vector<TTrackSpan> TracksInRange(qint64 start, qint64 end);

    // ---- events
    std::function<void(TCustomSyntaxEditor &sender)> OnChange;
    std::function<void(TCustomSyntaxEditor &sender, qint64 start, qint64 extent)> OnTextChange;
    std::function<void(TCustomSyntaxEditor &sender, int lineNo)> OnGutterClick;
    std::function<void(TCustomSyntaxEditor &sender, QPoint clickPos, qint64 charOffset)> OnTripleClick;
    std::function<void(TCustomSyntaxEditor &sender, QPainter *painter, QRect *rect, int mark)> OnDrawMark;
    std::function<int(TCustomSyntaxEditor &sender, void *lineDrawData)> OnDrawLine;
    std::function<void(TCustomSyntaxEditor &sender, int &sourceTypes)> OnDataDrop;
    std::function<void(TCustomSyntaxEditor &sender, const QStringList &fileList, QPoint atPoint)> OnFilesDropped;
    std::function<void(TCustomSyntaxEditor &sender, int &actionCode)> OnCommandRecognised;
    // Fired first by the key and mouse handlers; a key set to 0 (or emptied) goes on as no key.
    std::function<void(TCustomSyntaxEditor &sender, quint16 &key, orv::TShiftState shift)> OnKeyDown;
    std::function<void(TCustomSyntaxEditor &sender, quint16 &key, orv::TShiftState shift)> OnKeyUp;
    std::function<void(TCustomSyntaxEditor &sender, QString &key)> OnKeyPress;
    std::function<void(TCustomSyntaxEditor &sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseDown;
    std::function<void(TCustomSyntaxEditor &sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TCustomSyntaxEditor &sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseUp;
    std::function<void(TCustomSyntaxEditor &sender, const QString &templateName, QString &replacement)>
        OnTemplateEvent;
    std::function<void(TCustomSyntaxEditor &sender, TEdStream &stream, const QString &replaceItem,
                       QString &replaceWith, bool &canReplace)>
        OnAutoReplace;
    std::function<void(TCustomSyntaxEditor &sender)> OnHyperlinkHover;
    std::function<void(TCustomSyntaxEditor &sender, const QString &hyperData, int hyperType)> OnHyperlinkClick;
    std::function<void(TCustomSyntaxEditor &sender, int index)> OnBookmarkSet;
    std::function<void(TCustomSyntaxEditor &sender, int index)> OnBookmarkClear;
    std::function<void(TCustomSyntaxEditor &sender, const QString &bmName)> OnCustomBookmarkFree;
    std::function<void(TCustomSyntaxEditor &sender, int mark)> OnMarkFree;
    std::function<void(TCustomSyntaxEditor &sender, int mark)> OnMarkChange;
    std::function<void(TCustomSyntaxEditor &sender, const TSM_BreakpointData &data)> OnBreakpointFree;
    std::function<void(TCustomSyntaxEditor &sender, const TSM_BreakpointData &data)> OnBreakpointStateChange;
    std::function<void(TCustomSyntaxEditor &sender, int &tokenValue, qint64 extentStart, qint64 extentEnd)>
        OnTokenSeen;
    std::function<void(TCustomSyntaxEditor &sender, const QString &searchString)> OnSearchFail;
    std::function<void(TCustomSyntaxEditor &sender, const QMimeData *data, QPoint atPoint, int &effect)>
        OnOLEDragOver;
    // Runs the drag of the selection and answers what the drop did; empty: the
    // system's drag loop (QDrag::exec). Tests drive their drops from here.
    std::function<Qt::DropAction(QDrag &drag, Qt::DropActions allowed)> DragLoop;
    std::function<void(TCustomSyntaxEditor &sender, QPainter *renderCanvas, QRect &renderRect,
                       bool &transparentText)>
        OnPrintHeaderFooter;
    std::function<int(TCustomSyntaxEditor &sender, const char16_t *lpch, int ichCurrent, int cch, int code)>
        OnWordBreakProc;
    // Offered each wheel notch first; a handler that sets handled stops the scrolling.
    std::function<void(TCustomSyntaxEditor &sender, Qt::KeyboardModifiers shift, QPoint mousePos, bool &handled)>
        OnMouseWheelDown;
    std::function<void(TCustomSyntaxEditor &sender, Qt::KeyboardModifiers shift, QPoint mousePos, bool &handled)>
        OnMouseWheelUp;

    // ---- scheme slots (1 to 6)
    TCustomSyntaxEditorParser *Parser(int slot) const;
    void SetParser(int slot, TCustomSyntaxEditorParser *scheme);
    int ActiveParser() const { return FActiveSlot; }
    // Outside 1 to 6 raises ESyntaxEditor "Parser index out of range".
    void SetActiveParser(int slot);
    // A scheme in a slot is going away: every slot holding it is emptied, and the
    // control falls back to its own settings when it was the active one.
    void Notification(QObject *component, TOperation operation);
    // Paints and edits with these settings whatever its slots hold, and stays off
    // the editor lists of its schemes (which still tokenize for it); null goes
    // back to the active slot's settings.
    void AttachSettings(TSM_Settings *settings);
    TSM_Settings *AttachedSettings() const { return FAttachedSettings; }
    void SchemeRemoved(TCustomSyntaxEditorParser *scheme) { Notification(scheme, opRemove); }
    // The control's form finished loading: schemes attached, not modified.
    void Loaded();

    // TAttachedEditor
    void Invalidate() override;

protected:
    // The message handler: the standard and the private messages.
    virtual qintptr WndProc(quint32 msg, quintptr wParam, qintptr lParam);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // TEditCoreHooks
    void Rewrap(int fromRow, int toRow) override;
    int CharToColumn(int row, int charIndex) override;
    void UpdateHighlighting(int rescanRow) override;
    void RescanRows(int firstRow, int lastRow) override;
    quint64 StyleEpoch() override;
    int VisibleRows() const override { return FMetrics.VisibleRows; }
    void ReestablishTopRow() override;
    void ScrollCaretIntoView(qint64 offset) override;
    void UpdateScrollBars() override;
    void Repaint() override;
    void Changed(quint8 changeFlags) override;
    void Beep() override;
    void SpellingRecheck() override;
    QString FillText(int fromColumn, int toColumn) override { return SmartFill(fromColumn, toColumn, true); }

private:
    // The settings in use changed: the own ones or a scheme's.
    void UseSettings(TSM_Settings *settings);
    // The settings the active slot gives, or those attached directly.
    TSM_Settings *SlotSettings();
    // Settings-backed properties: the settings were written.
    void ApplySettingsChange(bool fullRepaint);
    void BindSchemeCallbacks();
    // The window must be made anew (border, scroll bars).
    void RecreateWindow();
    // Runs a load with the highlighting held back until the text is in.
    void TextComingIn(const std::function<void()> &load);
    // The RTF (2) or HTML (4) form of the selection, or of a range.
    QByteArray RichText(int format) const;
    // With a sink, all but the last piece is written to it as it is made.
    QByteArray RichText(int format, qint64 start, qint64 end, QIODevice *sink = nullptr) const;
    // Message handlers with more than a line or two.
    void SelectionMessage(qint64 anchor, qint64 caret, bool quiet);
    void OptionsMessage(quint32 options, bool quiet);
    void UpdateLockMessage(bool lock, bool quiet);
    qintptr GetSelTextMessage(int format, TTextBuffer *buffer);
    qintptr StyleBytesMessage(bool set, const TRowRange *range, TStyleByteBuffer *buffer);
    qintptr SizeMessage(int width, int height);
    void ScrollMessage(bool vertical, quintptr wParam);
    qintptr CharFromPosMessage(QPoint point);
    void FontChangedMessage();
    void MarkAllRows(quint16 flag);
    // The store's marks report to this control, or to nobody.
    void BindTextMarks();
    void UnbindTextMarks();

    // While set the change notification waits: loading from a form, destroying.
    bool FHoldChanges = false;
    bool FNoHighlighting = false;
    bool FRescanOnSettingsChange = true;
    bool FInFontChange = false;
    // Set by SetOwnFont; the style fonts made from it, by style bits.
    std::optional<QFont> FOwnFont;
    mutable QHash<quint8, QFont> FOwnStyleFonts;
    std::unique_ptr<TSyntaxEditorCore> FCore;
    std::unique_ptr<THighlightScan> FScan;
    // The scan takes the slots' schemes and the token event as they stand now.
    void PrepareScan();
    // The selection range painted last, for the rows entering or leaving it.
    std::pair<qint64, qint64> FPaintedSelection{0, 0};
    // wholeRepaint: every row is drawn anyway, so only the painted range moves on.
    void MarkSelectionRows(bool wholeRepaint = false);
    // The live spelling pass over the rows a scan touched.
    void SpellRows(int firstRow, int lastRow, int startIndex);
    mutable std::unique_ptr<TLiveSpelling, TLiveSpellingDeleter> FSpelling;
    TLiveSpelling &Spelling() const;
    bool BeginSpellPass();
    void RunSpellPass(bool live);
    void FreeRowSpelling(int row);
    // The id of the latest undo group (-1 without an undo log, 0 for none).
    int LatestUndoGroup() const;
    // A WM_KILLFOCUS message took the caret away while the focus stayed.
    bool FCaretHidden = false;
    std::unique_ptr<TSM_Settings> FOwnSettings;
    TSM_Settings *FSettings = nullptr;
    TSM_Settings *FAttachedSettings = nullptr;
    std::unique_ptr<TSyntaxEditorStrings> FLines;
    std::unique_ptr<TEdStream> FHighlightStream;
    std::unique_ptr<TSearchCache> FSearchCache;
    std::unique_ptr<TREParser> FREParser;
    std::unique_ptr<TTextFileIO> FFileIO;
    std::unique_ptr<TSM_CaretControl> FCaretControl;

    std::array<TCustomSyntaxEditorParser *, 6> FSlots{};
    int FActiveSlot = 1;
    bool FLoading = false;
    bool FDestroying = false;
    bool FNeedsRewrap = false;
    quint32 FLastOptions = 0;
    int FLastWrapColumn = 0;

    QString FAbout;
    TBorderStyle FBorderStyle = bsSingle;
    TScrollStyle FScrollBars = ssBoth;
    bool FFlatScrollBars = false;
    bool FShowFocusLine = false;
    bool FLiveSpelling = false;
    QCursor FHyperCursor;

    int FTopRow = 0;
    int FLeftColumn = 0;
    qint64 FTopRowOffset = 0;
    // Where a top row starts, as last looked up, and for which text.
    struct TTopRowStart {
        int Row = -1;
        quint64 Version = 0;
        const TTextStore *Store = nullptr;
        qint64 Offset = 0;
    };
    TTopRowStart FTopRowStart;
    qint64 TopRowStart(int row);
    TDisplayMetrics FMetrics;
    // The last row measured: a place where the walk from the left column cut it,
    // with its x from the text's left, so that the next measuring of the row goes
    // on from there rather than from the row's start. It holds while the text,
    // the style bytes, the left column and the metrics stay as they were.
    struct TMeasureMark {
        int Row = -1;
        quint64 Version = 0;
        quint64 Scans = 0;
        quint64 Metrics = 0;
        int LeftColumn = 0;
        int Column = 0;
        qint64 X = 0;
    };
    TMeasureMark FMeasureMark;
    bool MeasureMarkHolds(int row) const;
    void KeepMeasureMark(int row, int column, qint64 x);
    // The last place a walk along a row that expands (TABs, wide characters)
    // reached, and that row's display length: the next walk along the same row
    // goes on from the place when it lies before the index, so that a run of
    // positions along one row (the hits of a search) walks the row once. They
    // hold while the text and the tab stops stay as they were.
    struct TColumnMark {
        int Row = -1;
        quint64 Version = 0;
        const TTextStore *Store = nullptr;
        quint64 Tabs = 0;
        int Index = 0;
        int Column = 0;
        // The row's text, valid while the mark holds, and whether it holds a
        // wide character.
        QStringView Text;
        bool HasWide = false;
    };
    // The two latest places: the ends of a selection walked in turn.
    std::array<TColumnMark, 2> FColumnMarks;
    TColumnMark FLengthMark;
    bool ColumnMarkHolds(const TColumnMark &mark, int row, quint64 tabs) const;
    // The tab stops last seen, and a number that goes up whenever they differ.
    TTabStopKey FTabKey{};
    quint64 FTabSerial = 0;
    quint64 TabStopSerial();
    // The display columns of a row: its length, or its expansion's length.
    int DisplayRowLength(int row);
    // The caret's row as the last scroll into view found it, and the caret's
    // column there: the steps of a search scroll several times along one row,
    // and look the row up once. It holds while the text and the tab stops stay.
    struct TCaretRowMemo {
        const TTextStore *Store = nullptr;
        quint64 Version = 0;
        quint64 Tabs = 0;
        TRowPos Pos;
        int Length = 0;
        bool Expands = false;
        // Its display length; -1 until asked for.
        int DisplayLength = -1;
        qint64 Offset = -1;
        int Column = 0;
        // On a row with TABs and no wide character: up to its first TAB and
        // from the last one on, a column a character; Tail is -1 until looked at.
        bool Wide = false;
        int Head = 0;
        int Tail = -1;
        int TailColumn = 0;
        int TextLength = 0;
        // The view the last scroll to Offset left, and what it was worked out
        // from: while all of it stands, that scroll again moves nothing.
        bool Settled = false;
        int Top = 0, Left = 0, ViewWidth = 0, ViewHeight = 0, TextLeft = 0, CharWidth = 0, Visible = 0,
            LineHeight = 0, Rows = 0;
        bool Wrap = false;
    };
    TCaretRowMemo FCaretRow;
    // The whole rows and the columns the view holds, as the scroll into view
    // last divided them out: the view's size seldom changes between two scrolls.
    struct TViewFits {
        int Height = -1, LineHeight = 0, Rows = 0;
        qint64 Span = -1, CharWidth = 0, Columns = 0;
    };
    TViewFits FViewFits;
    // The caret's column on the memo's row, and the ends of that row without TAB.
    int CaretRowColumn(int index);
    void FindCaretRowEnds();
    // How many times the scroll into view looked the caret's row up.
    quint64 FCaretRowLookups = 0;
    quint64 FCaretScrollsWorked = 0;
    // A resize before the first measurement leaves the view counts at 80 by 40.
    bool FMeasured = false;
    // A resize asked for the metrics to be measured again.
    bool FMetricsStale = false;

    // Scrolling and the caret commands.
    int FScrollScale = 1;
    bool FHorzBarShown = false;
    bool FVertBarShown = false;
    bool FUpdatingBars = false;
    // Selection steps held back: their depth, and what their end still owes.
    int FStepDepth = 0;
    bool FStepsMoved = false, FStepsRepaint = false, FStepsChanged = false;
    quint8 FStepFlags = 0;
    void EndSelectionSteps();
    // The whole view was asked to repaint and has not painted since.
    bool FWholeUpdateAsked = false;
    // The view moved under selection steps: the bars follow at the next paint or
    // turn of the event loop, once for a run of steps.
    bool FBarsPending = false;
    bool FBarsPosted = false;
    // Fine wheel deltas add up here until they make a notch.
    orv::TWheelNotches FWheelRemainder;
    bool FInsertMode = true;
    // The column vertical moves keep with column tracking, and where they left the caret.
    int FKeptColumn = -1;
    qint64 FKeptOffset = -1;
    // Runs the finishing steps of a caret movement.
    void FinishMove(qint64 anchor, qint64 caret, bool extend, int startRow, bool startInWord,
                    int startRowLength);
    void VerticalMove(int command, bool extend);
    void PageMove(int command, bool extend);
    qint64 WordLeftOffset(qint64 caret);
    qint64 WordRightOffset(qint64 caret);
    QChar CharAt(qint64 offset) const;
    int DisplayColumnAt(qint64 offset);
    void DeleteCharacter(bool before, bool fill);

    // ---- find and replace
    std::unique_ptr<TFindReplaceState> FFind;
    TFindReplaceState &FindState();
    // The kept search stream, placed at a position of the current text.
    TEdStream &SearchStream(qint64 position);
    QString SelectedTextForDialog();
    void OpenFindDialog(const QString &text);
    int DialogFlags(const TFindDialog &dialog) const;
    void FindDialogFind(TFindDialog &dialog);
    void ReplaceDialogReplace();
    void ReplaceStep();
    int AskReplace(const QString &found, const QString &replacement);
    void RegexReplaceAll(TCustomEdStream &stream, const QString &replaceText);
    // The count occurrences a replace-all changes, in text order.
    void ApplyReplacements(qsizetype count, const std::function<TReplacePlace(qsizetype)> &item);
    QString MatchText(int index) const;
    void SearchFailed(const QString &text);
    void ShowRegexError();

    // ---- input (keys, typing, mouse)
    void InitInput();
    // The mouse states end: the button was released elsewhere or the focus went.
    void InputFocusLost();
    // The double-click message: the word at the caret.
    void DoubleClickMessage(int x);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at, bool doubleClick,
                   quint64 time);
    void MouseMove(Qt::KeyboardModifiers shift, QPoint at, Qt::MouseButtons buttons);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    void ClickAt(QPoint at, qint64 offset);
    void TypeChar(const QString &c);
    void FillToTab();
    // One step of the view following the mouse while selecting: scroll, then the caret.
    void FollowMouse(QPoint at);
    // One step of scrolling when the point lies beyond (or, dragging, near) an edge.
    bool ScrollAtEdges(QPoint at);
    void EdgeScrollTick();
    // A drag is over the control; one step of its edge scrolling, false at rest.
    bool DragOverControl() const;
    bool DragEdgeScrollTick();
    void UpdateMouseCursor(QPoint at);
    // The row under a client y, clamped to the rows; -1 without rows.
    int RowAtY(int y) const;
    // The row and character under a client point; false when there is no character.
    bool CharUnderPoint(QPoint at, int &row, int &index);
    // The style byte of an offset, -1 on a row without style bytes.
    int StyleByteOrNone(qint64 offset);
    bool IsHotspotStyle(int styleByte);
    // Whether an action, shortcut or mnemonic of the window would take the key.
    bool WindowActionCarries(const QKeyEvent &event) const;
    void SpellingPopup(QPoint at);
    // Later areas: templates and auto-replace, spelling, drag and drop.
    bool HotWordKey(TMacroKeywords &list, quint16 &key, bool &handled, orv::TShiftState shift);
    bool SpellCheckerActive() const;
    int SpellPopup(const QString &word, QPoint at, QString &replacement);
    void SpellDialogFromSelection();
    void ReplaceWordEverywhere(const QString &word, const QString &replacement);
    void StartOLEDrag(bool copyOnly);
    // ---- printing and drag and drop
    void PrintRun(QPrinter &printer, bool selectionOnly);
    bool FPrinting = false;
    TDragDropState &DragDrop() const;
    mutable std::unique_ptr<TDragDropState, TDragDropStateDeleter> FDragDrop;
    void ShowDropPosition(QPoint at);
    void EndDropTarget();
    Qt::DropAction DataDropped(QString text, const QStringList &files, Qt::DropAction effect, int types,
                               bool ownData);

    bool FExtend = false;
    bool FHandled = false;
    std::bitset<256> FShiftKeys;
    int FClickCount = 4;
    quint64 FLastClickTime = 0;
    int FDoubleClickTime = 500;
    int FLastClickRow = -1;
    bool FSelecting = false;
    bool FDragPending = false;
    bool FDragging = false;
    bool FHotspotHover = false;
    QPoint FLastMousePos;
    QPoint FPressPos;
    QTimer *FEdgeTimer = nullptr;

    // The blinking caret: where it was last drawn, and whether it shows now.
    QTimer *FCaretTimer = nullptr;
    QRect FCaretRect;
    bool FCaretOn = true;

    // ---- word wrap
public:
    // How lines are measured and cut now: the wrap width in pixels (the wrap
    // column times CharWidth, else the control's width less the text's left edge
    // and two scroll bars), the style-0 font, the tab stops, the word break.
    TWrapLayout WrapLayout();
    int WrapWidth() const;
    // The word-break procedure in use: OnWordBreakProc, else the default one.
    int WordBreak(const char16_t *lpch, int ichCurrent, int cch, int code);
    // What the re-wraps since the last reset did.
    const TRewrapStats &WrapStats() const { return FWrapStats; }
    void ResetWrapStats() { FWrapStats = TRewrapStats(); }

private:
    // What the rows of the last whole-text wrap were cut for.
    struct TWrapKey {
        bool WordWrap = false;
        bool Override = false;
        QString OverrideChars;
        int Width = 0;
        bool FixedPitch = false;
        int CharWidth = 0;
        QString FontKey;
        TTabColumnArray TabColumns{};
        int TabDefault = 0;
        bool operator==(const TWrapKey &) const = default;
    };
    TWrapKey CurrentWrapKey() const;
    // The settings, font or width changed what a wrap would cut.
    bool WrapLayoutChanged() const;
    TWrapKey FWrapKey;
    quint64 FWrapVersion = ~quint64(0);
    TRewrapStats FWrapStats;
};

// The source-type flags a paste or a drop offers OnDataDrop, and those its
// handler may set.
enum TSourceType : int {
    stFiles = 0x1,
    stUnicodeText = 0x2,
    stText = 0x4,
    stHTML = 0x100,
    stClipboard = 0x200,
    stLeaveHTML = 0x400,
    stReportFiles = 0x800,
    stHandled = 0x1000,
    stHTMLFragment = 0x2000,
    stFromFirstTag = 0x4000,
};

// Trims pasted or dropped HTML data by the source-type flags of a paste or drop.
void TrimHTMLFormat(QString &text, int flags);

// The control as forms place it.
class TSyntaxEditor : public TCustomSyntaxEditor {
    Q_OBJECT

public:
    explicit TSyntaxEditor(QWidget *parent = nullptr) : TCustomSyntaxEditor(parent) {}

    TCustomSyntaxEditorParser *Parser1() const { return Parser(1); }
    TCustomSyntaxEditorParser *Parser2() const { return Parser(2); }
    TCustomSyntaxEditorParser *Parser3() const { return Parser(3); }
    TCustomSyntaxEditorParser *Parser4() const { return Parser(4); }
    TCustomSyntaxEditorParser *Parser5() const { return Parser(5); }
    TCustomSyntaxEditorParser *Parser6() const { return Parser(6); }
    void SetParser1(TCustomSyntaxEditorParser *p) { SetParser(1, p); }
    void SetParser2(TCustomSyntaxEditorParser *p) { SetParser(2, p); }
    void SetParser3(TCustomSyntaxEditorParser *p) { SetParser(3, p); }
    void SetParser4(TCustomSyntaxEditorParser *p) { SetParser(4, p); }
    void SetParser5(TCustomSyntaxEditorParser *p) { SetParser(5, p); }
    void SetParser6(TCustomSyntaxEditorParser *p) { SetParser(6, p); }
};
