/*
 * Checks a scheme through two comparable forms: the token list it cuts from a text, and the bytes
 * it writes as its stored form. The helpers fill a scheme with known tables and settings, write
 * it, and load it back either as a full load or as a bare read. A control wrapped with a counter
 * shows when a scheme's settings reach an editor. Tests that use the counter set it back to zero
 * after attaching, so that only the step under test is counted. Schemes and editors keep track of
 * each other, so attach counts and the order in which they are freed are checked too.
 */
#include "editor/control/syntax_editor_parser.h"

#include "editor/scheme/compiled_scheme.h"
#include "editor/text/edit_core.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/control/syntax_editor.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include "tests/editor/html_like_scheme.h"
#include "tests/editor/string_ed_stream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using TokenList = std::vector<std::pair<int, qint64>>;

// Every token of the text as value and length, read from the start states.
TokenList Tokens(TSyntaxEditorParser &scheme, const QString &text, TCustomSyntaxEditor *editor = nullptr)
{
    StringEdStream stream(text);
    // Passing an editor here is not neutral: the token request attaches it to the scheme, which
    // the editor list test relies on. With the default null nothing is attached.
    TTokenScan scan = scheme.StartFromToken(0);
    TokenList tokens;
    while (!stream.AtEnd()) {
        qint64 length = 0;
        const int token = scheme.NextToken(scan, editor, stream, length);
        tokens.emplace_back(token, length);
        // A token without length would leave the stream where it is and the loop would not end. It
        // is recorded before the break, so a comparison still shows it.
        if (length <= 0)
            break;
    }
    return tokens;
}

// The tag-and-comment scheme with some settings of its own.
void FillScheme(TSyntaxEditorParser &scheme)
{
    scheme.Tables().Assign(htmllike::Scheme()->Tables);
    TSM_Settings &settings = scheme.Settings();
    // The values differ from the defaults on purpose: 100 against a default margin of 80, and
    // style 3 defined where an empty scheme has Defined 0. A scheme that was cleared or not loaded
    // can thus be told from a filled one.
    settings.RightMargin = 100;
    settings.LanguageName = QStringLiteral("Tags");
    TStyleRecord tag;
    tag.Foreground = 0x800000;
    tag.FontStyle = 1;
    tag.Defined = 1;
    settings.SetStyle(3, tag);
    settings.SetTokenStyle(htmllike::tkTagOpen, 3);
}

// Two schemes with equal bytes here have the same compiled content. Object name, script path and
// events are not part of the bytes, so schemes that differ only in those compare equal.
QByteArray StoredForm(TSyntaxEditorParser &scheme)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    scheme.WriteParserData(out);
    return bytes;
}

// Narrower than the stored form: it covers the settings without the tables, so a mismatch here
// points at the settings.
QByteArray SettingsRecord(const TSM_Settings &settings)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    settings.SaveToStream(out);
    return bytes;
}

// Runs the complete load, with the loading state opened and closed by the scheme. Errors inside it
// are raised to the caller.
void LoadStored(TSyntaxEditorParser &scheme, const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    scheme.LoadFromStream(in);
}

// Reads the same bytes without entering the loading state, which is what makes a version mismatch
// go to the event or the shown text instead of an exception.
void ReadStored(TSyntaxEditorParser &scheme, const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    scheme.ReadParserData(in);
}

// A control that counts the settings re-applications it reports.
struct TWatched {
    TSyntaxEditor Editor;
    int SettingsChanges = 0;
    TWatched()
    {
        // The handler keeps a pointer to this object, so a TWatched must stay where it was built;
        // a copied or moved one would still count into the old place.
        Editor.OnChange = [this](TCustomSyntaxEditor &sender) {
            // The flags are a bit mask: a change that carries cfSettings along with others counts
            // once, and one without it is ignored.
            if (sender.ChangeFlags() & cfSettings)
                ++SettingsChanges;
        };
    }
};

const QString SampleText = htmllike::Text(600);

} // namespace

