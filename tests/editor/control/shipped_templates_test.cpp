// The code templates of the shipped schemes on their key: Ctrl+J in a control
// that has the focus expands the name before the caret, else lists them.
#include "editor/control/hot_word_pick_list.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// Lines in the editor end in a bare carriage return, which would garble a failure message on a
// terminal, so it is spelled out as \r.
std::string Show(const QString &text)
{
    return QString(text).replace(u'\r', QStringLiteral("\\r")).toStdString();
}

// Shows a real window with one editor that uses a shipped scheme. Type sets text and caret from a
// marked string and Marked reads them back in the same notation, so a test can compare plain
// strings.
class TShippedTemplatesWindow {
public:
    explicit TShippedTemplatesWindow(const QString &component)
    {
        LoadShippedScheme(component, Scheme.Tables(), Scheme.Settings());
        // The window owns the editor through Qt's parent link, so nothing deletes this pointer by
        // hand.
        Editor = new TSyntaxEditor(&Window);
        Window.setCentralWidget(Editor);
        Editor->SetParser(1, &Scheme);
        Window.resize(700, 400);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Editor->setFocus();
        // CtrlJ sends its key to whichever widget has the focus, so the constructor waits until
        // that is the editor. The checks are EXPECT because a fatal ASSERT cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        EXPECT_TRUE(QTest::qWaitFor([this] { return Editor->hasFocus(); }, 5000));
    }
    // '|' is the caret.
    void Type(QString text)
    {
        // The text must contain a mark. "x a|" becomes the text "x a" with an empty selection at
        // 3.
        const qint64 caret = text.indexOf(u'|');
        text.remove(caret, 1);
        Editor->SetTextMessage(&text);
        Editor->SetSelection(caret, caret);
    }
    QString Marked() const
    {
        QString text = Editor->Core().Text();
        return text.insert(Editor->Core().SelCaret(), u'|');
    }
    THotWordPickList *PickList() const
    {
        // The cast gives null both when no popup is set and when the popup is of another type.
        return qobject_cast<THotWordPickList *>(Scheme.Settings().CodeTemplates().PopupList.data());
    }

    // Declared before Window so that it is destroyed after it: the editor inside the window still
    // refers to this scheme.
    TSyntaxEditorParser Scheme;
    QMainWindow Window;
    TSyntaxEditor *Editor = nullptr;
};

void CtrlJ()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier);
}

// The program's answer to the file: its exit code, then what it printed.
QString runChecker(const QString &program, const QStringList &arguments)
{
    // Both output channels are merged because a checker may report on standard error, as perl -c
    // does even on success.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // This is also false when the program could not be started, so a missing perl or node ends up
    // here too.
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 did not finish").arg(program);
    // A crash has no meaningful exit code and is reported as -1. A silent success gives "0 ", with
    // the space kept.
    return QString::number(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1) + u' ' +
           QString::fromUtf8(p.readAll());
}

// Every element opened is closed, the last opened first; void ones take no end tag.
QString unclosedElements(const QString &html)
{
    static const QSet<QString> voidElements{"area", "base", "br",    "col",  "embed", "hr",  "img",
                                            "input", "link", "meta", "source", "track", "wbr"};
    QStringList open;
    // The first group is "/" for an end tag and the second is the name. A letter must follow, so
    // <!DOCTYPE html> is not taken for an element.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9-]*)[^>]*>"));
    for (const QRegularExpressionMatch &m : tag.globalMatch(html)) {
        const QString name = m.captured(2).toLower();
        if (voidElements.contains(name))
            continue;
        // Open names form a stack. For <ul><li></ul> the end tag takes "li" off, which is not
        // "ul", so the order is reported as wrong.
        if (m.captured(1).isEmpty())
            open.append(name);
        else if (open.isEmpty() || open.takeLast() != name)
            return QStringLiteral("</%1> closes no open element in order").arg(name);
    }
    return open.isEmpty() ? QString() : QStringLiteral("left open: ") + open.join(u' ');
}

} // namespace

