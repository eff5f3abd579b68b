// The spell checker on hunspell.
#include "platform/file_replacement.h"
#include "platform/spell_checker.h"

#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/whole_file.h"

#include <hunspell/hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orv {

namespace {

// Judges words against a hunspell dictionary and several word lists, and stores the user's words
// and options on disk. SetConfigurationFile reads both and only notes a dictionary name; the first
// call that needs the speller goes through Loaded, which has Load build the Hunspell object.
// Encode turns words into the bytes that dictionary expects, so it gives a usable result only
// after Loaded has run. FUserWords is the master copy of the user's words, and Load feeds it into
// each new speller. Accepted words and change-all entries are announced by signals.
const QString SOptions = QStringLiteral("Options");
const QString SAutoCorrect = QStringLiteral("AutoCorrect");

} // namespace

TSpellChecker::TSpellChecker(QObject *parent) : QObject(parent) {}

// Defaulted here because the header only forward-declares Hunspell, and deleting it through the
// unique_ptr needs the complete type.
TSpellChecker::~TSpellChecker() = default;

// Stores the path without reloading. A picked dictionary that is not loaded yet will come from the
// new folder, so call this before SetConfigurationFile to have the choice made there.
void TSpellChecker::SetDictionaryFolder(const QString &folder) { FFolder = folder; }

QStringList TSpellChecker::AvailableDictionaries() const
{
    QStringList names;
    const QDir dir(FFolder);
    for (const QFileInfo &aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
        // An .aff file counts only with a readable .dic beside it. completeBaseName drops just the
        // last suffix, so "en.x.aff" pairs with "en.x.dic".
        if (QFileInfo(dir.filePath(aff.completeBaseName() + QStringLiteral(".dic"))).isReadable())
            names << aff.completeBaseName();
    }
    names.sort();
    return names;
}

QString TSpellChecker::UserWordsFile() const
{
    if (FConfigFile.isEmpty())
        return QString();
    return QFileInfo(FConfigFile).dir().filePath(QStringLiteral("default.udt"));
}

// Without an existing file the three switches keep their present values, while the auto-correction
// list is emptied.
void TSpellChecker::SetConfigurationFile(const QString &fileName)
{
    FConfigFile = fileName;
    QString chosen;
    FAutoCorrect.clear();
    if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
        const TIniFile ini(fileName);
        chosen = ini.ReadString(SOptions, QStringLiteral("Dictionary"), QString());
        ImmediateChangeAll = ini.ReadBool(SOptions, QStringLiteral("ImmediateChangeAll"), true);
        ConvertSpecialChars = ini.ReadBool(SOptions, QStringLiteral("ConvertSpecialChars"), true);
        DisableWordWrap = ini.ReadBool(SOptions, QStringLiteral("DisableWordWrap"), true);
        for (const auto &[word, replacement] : ini.ReadSectionPairs(SAutoCorrect)) {
            if (!word.trimmed().isEmpty() && !replacement.trimmed().isEmpty())
                FAutoCorrect.insert(word.trimmed(), replacement.trimmed());
        }
    }
    const QStringList available = AvailableDictionaries();
    // A name that is not one of ours (an older file's form) is no choice.
    if (!available.contains(chosen)) {
        // The locale's name has the form "de_DE", the same as the dictionary names. With no
        // dictionaries at all, value(0) yields an empty name and Loaded stays false.
        const QString locale = QLocale::system().name();
        if (available.contains(locale))
            chosen = locale;
        else if (available.contains(QStringLiteral("en_US")))
            chosen = QStringLiteral("en_US");
        else
            chosen = available.value(0);
    }
    // The old speller goes first, so LoadUserWords just fills the list here; its words reach
    // hunspell when Load runs.
    FHunspell.reset();
    FDictionary.clear();
    LoadUserWords();
    FPending = chosen;
    // Set before loading so that Dictionary() and SaveOptions already give the picked name.
    FDictionary = chosen;
}

bool TSpellChecker::Loaded() const
{
    if (!FPending.isEmpty()) {
        const QString name = FPending;
        // FPending is emptied before the attempt, so a dictionary that fails to load is not tried
        // again on each word.
        FPending.clear();
        const_cast<TSpellChecker *>(this)->Load(name);
    }
    return FHunspell != nullptr;
}

