// Any bytes decode to a text that encodes back to the same bytes, in the
// encoding and with the BOM the decoder found; and the piece encoder, fed the
// text in pieces cut where the input says (a surrogate pair split too), gives
// exactly what the whole-text encoder gives, for every encoding and CR form.
#include "platform/text_codec.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

QByteArray pieceEncode(const QString &text, orv::TextEncoding encoding, bool bom, orv::CrForm cr,
                       const std::vector<qsizetype> &cuts, QList<qsizetype> &unencodable)
{
    orv::PieceEncoder encoder(encoding, bom, cr);
    QByteArray out;
    qsizetype from = 0;
    auto add = [&](qsizetype to) {
        const qsizetype n = to - from;
        const qsizetype at = out.size();
        out.resize(at + orv::PieceEncoder::MaxBytes(n));
        char *end = encoder.Add(QStringView(text).mid(from, n), out.data() + at);
        out.resize(end - out.constData());
        from = to;
    };
    for (qsizetype cut : cuts)
        if (cut > from && cut <= text.size())
            add(cut);
    add(text.size());
    const qsizetype at = out.size();
    out.resize(at + orv::PieceEncoder::MaxBytes(0));
    out.resize(encoder.Finish(out.data() + at) - out.constData());
    unencodable = encoder.Unencodable();
    return out;
}

QString withCrForm(const QString &text, orv::CrForm cr)
{
    if (cr == orv::CrForm::Keep)
        return text;
    QString s = text;
    s.replace(QLatin1Char('\r'), cr == orv::CrForm::Lf ? QStringLiteral("\n") : QStringLiteral("\r\n"));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const orv::DecodedText decoded = orv::DecodeText(bytes);
    const orv::EncodedText again = orv::EncodeText(decoded.text, decoded.encoding, decoded.bom);
    if (!again.ok() || again.bytes != bytes)
        __builtin_trap();

    // Cut points from the first bytes, so the fuzzer can steer them.
    std::vector<qsizetype> cuts;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        cuts.push_back(qsizetype(data[i]) * (i + 1) % (decoded.text.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    for (orv::TextEncoding encoding : {orv::TextEncoding::Utf8, orv::TextEncoding::Utf16LE,
                                       orv::TextEncoding::Utf16BE, orv::TextEncoding::Windows1252}) {
        for (bool bom : {false, true}) {
            for (orv::CrForm cr : {orv::CrForm::Keep, orv::CrForm::Lf, orv::CrForm::CrLf}) {
                const orv::EncodedText whole = orv::EncodeText(withCrForm(decoded.text, cr), encoding, bom);
                QList<qsizetype> unencodable;
                const QByteArray pieces = pieceEncode(decoded.text, encoding, bom, cr, cuts, unencodable);
                if (unencodable != whole.unencodable)
                    __builtin_trap();
                if (whole.ok() && pieces != whole.bytes)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