TEST(ShippedTemplates, CtrlJExpandsTheNameBeforeTheCaret)
{
    // Before and After both carry the caret as '|', so a row checks the expanded text and the
    // place where typing goes on.
    struct Case {
        const char *Component;
        QString Before, After;
    };
    // "LINK" shows that letter case is ignored, and "x a" that only the name is replaced. In
    // "button.listener" the name starts at column 7, so the closing line gets seven spaces.
    const std::vector<Case> cases = {
        {"HTMLParser", "html5|",
         "<!DOCTYPE html>\r<html lang=\"en\">\r<head>\r  <meta charset=\"utf-8\">\r"
         "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r  <title>|</title>\r</head>\r"
         "<body>\r\r</body>\r</html>"},
        {"HTMLParser", "<div>\r  ul|", "<div>\r  <ul>\r    <li>|</li>\r  </ul>"},
        {"HTMLParser", "LINK|", "<link rel=\"stylesheet\" href=\"|\">"},
        {"HTMLParser", "x a|", "x <a href=\"|\"></a>"},
        {"JavascriptParser", "function|", "function |() {\r}"},
        {"JavascriptParser", "    try|", "    try {\r        |\r    } catch (error) {\r    }"},
        // Further lines start at the column of the name.
        {"JavascriptParser", "button.listener|", "button.addEventListener('|', (event) => {\r       });"},
        {"JavascriptParser", "forof|", "for (const item of |) {\r}"},
        {"PerlParser", "sub|", "sub | {\r    my @args = @_;\r}"},
        {"PerlParser", "open|", "open(my $fh, '<', |) or die \"Cannot open the file: $!\";"},
        {"PerlParser", "cgi|",
         "#!/usr/bin/perl\ruse strict;\ruse warnings;\r\rprint \"Content-Type: text/html; charset=utf-8\\n\\n\";\r|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Component) + " " + Show(c.Before));
        TShippedTemplatesWindow w(QString::fromLatin1(c.Component));
        w.Type(c.Before);
        CtrlJ();
        EXPECT_EQ(Show(w.Marked()), Show(c.After));
        // A name that was found must expand at once, without opening the list.
        EXPECT_EQ(w.PickList(), nullptr);
    }
}

// With no name before the caret the scheme's templates are listed; Return takes one.
TEST(ShippedTemplates, CtrlJWithoutANameListsTheSchemesTemplates)
{
    struct Case {
        const char *Component;
        QStringList Names;
    };
    const Case cases[] = {
        {"HTMLParser", {"a", "form", "html5", "img", "link", "meta", "ol", "script", "table", "ul"}},
        {"JavascriptParser", {"arrow", "class", "for", "forof", "function", "if", "ifelse", "listener", "switch", "try"}},
        {"PerlParser", {"cgi", "foreach", "if", "open", "sub", "while"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Component);
        TShippedTemplatesWindow w(QString::fromLatin1(c.Component));
        // The space before the caret means there is no name to expand.
        w.Type(QStringLiteral("x |"));
        CtrlJ();
        THotWordPickList *list = w.PickList();
        // Fatal, because the lines below use the pointer.
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        // Comparing lists also compares order, so the names must come sorted.
        EXPECT_EQ(list->Names(), c.Names);
        QTest::keyClick(list, Qt::Key_Return);
        // Events are processed while waiting, for up to five seconds, so the list need not be gone
        // as soon as the key returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.PickList() == nullptr; }, 5000));
        EXPECT_NE(w.Marked(), QStringLiteral("x |"));
        EXPECT_TRUE(w.Marked().startsWith(QLatin1String("x ")));
    }
}

// Every code template of every shipped scheme, expanded by Ctrl+J with a name
// typed at its mark, is valid code: Perl under "use strict" and "use warnings"
// (perl -c; the name a subroutine declared first), JavaScript (node --check),
// HTML with every element closed in order.
TEST(ShippedTemplates, EveryTemplateWithANameAtItsMarkIsValidCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int checked = 0;
    for (const QString &component : ShippedSchemeNames()) {
        TShippedTemplatesWindow w(component);
        QStringList names;
        for (const auto &word : w.Scheme.Settings().CodeTemplates().HotWords())
            names << word->Name;
        // Plain text must have no templates, and any other scheme must have at least one.
        if (component == QLatin1String("PlainTextParser")) {
            EXPECT_TRUE(names.isEmpty()) << names.join(u' ').toStdString();
            continue;
        }
        ASSERT_FALSE(names.isEmpty()) << component.toStdString();
        for (const QString &name : std::as_const(names)) {
            SCOPED_TRACE(component.toStdString() + " " + name.toStdString());
            w.Type(name + u'|');
            CtrlJ();
            // If the name had not been expanded, the checks below would judge the wrong text.
            ASSERT_EQ(w.PickList(), nullptr);
            // Expansion leaves the caret at the mark, so the typed letters fill the gap: "sub"
            // becomes "sub name {".
            QTest::keyClicks(w.Editor, QStringLiteral("name"));
            // Pairs are replaced first. The other way round, "\r\n" would turn into two line
            // breaks.
            const QString code = w.Editor->Core().Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     .replace(u'\r', u'\n');
            ASSERT_TRUE(code.contains(QLatin1String("name"))) << Show(code);
            ++checked;
            if (component == QLatin1String("HTMLParser")) {
                EXPECT_EQ(unclosedElements(code), QString()) << Show(code);
                continue;
            }
            const bool perl = component == QLatin1String("PerlParser");
            // A newly shipped scheme stops the test here until a check for its language is added.
            ASSERT_TRUE(perl || component == QLatin1String("JavascriptParser")) << "no check for this scheme";
            const QString file = dir.filePath(name + (perl ? QStringLiteral(".pl") : QStringLiteral(".js")));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Without the declared subroutine, strict would reject the bare word in a line such as
            // open(my $fh, '<', name). JavaScript needs no such help, as node --check only parses.
            out.write(((perl ? QStringLiteral("use strict;\nuse warnings;\nsub name;\n") : QString()) + code + u'\n')
                          .toUtf8());
            // Closing flushes the file, so the checker reads all of it.
            out.close();
            const QString answer = perl ? runChecker(QStringLiteral("perl"), {QStringLiteral("-c"), file})
                                        : runChecker(QStringLiteral("node"), {QStringLiteral("--check"), file});
            // The whole output is compared, so a Perl warning fails the test even when the exit
            // code is 0.
            EXPECT_EQ(answer, perl ? QStringLiteral("0 ") + file + QStringLiteral(" syntax OK\n") : QStringLiteral("0 "))
                << Show(code);
        }
    }
    // Guards against templates being skipped unnoticed: 10 for HTML, 10 for JavaScript and 6 for
    // Perl, as listed in the test above. Adding a template means changing both places.
    EXPECT_EQ(checked, 26);
}