void TSpellChecker::SaveOptions()
{
    if (!FConfigFile.isEmpty()) {
        QDir().mkpath(QFileInfo(FConfigFile).absolutePath());
        TIniFile ini(FConfigFile);
        ini.WriteValues(SOptions, {{QStringLiteral("Dictionary"), FDictionary},
                                   {QStringLiteral("ImmediateChangeAll"), ImmediateChangeAll ? "1" : "0"},
                                   {QStringLiteral("ConvertSpecialChars"), ConvertSpecialChars ? "1" : "0"},
                                   {QStringLiteral("DisableWordWrap"), DisableWordWrap ? "1" : "0"}});
    }
    emit OptionsChanged();
}

bool TSpellChecker::SetDictionary(const QString &name)
{
    // An explicit choice drops the waiting one; otherwise the next Loaded call would load that
    // over it.
    FPending.clear();
    return Load(name);
}

// Drops the current speller before checking anything, so a failure leaves no dictionary and an
// empty name.
bool TSpellChecker::Load(const QString &name)
{
    const QDir dir(FFolder);
    const QString aff = dir.filePath(name + QStringLiteral(".aff"));
    const QString dic = dir.filePath(name + QStringLiteral(".dic"));
    FHunspell.reset();
    FDictionary.clear();
    // A slash is refused because the name must stay within the folder. The size test covers both a
    // missing and an empty .dic file.
    if (name.isEmpty() || name.contains(u'/') || !QFileInfo(aff).isReadable() || QFileInfo(dic).size() <= 0)
        return false;
    auto speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    const QString encoding = QString::fromStdString(speller->get_dict_encoding()).trimmed().toUpper();
    if (encoding == u"UTF-8" || encoding.isEmpty()) {
        FEncoding = 0;
    } else if (encoding == u"ISO8859-1" || encoding == u"ISO-8859-1") {
        FEncoding = 1;
    } else {
        // Other encodings are accepted only if Qt has a converter for them. On failure the local
        // speller is destroyed and FHunspell remains null.
        QStringEncoder probe(encoding.toLatin1().constData());
        if (!probe.isValid())
            return false;
        FEncoding = 2;
    }
    FEncodingName = encoding;
    FHunspell = std::move(speller);
    FDictionary = name;
    // AddToDictionary needs both FHunspell and the encoding, so the user's words follow once these
    // are set.
    for (const QString &word : std::as_const(FUserWords))
        AddToDictionary(word);
    return true;
}

