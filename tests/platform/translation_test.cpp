/*
 * Checks how a dictionary text is parsed and how Translate and TranslateFormat use it. The fixture
 * loads one sample and makes it active; each test then picks a language, and both functions read
 * from that dictionary. Whatever has no usable translation comes back in English.
 */
#include "platform/translation.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Mixes good entries with broken ones. Section 2 is opened again at the end, which must add to the
// language and keep its name, and section 3 has CR LF line ends.
const char *const kDictionary =
    "; Orvane HTML dictionary\n"
    "stray=before any section\n"
    "[2 Deutsch]\n"
    "Open file(s) in Orvane HTML=Datei(en) in Orvane HTML \xC3\xB6" "ffnen\n"
    "\\snot found.=\\snicht gefunden.\n"
    "a\\=b = a gleich b\n"
    "Two\\nlines=Zwei\\nZeilen\n"
    "File \"%s\" has changed.=Datei \"%s\" wurde ge\xC3\xA4ndert.\n"
    "%s of %s=%1:s von %0:s\n"
    "Broken %d=Kaputt %s\n"
    "Duplicate=erste\n"
    "duplicate=klein\n"
    "Duplicate=zweite\n"
    "no separator here\n"
    "=no english\n"
    "Bad\\qescape=x\n"
    "[zz]\n"
    "ignored=because the section is broken\n"
    "[3]\r\n"
    "Open file(s) in Orvane HTML=Ouvrir\r\n"
    "[2]\n"
    "Later=sp\xC3\xA4ter\n";

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dict.LoadFromText(QString::fromUtf8(kDictionary));
        SetActiveDictionary(&dict);
    }
    // The dictionary is a member of the fixture, so it must stop being the active one before the
    // fixture goes.
    void TearDown() override { SetActiveDictionary(nullptr); }
    TTranslationDictionary dict;
};

} // namespace

TEST_F(TranslationTest, LooksUpTheCurrentLanguage)
{
    struct Case {
        int language;
        const char *english, *expected;
    };
    // Language 1 is English itself and 4 has no section, so both return the key. Keys are
    // case-sensitive, and the first of two equal keys wins: "Duplicate" gives "erste", not
    // "zweite".
    const Case cases[] = {
        {1, "Open file(s) in Orvane HTML", "Open file(s) in Orvane HTML"},
        {2, "Open file(s) in Orvane HTML", "Datei(en) in Orvane HTML öffnen"},
        {3, "Open file(s) in Orvane HTML", "Ouvrir"},
        {4, "Open file(s) in Orvane HTML", "Open file(s) in Orvane HTML"},
        {2, " not found.", " nicht gefunden."},
        {2, "a=b", "a gleich b"},
        {2, "Two\nlines", "Zwei\nZeilen"},
        {2, "Duplicate", "erste"},
        {2, "duplicate", "klein"},
        {2, "Later", "später"},
        {2, "Not in the dictionary", "Not in the dictionary"},
        {2, "stray", "stray"},
        {2, "ignored", "ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        dict.SetLanguage(c.language);
        EXPECT_EQ(Translate(QString::fromUtf8(c.english)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(dict.Languages(), QList<int>({2, 3}));
    EXPECT_EQ(dict.LanguageName(2), "Deutsch");
    EXPECT_EQ(dict.SkippedLines(), QList<int>({2, 14, 15, 16, 17, 18}));
}

TEST_F(TranslationTest, FillsPlaceholdersAfterTranslating)
{
    dict.SetLanguage(2);
    EXPECT_EQ(TranslateFormat("File \"%s\" has changed.", {"a.htm"}), QString::fromUtf8("Datei \"a.htm\" wurde geändert."));
    // The German pattern is "%1:s von %0:s", with indexes from 0, so the arguments 3 and 7 change
    // places.
    EXPECT_EQ(TranslateFormat("%s of %s", {"3", "7"}), "7 von 3");
    // A translation whose placeholders do not fit the arguments falls back to the English pattern.
    EXPECT_EQ(TranslateFormat("Broken %d", {5}), "Broken 5");
    dict.SetLanguage(1);
    EXPECT_EQ(TranslateFormat("%s of %s", {"3", "7"}), "3 of 7");
    SetActiveDictionary(nullptr);
    EXPECT_EQ(Translate("Duplicate"), "Duplicate");
}
