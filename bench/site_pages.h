// A generated site for the benchmarks that walk folders of pages: pages of table
// rows spread over subfolders f0, f1, ... as page<i>.htm.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>

struct TSitePages {
    int Pages = 0;
    int Folders = 1;
    qint64 PageBytes = 0;
    QByteArray LineEnd = "\n";
    // Lines before the rows, each ended by LineEnd.
    QList<QByteArray> Head;
    // Called with each page's number and its rows before the tail is added.
    std::function<void(int page, QByteArray &text)> Mark;
};

// Writes the pages below folder; returns the bytes written.
inline qint64 WriteSitePages(const QString &folder, const TSitePages &site)
{
    const QByteArray row = "<tr><td class=\"c\">Cell text</td><td align=\"left\">more text here</td></tr>" + site.LineEnd;
    qint64 bytes = 0;
    for (int i = 0; i < site.Pages; ++i) {
        const QString sub = folder + QStringLiteral("/f%1").arg(i % site.Folders);
        QDir().mkpath(sub);
        QByteArray page;
        for (const QByteArray &line : site.Head)
            page += line + site.LineEnd;
        while (page.size() < site.PageBytes)
            page += row;
        if (site.Mark)
            site.Mark(i, page);
        page += "</table></body></html>" + site.LineEnd;
        QFile f(sub + QStringLiteral("/page%1.htm").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(page);
        bytes += page.size();
    }
    return bytes;
}
