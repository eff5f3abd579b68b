// A copy of an installed family given out by a second foundry, for as long as the
// object lives: the font database then names that family once per foundry,
// "DejaVu Serif [PfEd]" and "DejaVu Serif [Orvt]", as on systems where two font
// packages give the same family.
#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace orv::testing {

class SecondFoundryFont {
public:
    static constexpr const char *Family = "DejaVu Serif";
    static constexpr const char *Foundry = "Orvt";

    SecondFoundryFont()
    {
        QDirIterator files(QStringLiteral("/usr/share/fonts"), {QStringLiteral("DejaVuSerif.ttf")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (!files.hasNext())
            return;
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray font = file.readAll();
        // The foundry is the vendor tag of the OS/2 table (58 bytes into it); the
        // table's checksum is not checked by the font readers.
        const auto *bytes = reinterpret_cast<const uchar *>(font.constData());
        if (font.size() < 12)
            return;
        const int tables = qFromBigEndian<quint16>(bytes + 4);
        for (int i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
            const uchar *record = bytes + 12 + 16 * i;
            const quint32 offset = qFromBigEndian<quint32>(record + 8);
            if (std::memcmp(record, "OS/2", 4) == 0 && offset + 62 <= quint32(font.size())) {
                std::memcpy(font.data() + offset + 58, Foundry, 4);
                FId = QFontDatabase::addApplicationFontFromData(font);
                return;
            }
        }
    }
    ~SecondFoundryFont()
    {
        if (FId >= 0)
            QFontDatabase::removeApplicationFont(FId);
    }
    SecondFoundryFont(const SecondFoundryFont &) = delete;
    SecondFoundryFont &operator=(const SecondFoundryFont &) = delete;

    // True when the database now names the family with its foundries.
    bool Named() const
    {
        return FId >= 0 &&
               QFontDatabase::families().contains(QLatin1String(Family) + QStringLiteral(" [") +
                                                  QLatin1String(Foundry) + u']');
    }

private:
    int FId = -1;
};

} // namespace orv::testing
