// The real main window with code templates in its HTML scheme, for a look under a
// virtual screen while keys come from outside (xdotool):
//
//   probe PROGRAMDIR FILE   opens the file in a tab and prints the document's text,
//                           with "|" at the caret, each time it changes; ends
//                           after 120 s or when the window closes
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 5;
    orv::TMainFormSetup setup;
    setup.ProgramDir = QString::fromLocal8Bit(argv[1]);
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    setup.Params = {QString::fromLocal8Bit(argv[2])};
    orv::TMainForm form(setup);
    TCodeTemplates &templates = form.HTMLParser.Scheme().Settings().CodeTemplates();
    const struct {
        const char *Name, *Description, *Text;
    } kinds[] = {
        {"table", "Table with a row", "<table>\r  <tr>\r    <td>|</td>\r  </tr>\r</table>"},
        {"tr", "Table row", "<tr><td>|</td></tr>"},
        {"td", "Table cell", "<td>|</td>"},
        {"img", "Picture", "<img src=\"|\" alt=\"\">"},
        {"ul", "Bulleted list", "<ul>\r  <li>|</li>\r</ul>"},
        {"b", "Bold", "<b>|</b>"},
        {"link", "Link", "<a href=\"|\"></a>"},
    };
    for (const auto &kind : kinds)
        templates.AddTemplate(QString::fromUtf8(kind.Name), QString::fromUtf8(kind.Description),
                              QString::fromUtf8(kind.Text));
    form.resize(1000, 700);
    form.show();
    QTimer::singleShot(1000, [&] {
        form.activateWindow();
        if (TSyntaxEditor *editor = form.CurrentEditor())
            editor->setFocus();
    });

    QString last;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TSyntaxEditor *editor = form.CurrentEditor();
        if (!editor)
            return;
        QString text = editor->Core().Text();
        text.insert(editor->Core().SelCaret(), u'|');
        if (text == last)
            return;
        last = text;
        std::printf("text=%s\n", qPrintable(QString(text).replace(u'\r', QStringLiteral("\\r"))));
        std::fflush(stdout);
    });
    watch.start(200);
    QTimer::singleShot(120000, [] { QCoreApplication::exit(0); });
    return app.exec();
}
