// Any bytes as a document with ESI elements, compiled and cleared: the scan ends,
// asks a bounded number of times, and leaves the text before the first element
// alone. The same bytes go through expansion, a condition and the tag split.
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
    // A few Yes, then No, so every loop guard ends.
    bool Confirm(const QString &) override { return ++Prompts <= 3; }
    void Inform(const QString &) override {}
    bool DebugMode() const override { return true; }
    bool NewLineMode() const override { return true; }
    orv::TEsiElementResult RunElement(orv::TEsiEngine &engine, const QString &name, orv::TEsiAttributes &attributes,
                                      bool, const QString &, const QString &document) override
    {
        QString value, var;
        if (name == u"esiset") {
            orv::TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("name"), &var);
            orv::TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("value"), &value);
            engine.SetESIVariable(var, value, true, document);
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
        if (host.Prompts > 1000)
            std::abort();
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
