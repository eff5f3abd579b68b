// Any bytes as a page or a project to-do file: every comment the scan finds
// stands at its offset on one line, from "<!-- TODO " or "<!-- DONE " to "-->";
// every item read back from what it is written as keeps its state and priority,
// and all its fields when they hold no "-" or ":"; every non-blank line of a
// to-do file is found again by its trimmed text.
#include "platform/text_codec.h"
#include "shell/common/site_tools_services.h"
#include "tools/todo/todo_item.h"

#include <cstdint>

namespace {

bool clean(const QString &field)
{
    return !field.contains(u'-') && !field.contains(u':');
}

void checkRoundTrip(const orv::Item &item)
{
    if (item.Priority > 9)
        __builtin_trap();
    const std::optional<orv::Item> again = orv::ParseTodoComment(orv::TodoCommentOf(item), true, -1, -1, {});
    if (!again || again->Done != item.Done || again->Priority != item.Priority)
        __builtin_trap();
    if (clean(item.Owner) && clean(item.Category) && clean(item.Text) &&
        (again->Owner != item.Owner || again->Category != item.Category || again->Text != item.Text))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = orv::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).text;
    for (const orv::TTodoHit &hit : orv::ScanTodoComments(text)) {
        if (text.mid(hit.Position, hit.Raw.size()) != hit.Raw || !hit.Raw.endsWith(QLatin1StringView("-->")) ||
            hit.Raw.contains(u'\r') || hit.Raw.contains(u'\n'))
            __builtin_trap();
        if (orv::FindNoCase(hit.Raw, u"<!-- TODO ", 0) != 0 && orv::FindNoCase(hit.Raw, u"<!-- DONE ", 0) != 0)
            __builtin_trap();
        if (auto item = orv::ParseTodoComment(hit.Raw, false, -1, hit.Position, {}))
            checkRoundTrip(*item);
    }
    const QStringList lines = orv::SplitTdoLines(text);
    for (const QString &line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            __builtin_trap();
        const QString raw = orv::TrimBlanks(line);
        if (auto item = orv::ParseTodoComment(raw, true, -1, -1, {}))
            checkRoundTrip(*item);
        if (raw.isEmpty())
            continue;
        const std::optional<QStringList> gone = orv::ReplaceTdoLine(lines, raw, QString());
        if (!gone || gone->size() != lines.size() - 1)
            __builtin_trap();
    }
    return 0;
}
