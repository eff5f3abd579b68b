// Code Quick's readers of outside text: the analysis of a document's tag text
// at every caret position, and the tag tree's load of an indented list. A
// request names a tag without white space, its kind is one of three, and its
// attribute and value come from the text; the tree's every node hangs below
// an earlier one, or the load refused a line.
#include "aids/codequick/code_quick.h"
#include "platform/text_codec.h"
#include "shell/common/indented_lines.h"
#include "shell/common/tag_tree.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = orv::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).text;
    const QString tagText = text.left(300);
    for (qsizetype caret = 0; caret <= tagText.size() + 1; ++caret) {
        const orv::TCodeQuickRequest r = orv::AnalyseTagText(tagText, 7, 7 + caret);
        if (r.Step != orv::TCodeQuickStep::Build)
            continue;
        for (QChar c : r.Tag)
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                __builtin_trap();
        if (r.Kind != QLatin1String("tag") && r.Kind != QLatin1String("attribute") && r.Kind != QLatin1String("value"))
            __builtin_trap();
        if (!tagText.contains(r.Tag) || !tagText.contains(r.Attribute) || !tagText.contains(r.Value))
            __builtin_trap();
    }

    const QStringList lines = text.split(u'\n');
    orv::TTagTree tree;
    try {
        tree.LoadFromStrings(lines);
    } catch (const orv::ETreeViewError &e) {
        if (e.Line < 1 || e.Line > lines.size())
            __builtin_trap();
    }
    for (int i = 0; i < tree.Count(); ++i) {
        const orv::TTagNode &node = tree.Node(i);
        if (node.Parent >= i)
            __builtin_trap();
        if (node.Parent >= 0 && !tree.Node(node.Parent).Children.contains(i))
            __builtin_trap();
        const qsizetype tilde = node.Text.indexOf(u'~');
        const QString name = tilde < 0 ? node.Text : node.Text.left(tilde);
        if (node.Parent >= 0 && tree.FindChildNode(node.Parent, name) > i)
            __builtin_trap();
    }
    return 0;
}
