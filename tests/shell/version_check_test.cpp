// The version check's pure parts: dotted versions, the service's page and the judgement of an answer.
#include "shell/common/version_check.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(VersionCheck, DottedVersionsCompareByPartWithMissingPartsZero)
{
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"1.2.10", "1.2.9", 1}, {"1.2", "1.2.0", 0},   {"1.2.0.0", "1.2", 0}, {"0.8.0.0", "0.8.1", -1},
        {"2", "1.99.99", 1},    {"0.10", "0.9", 1},    {"1.0.0.1", "1", 1},
    };
    for (const auto &c : cases) {
        const auto a = ParseDottedVersion(QString::fromLatin1(c.a));
        const auto b = ParseDottedVersion(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const int result = CompareVersions(*a, *b);
        // Reduces the result to -1, 0 or 1, so only the sign of CompareVersions counts and not its
        // size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " against " << c.b;
    }
    // In order: empty, a letter as a part, an empty part, a sign, trailing text and a hexadecimal
    // prefix.
    for (const char *bad : {"", "1.x", "1..2", "-1.0", "1.2 beta", "0x10"})
        EXPECT_FALSE(ParseDottedVersion(QString::fromLatin1(bad))) << bad;
    // Missing parts are filled with zeros up to four.
    EXPECT_EQ(FourPartVersion(QStringLiteral("0.8")), "0.8.0.0");
    EXPECT_EQ(FourPartVersion(QStringLiteral("1.2.3.4")), "1.2.3.4");
}

TEST(VersionCheck, TheFactsStandOnMetaLinesOfTheInfoTags)
{
    // The attributes may come in either order and any case; keys come out in lower case and values
    // trimmed. Tags without the kmr prefix are left out, and a tag split over two lines gives no
    // value.
    const QByteArray page = "<html><head>\r\n"
                            "<META HTTP-EQUIV=\"kmr-version\" CONTENT=\" 1.2.3 \">\r\n"
                            "<meta content=\"https://example.org/r\" http-equiv=\"KMR-README\">\n"
                            "<META HTTP-EQUIV=\"refresh\" CONTENT=\"0\">\n"
                            "<META HTTP-EQUIV=\"kmr-version\" CONTENT=\"9.9\">\n"
                            "<META HTTP-EQUIV=\"kmr-date\"\n CONTENT=\"split over two lines\">\n"
                            "</head></html>";
    const QHash<QString, QString> facts = ReadVersionFacts(page);
    EXPECT_EQ(facts.value("kmr-version"), "1.2.3"); // the first one counts
    EXPECT_EQ(facts.value("kmr-readme"), "https://example.org/r");
    EXPECT_FALSE(facts.contains("refresh"));
    // QHash::value returns an empty string for an absent key, so this holds whether the key is
    // missing or empty.
    EXPECT_EQ(facts.value("kmr-date"), "");
}

TEST(VersionCheck, AnAnswerIsJudgedAgainstOurVersion)
{
    // Builds a finished answer with the given status and facts, and judges it against our version
    // 0.8.0.0.
    auto answer = [](long status, const QByteArray &version, const QByteArray &download = "") {
        THttpResult r;
        r.Done = true;
        r.Status = status;
        r.Body = "<META HTTP-EQUIV=\"kmr-version\" CONTENT=\"" + version + "\">\n"
                 + "<META HTTP-EQUIV=\"kmr-download\" CONTENT=\"" + download + "\">\n";
        return JudgeVersionAnswer(r, QStringLiteral("0.8.0.0"));
    };
    EXPECT_EQ(answer(200, "0.8.0.1").Outcome, TVersionAnswer::Newer);
    EXPECT_EQ(answer(200, "0.8").Outcome, TVersionAnswer::NotNewer);
    EXPECT_EQ(answer(200, "0.7.99").Outcome, TVersionAnswer::NotNewer);
    EXPECT_EQ(answer(200, "one").Outcome, TVersionAnswer::NotValid);
    // The status outweighs the body: 0.9 would be newer, but not from a 500 answer.
    EXPECT_EQ(answer(500, "0.9").Outcome, TVersionAnswer::NotValid);
    // An address with another scheme, or with none, is dropped and leaves Download empty.
    for (const char *address : {"ftp://example.org/x", "file:///bin/sh", "javascript:x()", "example.org/x"})
        EXPECT_EQ(answer(200, "0.9", address).Download, "") << address;
    EXPECT_EQ(answer(200, "0.9", "https://example.org/x").Download, "https://example.org/x");
    // A version of thousands of digits is judged on the whole and shown cut.
    for (const QByteArray &huge : {QByteArray(5000, '9'), "1." + QByteArray(5000, '0')}) {
        const TVersionAnswer a = answer(200, huge);
        // One character beyond the limit is allowed here; Reason may run up to 60 beyond it.
        EXPECT_LE(a.Version.size(), kShownVersionLength + 1);
        EXPECT_LE(a.Reason.size(), kShownVersionLength + 60);
    }

    // Without an answer the transport's error text becomes the Reason unchanged.
    THttpResult none;
    none.Error = QStringLiteral("Couldn't connect to server");
    const TVersionAnswer unreachable = JudgeVersionAnswer(none, QStringLiteral("0.8.0.0"));
    EXPECT_EQ(unreachable.Outcome, TVersionAnswer::NoConnection);
    EXPECT_EQ(unreachable.Reason, "Couldn't connect to server");
}

} // namespace
} // namespace orv