// Returns false when the dictionary's encoding cannot hold the word; out is then left unchanged.
bool TSpellChecker::Encode(const QString &word, std::string &out) const
{
    if (FEncoding == 0) {
        out = word.toStdString();
        return true;
    }
    if (FEncoding == 1) {
        // toLatin1 replaces characters it cannot hold instead of failing, so they are looked for
        // first.
        for (QChar c : word)
            if (c.unicode() > 0xff)
                return false;
        const QByteArray bytes = word.toLatin1();
        out.assign(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    QStringEncoder encoder(FEncodingName.toLatin1().constData());
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError())
        return false;
    out.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool TSpellChecker::IsWordCorrect(const QString &word) const
{
    // Loaded stands last so that empty and ignored words do not trigger loading; it must still
    // precede Encode, which relies on the encoding Load sets.
    if (word.isEmpty() || FIgnored.contains(word) || !Loaded())
        return true;
    std::string encoded;
    if (!Encode(word, encoded))
        return true;
    return FHunspell->spell(encoded);
}

QStringList TSpellChecker::Suggestions(const QString &word, int maxCount) const
{
    QStringList list;
    std::string encoded;
    if (!Loaded() || !Encode(word, encoded))
        return list;
    for (const std::string &s : FHunspell->suggest(encoded)) {
        if (list.size() >= maxCount)
            break;
        const QByteArray bytes(s.data(), qsizetype(s.size()));
        if (FEncoding == 0)
            list << QString::fromUtf8(bytes);
        else if (FEncoding == 1)
            list << QString::fromLatin1(bytes);
        else
            list << QStringDecoder(FEncodingName.toLatin1().constData()).decode(bytes);
    }
    return list;
}

// The match is exact and case-sensitive; replacement is untouched when there is none.
bool TSpellChecker::AutoCorrection(const QString &word, QString &replacement) const
{
    const auto it = FAutoCorrect.constFind(word);
    if (it == FAutoCorrect.constEnd())
        return false;
    replacement = *it;
    return true;
}

void TSpellChecker::AddAutoCorrection(const QString &word, const QString &replacement)
{
    // The pair becomes one key and value in an ini file, where '=' ends the key and a line break
    // ends the entry.
    if (word.isEmpty() || replacement.isEmpty() || word.contains(u'=') || word.contains(u'\n')
        || replacement.contains(u'\n'))
        return;
    FAutoCorrect.insert(word, replacement);
    if (!FConfigFile.isEmpty()) {
        QDir().mkpath(QFileInfo(FConfigFile).absolutePath());
        TIniFile ini(FConfigFile);
        ini.WriteString(SAutoCorrect, word, replacement);
    }
}

// Trimming each line also removes the CR of CRLF files. Duplicates are dropped and the file's
// order is kept.
void TSpellChecker::LoadUserWords()
{
    FUserWords.clear();
    if (UserWordsFile().isEmpty())
        return;
    const TWholeFile file = ReadWholeFile(UserWordsFile(), kOwnFileReadLimit);
    if (!file.ok())
        return;
    // A damaged list loses only its bad lines: not UTF-8, blank, or with blanks inside.
    const QList<QByteArray> lines = file.Bytes.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // A new decoder for each line keeps one line's error from affecting the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString word = decoder.decode(line);
        if (decoder.hasError() || word.contains(u' ') || word.contains(u'\t') || word.contains(QChar(0))
            || FUserWords.contains(word))
            continue;
        FUserWords << word;
        AddToDictionary(word);
    }
}

// Writes the whole list anew, one word per line. Having no configuration file counts as success,
// since there is nowhere to save.
bool TSpellChecker::SaveUserWords() const
{
    const QString name = UserWordsFile();
    if (name.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(name).absolutePath());
    QByteArray bytes;
    for (const QString &word : FUserWords)
        bytes += word.toUtf8() + '\n';
    TReplaceFailure failure;
    const bool written = ReplaceFileBytes(name, bytes, failure);
    if (!written) {
        const QString message = TranslateFormat(QStringLiteral("Unable to write to %s"), {name});
        if (ReportError)
            ReportError(message);
        else
            ShowMessageDlg(message, mtError, mbOK);
    }
    return written;
}

void TSpellChecker::AddToDictionary(const QString &word)
{
    std::string encoded;
    if (FHunspell && Encode(word, encoded))
        FHunspell->add(encoded);
}

void TSpellChecker::AddWord(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty() || w.contains(u' ') || w.contains(u'\n'))
        return;
    if (!FUserWords.contains(w)) {
        FUserWords << w;
        AddToDictionary(w);
        SaveUserWords();
    }
    // Sent for a word already in the list too, so that listeners can clear its marks.
    emit WordAccepted(w);
}

// Takes the word out of the running speller as well as the list, so it is doubted again without a
// reload. The file is rewritten only if the word was listed.
void TSpellChecker::RemoveWord(const QString &word)
{
    if (!FUserWords.removeAll(word))
        return;
    std::string encoded;
    if (FHunspell && Encode(word, encoded))
        FHunspell->remove(encoded);
    SaveUserWords();
}

void TSpellChecker::IgnoreWord(const QString &word)
{
    if (word.isEmpty())
        return;
    FIgnored.insert(word);
    emit WordAccepted(word);
}

void TSpellChecker::UnignoreWord(const QString &word) { FIgnored.remove(word); }

void TSpellChecker::StartSession()
{
    WordsChecked = 0;
    FChangeAll.clear();
}

// The change-all list lasts until the next session starts, so that a batch of
// documents checked in one session goes on with it.
void TSpellChecker::EndSession() {}

// The entry is stored before the signal goes out. Directly connected listeners may edit their text
// before this returns, and RunSpellCheck compares the text before and after for that reason.
void TSpellChecker::ChangeAll(const QString &oldWord, const QString &newWord)
{
    FChangeAll.insert(oldWord, newWord);
    emit ChangedAll(oldWord, newWord);
}

void TSpellChecker::UndoChangeAll(const QString &oldWord, const QString &newWord)
{
    FChangeAll.remove(oldWord);
    emit ChangeAllUndone(oldWord, newWord);
}

bool TSpellChecker::ChangeAllReplacement(const QString &word, QString &replacement) const
{
    const auto it = FChangeAll.constFind(word);
    if (it == FChangeAll.constEnd())
        return false;
    replacement = *it;
    return true;
}

} // namespace orv
