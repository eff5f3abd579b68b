#include "editor/control/syntax_editor.h"
#include "tests/editor/round_trip_cases.h"
#include "tests/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using orv::TextEncoding;

namespace {

// Lines joined with a line end, the last one followed by it when final is set.
template <class T>
T Joined(const QList<T> &lines, const T &lineEnd, bool final)
{
    T out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || final)
            out += lineEnd;
    }
    return out;
}

} // namespace

// A file loaded into the control and saved back unedited is the same file, in
// every encoding and line-end form, with and without a final line end; an
// 8-bit file keeps every byte value.
TEST(SyntaxEditorLoadSave, UneditedFilesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<QString> unicode(3);
    QList<QByteArray> bytes8(4);
    for (int c = 0; c < 256; ++c) {
        if (c == '\r' || c == '\n')
            continue;
        unicode[c / 100].append(QChar(c));
        bytes8[c / 64].append(char(c));
    }
    unicode[2] += QString::fromUtf8("\u20ac \u4e2d \U0001F600 <p class=\"x\">");
    for (const TEncodingCase &e : RoundTripEncodings) {
        for (const TLineEndCase &l : RoundTripLineEnds) {
            for (bool final : {false, true}) {
                SCOPED_TRACE(testing::Message() << orv::EncodingName(e.Encoding).toStdString() << " bom "
                                                << e.Bom << " end " << QByteArray(l.LineEnd).toHex().constData()
                                                << " final " << final);
                QByteArray file;
                if (e.Encoding == TextEncoding::Windows1252) {
                    file = Joined(bytes8, QByteArray(l.LineEnd), final);
                } else {
                    const orv::EncodedText encoded = orv::EncodeText(
                        Joined(unicode, QString::fromLatin1(l.LineEnd), final), e.Encoding, e.Bom);
                    ASSERT_TRUE(encoded.ok());
                    file = encoded.bytes;
                }
                WriteFile(dir.filePath("in"), file);
                TSyntaxEditor editor;
                editor.SetSelText(u"earlier text");
                editor.LoadFromFile(dir.filePath("in"));
                EXPECT_FALSE(editor.Modified());
                EXPECT_EQ(editor.SelStart(), 0);
                EXPECT_EQ(editor.SelLength(), 0);
                EXPECT_EQ(editor.SaveFormat(), l.Format);
                if (l.Format == sfTEXT) {
                    EXPECT_EQ(editor.SelLineStyle(), l.Style);
                }
                EXPECT_FALSE(editor.Core().Text().contains(QLatin1Char('\n')));
                editor.SaveToFile(dir.filePath("out"));
                EXPECT_EQ(ReadFile(dir.filePath("out")), file);

                // The same through streams.
                QByteArray streamed;
                QBuffer out(&streamed);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                editor.SaveToStream(&out);
                EXPECT_EQ(streamed, file);
            }
        }
    }
}

