// The spell checker: hunspell dictionaries from the system's folder, our own
// auto-correction list, the user's words (a UTF-8 word list beside the options
// file) and a session's ignore and change-all lists. Controls that mark words
// live listen to its four notifications.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Hunspell;

namespace orv {

class TSpellChecker : public QObject {
    Q_OBJECT
public:
    explicit TSpellChecker(QObject *parent = nullptr);
    ~TSpellChecker() override;

    // The folder searched for .aff/.dic pairs (default /usr/share/hunspell).
    void SetDictionaryFolder(const QString &folder);
    QString DictionaryFolder() const { return FFolder; }
    // Names ("en_US") of the complete pairs in the folder, sorted.
    QStringList AvailableDictionaries() const;

    // Reads the options and the user's words and picks the chosen dictionary,
    // else the locale's, else en_US, else the first one found. It is loaded when
    // first needed.
    void SetConfigurationFile(const QString &fileName);
    QString ConfigurationFile() const { return FConfigFile; }
    QString UserWordsFile() const;
    // Writes the options (atomically) and tells the listeners.
    void SaveOptions();

    QString Dictionary() const { return FDictionary; }
    // Loads a dictionary by name; false (and nothing loaded) when it fails.
    bool SetDictionary(const QString &name);
    bool Loaded() const;

    // Active while a check runs; AlwaysActive keeps it so between checks.
    bool Active() const { return FActive || AlwaysActive; }
    void SetActive(bool on) { FActive = on; }
    bool AlwaysActive = false;

    // Options.
    bool ImmediateChangeAll = true;
    bool ConvertSpecialChars = true;
    bool DisableWordWrap = true;

    // True for a correct word, and for any word without a loaded dictionary or
    // one the dictionary's encoding cannot hold.
    bool IsWordCorrect(const QString &word) const;
    QStringList Suggestions(const QString &word, int maxCount = 10) const;
    // Our own list of automatic corrections, kept with the options.
    bool AutoCorrection(const QString &word, QString &replacement) const;
    void AddAutoCorrection(const QString &word, const QString &replacement);

    // The user's words, saved at once; listeners hear of an added word. A list that
    // cannot be written keeps the word for this run and says so through ReportError.
    void AddWord(const QString &word);
    // Shows a message about the user's words; a message box unless set.
    std::function<void(const QString &message)> ReportError;
    void RemoveWord(const QString &word);
    const QStringList &UserWords() const { return FUserWords; }
    // Ignored for the rest of the program's run.
    void IgnoreWord(const QString &word);
    void UnignoreWord(const QString &word);

    // A checking session: its words count and its change-all list.
    void StartSession();
    void EndSession();
    int WordsChecked = 0;
    void ChangeAll(const QString &oldWord, const QString &newWord);
    void UndoChangeAll(const QString &oldWord, const QString &newWord);
    bool ChangeAllReplacement(const QString &word, QString &replacement) const;

signals:
    void OptionsChanged();
    void WordAccepted(const QString &word);
    void ChangedAll(const QString &oldWord, const QString &newWord);
    void ChangeAllUndone(const QString &oldWord, const QString &newWord);

private:
    bool Encode(const QString &word, std::string &out) const;
    bool Load(const QString &name);
    void LoadUserWords();
    // False when the list could not be written; the message has been given.
    bool SaveUserWords() const;
    void AddToDictionary(const QString &word);

    QString FFolder = QStringLiteral("/usr/share/hunspell");
    QString FConfigFile;
    QString FDictionary;
    mutable std::unique_ptr<Hunspell> FHunspell;
    // The dictionary picked but not loaded yet.
    mutable QString FPending;
    // The dictionary's encoding: 0 UTF-8, 1 Latin-1, 2 any other (Qt's codec).
    int FEncoding = 0;
    QString FEncodingName;
    bool FActive = false;
    QStringList FUserWords;
    QSet<QString> FIgnored;
    QHash<QString, QString> FAutoCorrect;
    QHash<QString, QString> FChangeAll;
};

} // namespace orv
