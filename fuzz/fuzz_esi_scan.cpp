// Any bytes as a document with ESI elements, compiled and cleared, every loop
// question answered Yes: the engine's own bounds end the scan, and the text
// before the first element stays alone. The same bytes go through expansion, a condition and the tag split.
#include "aids/esi/esi_engine.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzHost : public orv::TEsiHost {
public:
    int Prompts = 0;
    void AddMarker(const QString &) override {}
    void MarkESILine(int, const QString &) override {}
    void ShowStatusMessage(const QString &) override {}
    // Yes always, as a user who never stops the compile.
    bool Confirm(const QString &) override
    {
        ++Prompts;
        return true;
    }
    void Inform(const QString &) override {}
    bool DebugMode() const override { return true; }
    bool NewLineMode() const override { return true; }
    orv::TEsiElementResult RunElement(orv::TEsiEngine &engine, const QString &name, orv::TEsiAttributes &attributes,
                                      bool, const QString &, const QString &document) override
    {
        QString value;
        if (name == u"esiset") {
            // As the program's element: each "#name#=value" attribute sets name.
            for (orv::TEsiAttribute &attribute : attributes)
                if (attribute.Name.size() > 1 && attribute.Name.startsWith(u'#') && attribute.Name.endsWith(u'#')) {
                    engine.SetESIVariableFromPair(attribute.Name.mid(1, attribute.Name.size() - 2) + u'=' +
                                                      attribute.Value,
                                                  document);
                    attribute.Used = true;
                }
            return {QString(), true};
        }
        orv::TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("text"), &value);
        return {engine.ExpandESIText(0, value, document), true};
    }
    void CompileESIFile(const QString &, bool) override {}
    bool ConfirmESIWrite(QString &, bool, const QString &) override { return false; }
    bool ConfirmESIExecution(const QString &, const QString &) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString document = QStringLiteral("fuzz.htm");
    for (const bool clear : {false, true}) {
        orv::TEsiSession session;
        TFuzzHost host;
        orv::TEsiEngine engine(session, host);
        orv::TEsiStringBuffer buffer(text);
        engine.ScanESITags(buffer, document, QString(), clear);
        const qsizetype first = text.indexOf(QLatin1String("<esi"), 0, Qt::CaseInsensitive);
        const qsizetype kept = first < 0 ? text.size() : first;
        if (buffer.Text().left(kept) != text.left(kept))
            std::abort();
        if (clear && buffer.Length() > text.size())
            std::abort();
    }
    orv::TEsiSession session;
    TFuzzHost host;
    orv::TEsiEngine engine(session, host);
    engine.SetESIVariable(QStringLiteral("v"), text, true, document);
    engine.ExpandESIText(0, text, document);
    engine.EvaluateESICondition(text, document);
    orv::TEsiAttributes attributes;
    engine.SplitESIAttributes(QStringLiteral("esiget ") + text, attributes, document);
    return 0;
}