// The writer forms of the rows a, CR, b; an empty text writes nothing.
TEST(SyntaxEditorLoadSave, SaveFormatsAndLineStyles)
{
    const struct {
        const char16_t *Text;
        TSaveFormat Format;
        TSelLineStyle Style;
        QByteArray Expected;
    } cases[] = {
        {u"a\rb", sfTEXT, lsCRLF, "a\r\nb"},
        {u"a\rb", sfTEXT, lsLF, "a\rb"},
        {u"a\rb", sfUNIX, lsCRLF, "a\nb"},
        {u"a\rb\r", sfUNIX, lsLF, "a\nb\n"},
        {u"", sfTEXT, lsCRLF, ""},
        {u"", sfUNIX, lsCRLF, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
        TSyntaxEditor editor;
        editor.SetSelText(c.Text);
        editor.SetSaveFormat(c.Format);
        editor.SetSelLineStyle(c.Style);
        QByteArray bytes;
        QBuffer out(&bytes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        editor.SaveToStream(&out);
        EXPECT_EQ(bytes, c.Expected);
        EXPECT_FALSE(editor.Modified());
        EXPECT_EQ(editor.Core().Text(), QString::fromUtf16(c.Text));
    }
    TSyntaxEditor editor;
    EXPECT_THROW(editor.SaveToStream(nullptr), EFileSaveError);
    // The rich formats save the whole text through the export.
    editor.SetSaveFormat(sfRTF);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    editor.SetSelText(u"x");
    editor.SaveToStream(&out);
    EXPECT_TRUE(out.data().startsWith("{\\rtf1 "));
    EXPECT_TRUE(out.data().endsWith("\\cb1 x\r\n}}"));
    EXPECT_FALSE(editor.Modified());
}

// Mixed line ends are saved in the document's one form.
TEST(SyntaxEditorLoadSave, MixedLineEndsSaveInOneForm)
{
    const struct {
        QByteArray File;
        QByteArray Saved;
    } cases[] = {
        {"a\r\nb\r\nc\nd", "a\r\nb\r\nc\r\nd"},
        {"a\nb\nc\r\nd\n", "a\nb\nc\nd\n"},
        {"a\rb\rc\nd", "a\rb\rc\rd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File.toHex().constData());
        QBuffer in;
        in.setData(c.File);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        TSyntaxEditor editor;
        editor.LoadFromStream(in);
        QByteArray bytes;
        QBuffer out(&bytes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        editor.SaveToStream(&out);
        EXPECT_EQ(bytes, c.Saved);
    }
}

// A save that cannot write keeps the old file whole, raises, and leaves the
// document modified with its undo history.
TEST(SyntaxEditorLoadSave, FailedSaveKeepsOldFileAndModifiedFlag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("page.html");
    WriteFile(name, "<p>old</p>\n");

    TSyntaxEditor editor;
    editor.LoadFromFile(name);
    editor.SetSelStart(3);
    editor.SetSelText(QString(100000, QLatin1Char('n')));
    ASSERT_TRUE(editor.Modified());

    // A file size limit below the text: nothing but the old file remains.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    bool threw = false;
    try {
        editor.SaveToFile(name);
    } catch (const EFileSaveError &) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(editor.Modified());
    EXPECT_TRUE(editor.Core().CanUndo());
    EXPECT_EQ(ReadFile(name), QByteArray("<p>old</p>\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.html"});

    // A folder the user may not write to. Root writes anyway; then only the
    // limit case above shows the behaviour.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    WriteFile(locked + "/page.html", "<p>old</p>\n");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool enforced = !QFile(locked + "/probe").open(QIODevice::WriteOnly);
    QFile::remove(locked + "/probe");
    if (enforced) {
        EXPECT_THROW(editor.SaveToFile(locked + "/page.html"), EFileSaveError);
        EXPECT_TRUE(editor.Modified());
        EXPECT_EQ(ReadFile(locked + "/page.html"), QByteArray("<p>old</p>\n"));
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    editor.SaveToFile(name);
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(ReadFile(name).size(), 100000 + 11);
}

// A character the file's encoding cannot hold stops the save before anything
// is written; saving as UTF-8 then works.
TEST(SyntaxEditorLoadSave, UnencodableCharacterWritesNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("latin.txt");
    WriteFile(name, "caf\xe9\n");
    TSyntaxEditor editor;
    editor.LoadFromFile(name);
    ASSERT_EQ(editor.FileIO().Encoding, TextEncoding::Windows1252);
    editor.SetSelStart(editor.GetTextLength());
    editor.SetSelText(QString::fromUtf8("\u4e2d"));
    EXPECT_THROW(editor.SaveToFile(name), EUnencodableText);
    EXPECT_EQ(ReadFile(name), QByteArray("caf\xe9\n"));
    EXPECT_TRUE(editor.Modified());
    editor.FileIO().Encoding = TextEncoding::Utf8;
    editor.SaveToFile(name);
    EXPECT_EQ(ReadFile(name), QByteArray("caf\xc3\xa9\n\xe4\xb8\xad"));
    EXPECT_FALSE(editor.Modified());
}

// Bad input: a missing file or a folder raises and leaves the text; binary data
// and invalid UTF-8 load.
TEST(SyntaxEditorLoadSave, BadInputLeavesTextOrLoads)
{
    QTemporaryDir dir;
    TSyntaxEditor editor;
    editor.SetSelText(u"kept");
    const QString missing = dir.filePath("missing.html");
    try {
        editor.LoadFromFile(missing);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File '%1' cannot be opened for reading").arg(missing));
    }
    EXPECT_THROW(editor.LoadFromFile(dir.path()), EFOpenError);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("kept"));

    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37) & 0xFF));
    WriteFile(dir.filePath("bin"), binary);
    editor.LoadFromFile(dir.filePath("bin"));
    EXPECT_EQ(editor.FileIO().Encoding, TextEncoding::Windows1252);
    EXPECT_FALSE(editor.Modified());

    WriteFile(dir.filePath("bad-utf8"), "ok \xc3\x28 end");
    editor.LoadFromFile(dir.filePath("bad-utf8"));
    EXPECT_EQ(editor.FileIO().Encoding, TextEncoding::Windows1252);
    EXPECT_EQ(editor.Core().Text(), QString::fromUtf8("ok \u00c3( end"));
}

// Loading over a text: the removal first, then the pieces in order, and one
// change notification once the text is in, reporting a text change.
TEST(SyntaxEditorLoadSave, LoadReportsChangesInOrder)
{
    TSyntaxEditor editor;
    editor.SetSelText(u"old\rtext");
    std::vector<std::pair<qint64, qint64>> pieces;
    std::vector<std::string> events;
    std::vector<quint8> flags;
    editor.OnTextChange = [&](TCustomSyntaxEditor &, qint64 start, qint64 extent) {
        pieces.emplace_back(start, extent);
        events.push_back("text");
    };
    editor.OnChange = [&](TCustomSyntaxEditor &sender) {
        flags.push_back(sender.ChangeFlags());
        events.push_back("change");
    };
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray(99, 'x') + "\n";
    QBuffer in(&bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    editor.LoadFromStream(in);

    ASSERT_GE(pieces.size(), 14u);
    EXPECT_EQ(pieces.front(), std::make_pair(qint64(0), qint64(0)));
    qint64 at = 0;
    for (size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].first, at);
        EXPECT_GT(pieces[i].second, 0);
        EXPECT_LE(pieces[i].second, 8192);
        at += pieces[i].second;
    }
    EXPECT_EQ(at, 100000);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags[0] & cfText);
    EXPECT_EQ(events.back(), "change");
    EXPECT_EQ(std::count(events.begin(), events.end(), "change"), 1);
    EXPECT_FALSE(editor.Modified());
    EXPECT_FALSE(editor.Core().CanUndo());
    EXPECT_EQ(editor.ChangeFlags(), 0);
}