// Creation gives an empty scheme with the defaults; ClearTables on a filled one
// gives it back: every character token 0, states {0}, default settings.
TEST(SyntaxEditorParser, CreatedAndClearedSchemesAreEmpty)
{
    TSyntaxEditorParser fresh;
    EXPECT_EQ(fresh.Script(), QString());
    EXPECT_EQ(fresh.Compile(), QString());
    EXPECT_FALSE(fresh.AutoScriptUpdate);
    EXPECT_FALSE(fresh.UseRegistry);
    EXPECT_FALSE(fresh.OnCustomParse());
    EXPECT_FALSE(fresh.OnParserVersionError);
    EXPECT_EQ(fresh.EditorCount(), 0);
    EXPECT_EQ(fresh.Compressor().StreamMode, 1);
    EXPECT_EQ(fresh.Compressor().Method, TCompressor::MethodBlock);
    EXPECT_EQ(fresh.GetAnchorSet(), TByteSet({0}));

    TSyntaxEditorParser cleared;
    FillScheme(cleared);
    // Loading the scheme from its own bytes first means that ClearTables is tried on content that
    // came through the loader, not just on assigned tables.
    LoadStored(cleared, StoredForm(cleared));
    // Guards the comparisons below: if the filled scheme cut the text like an empty one, equality
    // after clearing would prove nothing.
    ASSERT_NE(Tokens(cleared, SampleText), Tokens(fresh, SampleText));
    cleared.ClearTables();

    for (TSyntaxEditorParser *scheme : {&fresh, &cleared}) {
        const QString text = QStringLiteral("<p a=\"1\">x &amp;</p><!-- c -->");
        StringEdStream stream(text);
        TTokenScan scan = scheme->StartFromToken(0);
        int count = 0;
        while (!stream.AtEnd()) {
            qint64 length = 0;
            // Without rules each character is a token of its own with value 0, and the state set
            // stays {0}. The 30 characters of this text therefore give 30 tokens, which the count
            // after the loop confirms.
            EXPECT_EQ(scheme->NextToken(scan, nullptr, stream, length), 0);
            EXPECT_EQ(length, 1);
            EXPECT_EQ(scan.ActiveStates(), TByteSet({0}));
            ++count;
        }
        EXPECT_EQ(count, text.size());
        EXPECT_EQ(scheme->Tables().StartStates, TByteSet({0}));
        EXPECT_EQ(scheme->Tables().AnchorSet, TByteSet({0}));
        EXPECT_TRUE(scheme->Tables().BoundStates.IsEmpty());
        EXPECT_TRUE(scheme->Tables().StatesWithTables.IsEmpty());
        EXPECT_EQ(scheme->Settings().RightMargin, 80);
        EXPECT_EQ(scheme->Settings().GetStyle(3).Defined, 0);
    }
    // Covers whatever the stored form holds beyond the fields checked one by one above.
    EXPECT_EQ(StoredForm(fresh), StoredForm(cleared));
}