// The text messages: a missing text empties the control; reading copies at
// most size - 1 characters and a NUL in the line end of SelLineStyle, and a
// buffer of size 0 is left alone.
TEST(SyntaxEditorLoadSave, TextMessages)
{
    TSyntaxEditor editor;
    const QString text = QStringLiteral("ab\ncd");
    editor.SetTextMessage(&text);
    EXPECT_EQ(editor.Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(editor.GetTextLengthMessage(), 6);

    const struct {
        qsizetype Size;
        TSelLineStyle Style;
        qsizetype Result;
        const char16_t *Expected;
    } cases[] = {
        {0, lsCRLF, 0, u"########"},
        {1, lsCRLF, 0, u"\0#######"},
        {4, lsCRLF, 3, u"ab\r\0####"},
        {8, lsCRLF, 6, u"ab\r\ncd\0#"},
        {8, lsLF, 5, u"ab\rcd\0##"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Size);
        editor.SetSelLineStyle(c.Style);
        char16_t buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(editor.GetTextBuffer(c.Size, buffer), c.Result);
        EXPECT_EQ(QStringView(buffer, 8), QStringView(c.Expected, 8));
    }

    editor.SetTextMessage(nullptr);
    EXPECT_EQ(editor.Text(), QString());
    EXPECT_EQ(editor.GetTextLengthMessage(), 0);
}

// Text leaving the control carries the line end of the line style the loader chose,
// while offsets count a line end as one: a word found in Text() and selected through
// TextPosToSelStart is that word, in every line-end form, and a selection over a line
// end reads as the text around it does.
TEST(SyntaxEditorLoadSave, TextPositionsSelectWhatTextShows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *LineEnd;
        TSelLineStyle Style;
        const char16_t *SentLineEnd;
    } cases[] = {{"\r\n", lsCRLF, u"\r\n"}, {"\n", lsCRLF, u"\r\n"}, {"\r", lsLF, u"\r"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QByteArray(c.LineEnd).toHex().constData());
        const QString name = dir.filePath(QStringLiteral("page.htm"));
        const QByteArray end(c.LineEnd);
        WriteFile(name, "<p>one</p>" + end + end + "<p>two three</p>" + end + "four");
        TSyntaxEditor editor;
        editor.LoadFromFile(name);
        EXPECT_EQ(editor.SelLineStyle(), c.Style);
        const QString sent = QString::fromUtf16(c.SentLineEnd);
        const QString text = editor.Text();
        EXPECT_EQ(text, QStringLiteral("<p>one</p>") + sent + sent + QStringLiteral("<p>two three</p>") + sent
                            + QStringLiteral("four"));
        EXPECT_EQ(editor.GetTextLength(), text.size());
        for (const QString &word : {QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("four")}) {
            const qsizetype at = text.indexOf(word);
            editor.SetSelStart(editor.TextPosToSelStart(text, at));
            editor.SetSelLength(word.size());
            EXPECT_EQ(editor.GetSelText(), word);
        }
        // From "</p>" on the first line to "<p>" on the third.
        const qsizetype from = text.indexOf(QStringLiteral("</p>")), to = text.indexOf(QStringLiteral("two"));
        editor.SetSelection(editor.TextPosToSelStart(text, from), editor.TextPosToSelStart(text, to));
        EXPECT_EQ(editor.GetSelText(), text.mid(from, to - from));
        EXPECT_EQ(editor.SelLength(), to - from);
        EXPECT_EQ(editor.TextRange(editor.SelStart(), editor.SelEnd()), text.mid(from, to - from));
        // A length measured in a selected text is the span it covers.
        const QString selected = editor.GetSelText();
        EXPECT_EQ(editor.SelStart() + editor.TextPosToSelStart(selected, selected.size()), editor.SelEnd());
        // A position between CR and LF stands for the end of that line end.
        if (sent.size() == 2) {
            EXPECT_EQ(editor.TextPosToSelStart(text, text.indexOf(u'\n')), QStringLiteral("<p>one</p>").size() + 1);
        }
    }
}