// Assign copies the compiled scheme only: the copy tokenizes alike and has equal
// settings, while its stored properties and events stay its own.
TEST(SyntaxEditorParser, AssignCopiesTheCompiledScheme)
{
    TSyntaxEditorParser source;
    source.setObjectName(QStringLiteral("HTMLParser"));
    FillScheme(source);
    source.SetScript(QStringLiteral("/schemes/html.sch"));
    source.AutoScriptUpdate = true;

    TSyntaxEditorParser target;
    target.SetScript(QStringLiteral("/elsewhere/own.sch"));
    target.RegistryKey = QStringLiteral("Own");
    int versionErrors = 0;
    // Only counts calls. The handler has to survive Assign, and Assign itself must not report a
    // version mismatch, so the counter is expected to stay at 0.
    target.OnParserVersionError = [&](QObject *, quint16, quint16) { ++versionErrors; };
    target.Assign(&source);

    // The texts reach different ends: a closed tag, plain words, a comment left open at the end of
    // the text, and an empty string, whose token list is empty because the stream is at its end at
    // once.
    const QStringList texts = {SampleText, QStringLiteral("<a b=\"c\" 12>"), QStringLiteral("plain words"),
                               QStringLiteral("<!-- open comment"), QString()};
    for (const QString &text : texts)
        EXPECT_EQ(Tokens(target, text), Tokens(source, text)) << text.left(40).toStdString();
    EXPECT_EQ(SettingsRecord(target.Settings()), SettingsRecord(source.Settings()));
    EXPECT_EQ(StoredForm(target), StoredForm(source));
    EXPECT_EQ(target.Script(), QStringLiteral("/elsewhere/own.sch"));
    EXPECT_FALSE(target.AutoScriptUpdate);
    EXPECT_EQ(target.RegistryKey, QStringLiteral("Own"));
    EXPECT_TRUE(target.OnParserVersionError);
    EXPECT_EQ(versionErrors, 0);

    // Assigning to itself keeps the scheme.
    const QByteArray before = StoredForm(source);
    // An Assign that emptied the target before copying would lose the scheme here, since source
    // and target are one object.
    source.Assign(&source);
    EXPECT_EQ(StoredForm(source), before);

    // Anything but a scheme is refused, and the target keeps what it had.
    QObject other;
    const struct {
        const QObject *From;
        const char *Message;
    } refused[] = {
        {&other, "Cannot assign a QObject to TSyntaxEditorParser"},
        {nullptr, "Cannot assign a nil to TSyntaxEditorParser"},
    };
    // Both refusals run against the same target, and the stored form is compared after each, so a
    // refusal that cleared or half changed it would show.
    for (const auto &c : refused) {
        try {
            target.Assign(c.From);
            ADD_FAILURE() << c.Message;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        EXPECT_EQ(StoredForm(target), StoredForm(source));
    }
}

// The stored form: written, loaded and written again gives the same bytes; an old
// version leaves the scheme empty and raises while loading, else reports through
// the event, else shows the text; a damaged form raises with the name and ends
// loading with the scheme empty.
TEST(SyntaxEditorParser, StoredFormVersionsAndDamage)
{
    TSyntaxEditorParser source;
    FillScheme(source);
    const QByteArray stored = StoredForm(source);
    {
        TSyntaxEditorParser loaded;
        LoadStored(loaded, stored);
        EXPECT_FALSE(loaded.Loading());
        EXPECT_EQ(StoredForm(loaded), stored);
        EXPECT_EQ(Tokens(loaded, SampleText), Tokens(source, SampleText));
    }

    QByteArray old;
    {
        QBuffer out(&old);
        out.open(QIODevice::WriteOnly);
        // The form starts with a 16-bit version. 49 is written where 51 is expected, and both
        // numbers must come back in the message and in the event's arguments.
        WriteU16(out, 49);
        WriteI32(out, 0);
    }
    // Compared as a whole, including the line breaks in the order \n\r and the object name in
    // front. Changing the wording or the name set below breaks this.
    const QString oldText = QStringLiteral("PerlParser: DFM file saved by different version of TSyntaxEditorParser."
                                           "\n\rRecompile script to update DFM file.\n\r"
                                           "Expected version was 51 read version was 49");
    TSyntaxEditorParser empty;
    // Taken from a scheme that was never filled, as the reference for what a failed read must
    // leave behind.
    const QByteArray emptyForm = StoredForm(empty);
    // While loading, the exception wins even if an event is set, so {true, true} expects 0 events
    // and 0 texts. Outside loading the event comes first: {false, true} gives 1 event and no text,
    // {false, false} gives 1 text.
    const struct {
        bool Loading;
        bool WithEvent;
        bool Raises;
        int Events;
        int Shown;
    } cases[] = {
        {true, true, true, 0, 0},
        {true, false, true, 0, 0},
        {false, true, false, 1, 0},
        {false, false, false, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Loading << c.WithEvent);
        TSyntaxEditorParser scheme;
        scheme.setObjectName(QStringLiteral("PerlParser"));
        // The scheme starts filled, so finding it empty afterwards shows that the failed read
        // cleared it.
        FillScheme(scheme);
        int events = 0;
        QStringList shown;
        if (c.WithEvent)
            scheme.OnParserVersionError = [&](QObject *sender, quint16 found, quint16 expected) {
                ++events;
                EXPECT_EQ(sender, &scheme);
                EXPECT_EQ(found, 49);
                EXPECT_EQ(expected, 51);
            };
        // Set in each case, so that an unexpected text is collected and counted rather than
        // displayed.
        scheme.ShowVersionError = [&](const QString &text) { shown << text; };
        try {
            if (c.Loading)
                LoadStored(scheme, old);
            else
                ReadStored(scheme, old);
            EXPECT_FALSE(c.Raises);
        } catch (const ESyntaxEditorParserError &e) {
            EXPECT_TRUE(c.Raises);
            EXPECT_EQ(e.Message(), oldText);
        }
        // Holds after the exception as well: a load that raises must still close its loading
        // state, or later refreshes would be held back.
        EXPECT_FALSE(scheme.Loading());
        EXPECT_EQ(events, c.Events);
        // An assertion rather than an expectation, because the first entry is read below and must
        // exist.
        ASSERT_EQ(shown.size(), c.Shown);
        if (c.Shown) {
            EXPECT_EQ(shown[0], oldText);
        }
        EXPECT_EQ(StoredForm(scheme), emptyForm);
    }

    // Every cut of the form raises with the name and leaves the scheme empty.
    for (qsizetype size : {qsizetype(1), qsizetype(6), qsizetype(12), stored.size() / 2, stored.size() - 1}) {
        SCOPED_TRACE(size);
        TSyntaxEditorParser scheme;
        scheme.setObjectName(QStringLiteral("HTMLParser"));
        FillScheme(scheme);
        try {
            // The cuts go from 1 byte, too short even for the 16-bit version, to the full size
            // less 1, where only the last byte is gone. Even that smallest loss must be noticed.
            LoadStored(scheme, stored.left(size));
            ADD_FAILURE() << "no exception";
        } catch (const ESyntaxEditor &e) {
            // Only the prefix is fixed, so the rest of the message may differ from one cut to
            // another.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("HTMLParser: "))) << e.Message().toStdString();
        }
        EXPECT_FALSE(scheme.Loading());
        EXPECT_EQ(StoredForm(scheme), emptyForm);
    }
}

// Loaded: nothing more for a scheme without editors and without AutoScriptUpdate;
// with AutoScriptUpdate the script is compiled again; the attached editors are
// refreshed after the load in every case, not during it.
TEST(SyntaxEditorParser, LoadedCompilesAndRefreshes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("mini.sch"));
    const QString bad = dir.filePath(QStringLiteral("bad.sch"));
    // The first script compiles and gives the word 'if' token 5, which is looked up below. The
    // second sets a language name before the part that fails, so a compile that wrote into the
    // scheme as it went would leave 'Bad' behind.
    for (const auto &[path, text] : {std::pair{good, "%%language name = 'Mini' %%words 'if' '' 5"},
                                     std::pair{bad, "%%language name = 'Bad' %%nonsense"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    TSyntaxEditorParser source;
    FillScheme(source);
    const QByteArray stored = StoredForm(source);
    const TokenList sourceTokens = Tokens(source, SampleText);

    // A script path alone changes nothing; AutoScriptUpdate is what turns 'Tags' into 'Mini'. With
    // the update on, a missing script file is passed over silently and a bad one raises, and in
    // both cases the scheme just read from the stored form stays in use.
    const struct {
        bool AutoScriptUpdate;
        QString Script;
        bool WithEditor;
        QString Language;
        bool Raises;
    } cases[] = {
        {false, QString(), false, QStringLiteral("Tags"), false},
        {false, good, false, QStringLiteral("Tags"), false},
        {false, good, true, QStringLiteral("Tags"), false},
        {true, good, false, QStringLiteral("Mini"), false},
        {true, good, true, QStringLiteral("Mini"), false},
        {true, dir.filePath(QStringLiteral("missing.sch")), true, QStringLiteral("Tags"), false},
        {true, bad, true, QStringLiteral("Tags"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.AutoScriptUpdate << " " << c.Script.toStdString() << " "
                                        << c.WithEditor);
        TSyntaxEditorParser scheme;
        scheme.AutoScriptUpdate = c.AutoScriptUpdate;
        scheme.SetScript(c.Script);
        TWatched watched;
        if (c.WithEditor) {
            watched.Editor.SetParser1(&scheme);
            // Attaching may itself report a settings change, so the count starts again here.
            watched.SettingsChanges = 0;
        }
        QBuffer in;
        in.setData(stored);
        in.open(QIODevice::ReadOnly);
        // The load is done in its separate steps instead of through LoadStored, to be able to look
        // at the state between reading and Loaded.
        scheme.BeginLoading();
        scheme.ReadParserData(in);
        // A refresh asked for during loading must do nothing: the editor sees no change and
        // SchemeApplied stays 0 until Loaded runs.
        scheme.RefreshEditors();
        EXPECT_EQ(watched.SettingsChanges, 0);
        EXPECT_EQ(scheme.SchemeApplied, 0);
        bool raised = false;
        try {
            scheme.Loaded();
        } catch (const ESyntaxEditor &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises);
        // Checked for the raising case too: Loaded ends the loading state even if the script does
        // not compile.
        EXPECT_FALSE(scheme.Loading());
        EXPECT_EQ(scheme.Settings().LanguageName, c.Language);
        // In the case with the bad script this is 1 although Loaded raised, so the editors are
        // refreshed before the error gets out. Without an editor the value stays 0.
        EXPECT_EQ(scheme.SchemeApplied, c.WithEditor ? 1 : 0);
        EXPECT_EQ(watched.SettingsChanges > 0, c.WithEditor);
        if (c.Language == QStringLiteral("Tags")) {
            EXPECT_EQ(Tokens(scheme, SampleText), sourceTokens);
        } else {
            EXPECT_EQ(Tokens(scheme, QStringLiteral("if"))[0].first, 5);
        }
        if (c.WithEditor) {
            // Addresses are compared: the editor works on the scheme's settings object itself, not
            // on a copy of it.
            EXPECT_EQ(&watched.Editor.Settings(), &scheme.Settings());
            EXPECT_EQ(watched.Editor.Parser1(), &scheme);
        }
    }
}

// One scheme serves two controls: a stored form loaded into it reaches both, and
// an editor that raises while it refreshes clears SchemeApplied without keeping
// the other from its refresh.
TEST(SyntaxEditorParser, RefreshReachesEveryAttachedControl)
{
    TSyntaxEditorParser source;
    FillScheme(source);
    const QByteArray stored = StoredForm(source);

    TSyntaxEditorParser scheme;
    TWatched first, second;
    first.Editor.SetParser1(&scheme);
    second.Editor.SetParser1(&scheme);
    ASSERT_EQ(scheme.EditorCount(), 2);
    first.SettingsChanges = second.SettingsChanges = 0;
    LoadStored(scheme, stored);
    EXPECT_EQ(scheme.SchemeApplied, 1);
    for (TWatched *watched : {&first, &second}) {
        EXPECT_GT(watched->SettingsChanges, 0);
        // 100 comes from the stored settings. Before the load the scheme had its default of 80, so
        // the value proves that the new settings arrived.
        EXPECT_EQ(watched->Editor.RightMargin(), 100);
        EXPECT_NE(scheme.Settings().StyleFont(3), nullptr);
    }

    // This replaces the counting handler, so the first counter stands still from here on and only
    // the second is looked at.
    first.Editor.OnChange = [](TCustomSyntaxEditor &) { throw ESyntaxEditor(QStringLiteral("paint failed")); };
    second.SettingsChanges = 0;
    // No try block surrounds the call: an exception from one editor must stay inside the refresh,
    // and SchemeApplied at 0 is the only trace of it.
    scheme.RefreshEditors();
    EXPECT_EQ(scheme.SchemeApplied, 0);
    EXPECT_GT(second.SettingsChanges, 0);
    first.Editor.OnChange = nullptr;
    // The failure is not remembered: once the editors refresh without raising, SchemeApplied is 1
    // again.
    scheme.RefreshEditors();
    EXPECT_EQ(scheme.SchemeApplied, 1);
}

// The shipped HTML scheme, read as the main window reads it, serves two controls:
// a change to its settings reaches both.
TEST(SyntaxEditorParser, ShippedSchemeRefreshesBothControls)
{
    const QByteArray stored = ShippedSchemeData(QStringLiteral("HTMLParser"));
    ASSERT_FALSE(stored.isEmpty());
    TSyntaxEditorParser scheme;
    LoadStored(scheme, stored);
    TWatched first, second;
    first.Editor.SetParser1(&scheme);
    second.Editor.SetParser1(&scheme);
    ASSERT_EQ(scheme.EditorCount(), 2);
    // Compared with the scheme's own value instead of a fixed number, so the shipped margin can
    // change without touching this test.
    EXPECT_EQ(first.Editor.RightMargin(), scheme.Settings().RightMargin);

    first.SettingsChanges = second.SettingsChanges = 0;
    // Adding 7 makes sure the value really changes. The setter is called on one control only, and
    // the second control sees it because both use the scheme's settings.
    first.Editor.SetRightMargin(scheme.Settings().RightMargin + 7);
    EXPECT_EQ(second.Editor.RightMargin(), first.Editor.RightMargin());
    EXPECT_GT(first.SettingsChanges, 0);
    EXPECT_GT(second.SettingsChanges, 0);

    first.SettingsChanges = second.SettingsChanges = 0;
    scheme.RefreshEditors();
    EXPECT_EQ(scheme.SchemeApplied, 1);
    EXPECT_GT(first.SettingsChanges, 0);
    EXPECT_GT(second.SettingsChanges, 0);
}

// A control's own font (a dialog's look) is drawn in that control alone: the
// scheme's settings and the other control of the scheme keep the scheme's font.
TEST(SyntaxEditorParser, AnOwnFontLeavesTheSchemeAndItsOtherControlsAlone)
{
    const QByteArray stored = ShippedSchemeData(QStringLiteral("HTMLParser"));
    ASSERT_FALSE(stored.isEmpty());
    TSyntaxEditorParser scheme;
    LoadStored(scheme, stored);
    TWatched tab, dialog;
    for (TWatched *w : {&tab, &dialog}) {
        w->Editor.SetParser1(&scheme);
        w->Editor.SetActiveParser(1);
        w->Editor.SetSelText(u"<p class=\"a\">text</p>");
    }
    // Unlike SetOwnFont below, this changes the font of the shared scheme, so the other control
    // follows, as the equal line heights show.
    tab.Editor.SetEditorFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    // Read back after the change, so the later comparisons use what the settings really hold.
    const QString family = scheme.Settings().FontName;
    const int size = scheme.Settings().FontSize;
    const int rows = tab.Editor.LineHeight();
    ASSERT_EQ(dialog.Editor.LineHeight(), rows);

    // The size drops from 14 to 8, so the line height of this control must become smaller while
    // the other one keeps its rows.
    dialog.Editor.SetOwnFont(QFont(QStringLiteral("DejaVu Sans Mono"), 8));
    EXPECT_EQ(scheme.Settings().FontName, family);
    EXPECT_EQ(scheme.Settings().FontSize, size);
    EXPECT_EQ(tab.Editor.font().family(), family);
    EXPECT_EQ(tab.Editor.LineHeight(), rows);
    ASSERT_NE(scheme.Settings().StyleFont(0), nullptr);
    EXPECT_EQ(tab.Editor.StyleFont(0)->family(), family);
    EXPECT_EQ(dialog.Editor.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_LT(dialog.Editor.LineHeight(), rows);
    for (const int style : {0, 1, 3}) {
        const QFont *font = dialog.Editor.StyleFont(style);
        // A style may have no font of its own. A null is replaced by the expected family and
        // passes; a font that exists must have the own family.
        EXPECT_EQ(font ? font->family() : QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans Mono"))
            << style;
    }

    // A later change to the scheme's settings leaves the own font in place.
    tab.Editor.SetRightMargin(scheme.Settings().RightMargin + 3);
    EXPECT_EQ(dialog.Editor.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(scheme.Settings().FontName, family);
}

// Editors join through a slot or their first token request, once each, and leave
// through DetachEditor or by being freed; the fonts go with the last of them.
TEST(SyntaxEditorParser, EditorListAndSettingsCount)
{
    TSyntaxEditorParser scheme;
    FillScheme(scheme);
    const TSM_Settings &settings = scheme.Settings();

    auto slotted = std::make_unique<TSyntaxEditor>();
    slotted->SetParser1(&scheme);
    // The same scheme in a second slot must not add the editor a second time.
    slotted->SetParser3(&scheme);
    EXPECT_EQ(scheme.EditorCount(), 1);
    // The scheme counts it once, and the settings in use once more.
    EXPECT_EQ(settings.AttachedCount(), 2);
    EXPECT_NE(settings.StyleFont(3), nullptr);

    auto asking = std::make_unique<TSyntaxEditor>();
    // This editor has the scheme in none of its slots; asking for tokens is what attaches it. The
    // repeat on the next line must leave the count alone.
    const TokenList tokens = Tokens(scheme, SampleText, asking.get());
    Tokens(scheme, SampleText, asking.get());
    EXPECT_EQ(scheme.EditorCount(), 2);
    EXPECT_EQ(scheme.Editor(1), asking.get());
    // Two counts belong to the first editor, one for the list and one for the settings it uses.
    // The asking editor adds only the list count, as it does not use these settings itself: 2 + 1
    // = 3.
    EXPECT_EQ(settings.AttachedCount(), 3);
    EXPECT_EQ(Tokens(scheme, SampleText), tokens);

    scheme.DetachEditor(asking.get());
    // Detaching an editor that has already left must change nothing; a second decrement would give
    // 1 instead of 2 below.
    scheme.DetachEditor(asking.get());
    EXPECT_EQ(scheme.EditorCount(), 1);
    EXPECT_EQ(settings.AttachedCount(), 2);
    scheme.AttachEditor(asking.get());
    EXPECT_EQ(settings.AttachedCount(), 3);

    // Freed while attached, without a detach before it: the editor's end has to take it off the
    // list, from 3 back to 2.
    asking.reset();
    EXPECT_EQ(scheme.EditorCount(), 1);
    EXPECT_EQ(settings.AttachedCount(), 2);
    EXPECT_NE(settings.StyleFont(3), nullptr);
    // Both counts of this editor go together, 2 to 0, and with the last user the style fonts are
    // released.
    slotted.reset();
    EXPECT_EQ(scheme.EditorCount(), 0);
    EXPECT_EQ(settings.AttachedCount(), 0);
    EXPECT_EQ(settings.StyleFont(3), nullptr);

    // A scheme freed first leaves its editors nothing to tell it later.
    auto gone = std::make_unique<TSyntaxEditorParser>();
    auto survivor = std::make_unique<TSyntaxEditor>();
    Tokens(*gone, SampleText, survivor.get());
    EXPECT_EQ(gone->EditorCount(), 1);
    // Here the scheme goes first. Nothing is expected afterwards; the check is that freeing the
    // editor then runs through without reaching for the scheme.
    gone.reset();
    survivor.reset();
}

// The control's slots: slot 6 left empty gives the control its own settings, 0 and 7
// are refused with 4198, and freeing a scheme empties every slot that holds it.
TEST(SyntaxEditorParser, ControlSlotRules)
{
    auto html = std::make_unique<TSyntaxEditorParser>();
    TSyntaxEditorParser script;
    html->Settings().RightMargin = 120;
    TWatched watched;
    TSyntaxEditor &editor = watched.Editor;
    editor.SetParser1(html.get());
    editor.SetParser2(&script);
    editor.SetParser4(html.get());
    EXPECT_EQ(&editor.Settings(), &html->Settings());
    EXPECT_EQ(editor.RightMargin(), 120);

    editor.SetActiveParser(6);
    EXPECT_EQ(editor.ActiveParser(), 6);
    EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    EXPECT_EQ(editor.RightMargin(), 80);
    // The scheme still lists the editor because of slots 1 and 4, but its settings are no longer
    // in use, so one of the two counts is gone.
    EXPECT_EQ(html->Settings().AttachedCount(), 1);

    // The values just outside the slots 1 to 6. A refused call must leave the active slot and the
    // settings as they were.
    for (int bad : {0, 7}) {
        try {
            editor.SetActiveParser(bad);
            ADD_FAILURE() << bad;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parser index out of range"));
        }
        EXPECT_EQ(editor.ActiveParser(), 6);
        EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    }

    // With slot 1 active the freed scheme was supplying the settings, so the control falls back to
    // its own and reports a change. With slot 2 active the other scheme supplies them, and the
    // freeing must pass without a report.
    const struct {
        int Active;
        bool Own;
    } freeing[] = {{1, true}, {2, false}};
    for (const auto &c : freeing) {
        SCOPED_TRACE(c.Active);
        auto scheme = std::make_unique<TSyntaxEditorParser>();
        // In the first round this also pushes the earlier scheme out of slots 1 and 4, so it holds
        // no slot when it is freed at the end.
        editor.SetParser1(scheme.get());
        editor.SetParser4(scheme.get());
        editor.SetActiveParser(c.Active);
        // Reset only after the slot changes above, which can report changes of their own.
        watched.SettingsChanges = 0;
        scheme.reset();
        EXPECT_EQ(editor.Parser1(), nullptr);
        EXPECT_EQ(editor.Parser4(), nullptr);
        EXPECT_EQ(editor.Parser2(), &script);
        // The active number stays although its slot is now empty; only the settings behind it
        // change.
        EXPECT_EQ(editor.ActiveParser(), c.Active);
        EXPECT_EQ(&editor.Settings(), c.Own ? &editor.OwnSettings() : &script.Settings());
        EXPECT_EQ(watched.SettingsChanges > 0, c.Own);
        // The freed scheme is no longer reached: switching slots is safe.
        editor.SetActiveParser(4);
        EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    }
    // The control has moved to its own settings and away several times; a use that was not given
    // back would make this more than 1.
    EXPECT_EQ(editor.OwnSettings().AttachedCount(), 1);
    EXPECT_EQ(script.EditorCount(), 1);
    html.reset();
    EXPECT_EQ(script.EditorCount(), 1);
}

// The options call: OnModifyProperties replaces the dialog; a confirmed dialog
// refreshes the editors; the properties call asks for all five pages.
TEST(SyntaxEditorParser, PropertiesCall)
{
    TSyntaxEditorParser scheme;
    TWatched watched;
    watched.Editor.SetParser1(&scheme);
    std::vector<int> asked;
    bool confirm = false;
    // The dialog hook is shared beyond this test, so it is kept here and put back at the end. The
    // replacement refers to local variables and must not outlive them. An ASSERT in between would
    // return early and skip the restoring.
    const auto dialog = OptionsDialogExecute;
    OptionsDialogExecute = [&](TSyntaxEditorParser &, int pages) {
        asked.push_back(pages);
        return confirm;
    };
    int modify = 0;
    // 31 is 1 + 2 + 4 + 8 + 16, five set bits for the five pages. In the last case the dialog
    // would confirm, yet the event takes its place: no page request, one event call, and no
    // refresh by the scheme.
    const struct {
        bool WithEvent;
        bool Confirm;
        std::vector<int> Asked;
        int Modify;
        bool Refreshed;
    } cases[] = {
        {false, false, {31}, 0, false},
        {false, true, {31}, 0, true},
        {true, true, {}, 1, false},
    };
    for (const auto &c : cases) {
        asked.clear();
        modify = 0;
        confirm = c.Confirm;
        // Removes the handler of an earlier case, so cases can be added in any order.
        scheme.OnModifyProperties = nullptr;
        if (c.WithEvent)
            scheme.OnModifyProperties = [&](QObject *sender) {
                EXPECT_EQ(sender, &scheme);
                ++modify;
            };
        watched.SettingsChanges = 0;
        // Cleared so that a 1 afterwards can only come from this call; a refusal leaves it at 0.
        scheme.SchemeApplied = 0;
        scheme.EditProperties();
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(modify, c.Modify);
        EXPECT_EQ(watched.SettingsChanges > 0, c.Refreshed);
        EXPECT_EQ(scheme.SchemeApplied, c.Refreshed ? 1 : 0);
    }
    OptionsDialogExecute = nullptr;
    // Without a dialog installed the call reports the same as one that was not confirmed.
    EXPECT_FALSE(scheme.ShowOptionsDialog(1));
    OptionsDialogExecute = dialog;
}
