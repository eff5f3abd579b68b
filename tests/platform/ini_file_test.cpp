/*
 * Checks TIniFile and TIniSection on files in a temporary folder: how names and values are looked
 * up, how damaged text reads, which bytes a write leaves behind, and which files and names are
 * refused. A test usually writes raw bytes with put, acts through a TIniFile on that path, and
 * then compares either the values read back or the file's bytes from get. A file's age matters to
 * the reader, which keeps a copy only of one changed some time ago, so several tests set an old
 * modification time after writing and before the first read. Error tests catch EIniFileError,
 * compare its text, and check that the file is as it was.
 */
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace orv;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Only joins the name to the temporary folder; nothing is created, so a test may pass the
    // result to a reader while no such file exists.
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }

    // Replaces the contents in place, so an existing file keeps its mode and hard links.
    // ASSERT_TRUE needs a void function and leaves only put itself: the calling test goes on,
    // marked as failed. The bytes reach the disk when f closes at the end of the scope, before the
    // caller reads.
    void put(const QByteArray &bytes, const QString &name = QStringLiteral("test.ini"))
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A file that cannot be opened gives "<missing>", which an empty file does not, so a
    // comparison tells the two apart. WriteTable uses the same word for a case that starts without
    // a file.
    QByteArray get(const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Every section and key as the reader sees them, to compare a file before and after a write.
    QStringList snapshot(const TIniFile &ini) const
    {
        QStringList all;
        // An entry looks like "a|k=1". Only the section name is lower-cased, so a caller can build
        // the entry it expects from whatever spelling it wrote with; keys and values keep the
        // file's spelling and order.
        for (const QString &s : ini.ReadSections())
            for (const QString &kv : ini.ReadSectionValues(s))
                all.append(s.toLower() + QLatin1Char('|') + kv);
        return all;
    }

    // Its destructor removes the folder with its contents. The framework builds a new fixture for
    // each test, so no file passes from one test to the next.
    QTemporaryDir dir;
};

// "[unterminated header" opens no section, so AfterBroken still belongs to General. The later
// "[general]" continues the first one: it adds OnlyInRepeat, while its Lastdir loses to the
// earlier value. The orphan line stands before the first header and belongs to no section.
const QByteArray kSample =
    "; settings\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "Lastdir=/home/user/site\r\n"
    "  Indented  =  padded value  \r\n"
    "Quoted=\"  kept blanks  \"\r\n"
    "Single='single'\r\n"
    "HalfQuoted=\"open only\r\n"
    "Mixed=\"a'\r\n"
    "Equals=a=b=c\r\n"
    "Semicolon=x ; not a comment\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "this line is broken\r\n"
    "=no name\r\n"
    "[unterminated header\r\n"
    "AfterBroken=still read\r\n"
    "\r\n"
    "[ Spaced ]\r\n"
    "k=spaced section\r\n"
    "[general]\r\n"
    "OnlyInRepeat=from the repeated section\r\n"
    "Lastdir=shadowed\r\n"
    "[Other]\r\n"
    "Lastdir=other section\r\n";

} // namespace

TEST_F(IniFileTest, ReadTable)
{
    put(kSample);
    const TIniFile ini(path());
    struct Case {
        const char *section, *key, *expected;
    };
    // Quotes go only when the same kind stands at both ends: "  kept blanks  " loses its quotes
    // but not its blanks, while the values of HalfQuoted and Mixed come back with theirs. Only the
    // first "=" splits a line, so Equals reads "a=b=c", and a ";" inside a value is plain text.
    const Case cases[] = {
        {"General", "Lastdir", "/home/user/site"},
        {"GENERAL", "LASTDIR", "/home/user/site"},
        {"general", "indented", "padded value"},
        {"General", "Quoted", "  kept blanks  "},
        {"General", "Single", "single"},
        {"General", "HalfQuoted", "\"open only"},
        {"General", "Mixed", "\"a'"},
        {"General", "Equals", "a=b=c"},
        {"General", "Semicolon", "x ; not a comment"},
        {"General", "Empty", ""},
        {"General", "Dup", "first"},
        {"General", "AfterBroken", "still read"},
        {"General", "OnlyInRepeat", "from the repeated section"},
        {"General", "this line is broken", "<def>"},
        {"General", "orphan", "<def>"},
        {"Spaced", "k", "spaced section"},
        {"Other", "Lastdir", "other section"},
        {"Missing", "Lastdir", "<def>"},
        {"General", "Missing", "<def>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The default "<def>" occurs nowhere in the sample, so getting it back means the key was
        // not found. The key Empty exists and gives an empty string instead.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected));
    }
    EXPECT_TRUE(ini.ValueExists("general", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("General", "this line is broken"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"General", "Spaced", "Other"}));
    // Keys of both General sections come as one list in file order, spelled as first written.
    // "dup" and the second Lastdir are repeats but for case and are left out, as are lines with no
    // "=" or no name before it.
    EXPECT_EQ(ini.ReadSection("General"),
              QStringList({"Lastdir", "Indented", "Quoted", "Single", "HalfQuoted", "Mixed", "Equals",
                           "Semicolon", "Empty", "Dup", "AfterBroken", "OnlyInRepeat"}));
}

// A file last changed a while ago is read from a kept copy, through an index of
// where its sections start; every read there answers as a scan of the same
// bytes in a new file does (a new file's copy is never kept), on the first read
// and on a later one.
TEST_F(IniFileTest, AKeptCopyReadsAsTheFileDoes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString section, key, expected;
    };
    // Puts the byte order mark first and then both bytes of each UTF-16 unit: "ü" (U+00FC) becomes
    // FC 00 in little endian and 00 FC in big endian. Each sum starts from an empty QByteArray
    // because adding two char values directly would give an int.
    const auto utf16 = [](const QString &text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes += bigEndian ? QByteArray() + hi + lo : QByteArray() + lo + hi;
        }
        return bytes;
    };
    // "[Ü]" and "[ü]" are one section to the reader, so asking for "Ü" and "K2" must go on to the
    // second of them and find "second".
    const QString umlauts = QString::fromUtf8("[A]\r\nk=1\r\n[Ü]\r\nk=ü\r\n[ü]\r\nk2=second\r\n");
    // Three spellings of one section with another in between. Key "a" must stop at the first,
    // giving 1 and not "shadow", while "c" and "d" are found only if the search goes on to the
    // second and third.
    const QByteArray cases3 = "[Sec]\na=1\n[other]\nb=2\n[SEC]\na=shadow\nc=3\n[sec]\nd=4\n";
    // "[B]" occurs twice where it is no header, in the value of k and after "note", so v=1 still
    // belongs to A. The lines " \t[C] trailing" and "[D]=x" do open sections, because only blanks
    // stand before their bracket.
    const QByteArray inValues = "[A]\nk=[B]\nv=1\nnote [B]\n[B]\nw=2\n \t[C] trailing\nz=5\n[D]=x\nq=6\n";
    // Literals such as "\xDC" "ber" are split because a hex escape takes as many hex digits as
    // follow, and "b" and "e" are hex digits too. Joined, the escape would swallow the start of
    // the name.
    const Case cases[] = {
        {"first of equal sections", cases3, "sEc", "a", "1"},
        {"key in the second of equal sections", cases3, "SEC", "c", "3"},
        {"key in the third of equal sections", cases3, "sec", "d", "4"},
        {"key of another section", cases3, "other", "a", "<def>"},
        {"section between equal ones", cases3, "OTHER", "b", "2"},
        {"header in a value is none", inValues, "A", "v", "1"},
        {"header after text is none", inValues, "B", "v", "<def>"},
        {"key after a real header", inValues, "B", "w", "2"},
        {"indented header with trailing text", inValues, "c", "z", "5"},
        {"header line with an equals sign", inValues, "D", "q", "6"},
        {"unterminated header", "[A]\n[unterminated\nk=v\n", "A", "k", "v"},
        {"CR only", "[A]\rk=1\r[B]\rk=2\r", "B", "k", "2"},
        {"CR LF", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "2"},
        {"mixed line ends", "[A]\r\n[B]\rk=2\n[C]\n\rk=3", "C", "k", "3"},
        {"header at the very end", "[A]\nk=1\n[B]", "B", "k", "<def>"},
        {"header at the start after blanks", "  \t[A]\nk=v", "a", "k", "v"},
        {"utf16 little endian", utf16(umlauts, false), QString::fromUtf8("ü"), "k", QString::fromUtf8("ü")},
        {"utf16 big endian", utf16(umlauts, true), QString::fromUtf8("Ü"), "K2", "second"},
        {"utf16 ascii section", utf16(umlauts, true), "a", "k", "1"},
        {"utf8 bom", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        {"windows-1252 name", "[x]\n[\xDC" "ber]\nk=v\n", QString::fromUtf8("über"), "k", "v"},
        {"utf8 names fold case", "[\xC3\x9C" "ber]\nk=v\n", QString::fromUtf8("ÜBER"), "K", "v"},
        {"ascii name never matches non-ascii", "[\xC3\x9C" "ber]\nk=v\n", "Uber", "k", "<def>"},
        {"kelvin sign is no k", "[\xE2\x84\xAA]\nk=v\n[K]\nk=w\n", "k", "k", "w"},
        {"kelvin sign names itself", "[\xE2\x84\xAA]\nk=v\n[K]\nk=w\n", QString::fromUtf8("\xE2\x84\xAA"), "k", "v"},
        {"blanks around names", "[ Spaced\t]\nk=v\n", " Spaced ", "k", "v"},
        {"no section at all", "k=v\n", "", "k", "<def>"},
        {"key after a longer one of the same start", "[A]\nCustColsX=1\n  custcols\t=2\n", "a", "CustCols", "2"},
        {"key after long lines", "[A]\nx=0123456789012345678901234567890123456789\rk=v\r\n", "A", "k", "v"},
        {"key after a long CR LF line", "[A]\r\nx=0123456789abcdef0123456789abcdef\r\nk=v", "A", "k", "v"},
        {"key in the last line without end", "[A]\nx=1\nk=last", "A", "k", "last"},
        {"no key in the last line without end", "[A]\nx=1\nkk=last", "A", "k", "<def>"},
        {"comment and header look-alikes", "[A]\n;k=1\n[k=2\nk=3\n", "A", "k", "3"},
        {"empty file", "", "A", "k", "<def>"},
    };
    // Numbers the cases, which gives each its own pair of file names and its own time stamp.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fresh = QStringLiteral("fresh%1.ini").arg(n);
        const QString kept = QStringLiteral("kept%1.ini").arg(n);
        put(c.bytes, fresh);
        put(c.bytes, kept);
        // Access and modification time, in seconds and nanoseconds, far enough back for a copy to
        // be kept. It has to be set after put, since writing the bytes moves the modification time
        // to the present.
        struct timespec old[2] = {{1000000000 + n, 0}, {1000000000 + n, 0}};
        ++n;
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(kept)).constData(), old, 0), 0);
        for (const QString &name : {fresh, kept}) {
            SCOPED_TRACE(name.toStdString());
            const TIniFile ini(path(name));
            // The first round may have to load the file and the second may be answered from what
            // the first left behind, so both must give the same value.
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected);
                EXPECT_EQ(ini.ValueExists(c.section, c.key), c.expected != "<def>");
                EXPECT_EQ(TIniSection(ini, c.section).ReadString(c.key, "<def>"), c.expected);
            }
        }
        const TIniFile a(path(fresh)), b(path(kept));
        EXPECT_EQ(a.ReadSections(), b.ReadSections());
        // The case's own section name is added to the listed ones, so that both files are also
        // compared on names which no section has, such as "Uber" or the empty one.
        for (const QString &section : b.ReadSections() + QStringList{c.section}) {
            EXPECT_EQ(a.SectionExists(section), b.SectionExists(section));
            EXPECT_EQ(a.ReadSectionPairs(section), b.ReadSectionPairs(section));
        }
    }
    put(cases3, "listed.ini");
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("listed.ini")).constData(), old, 0), 0);
    const TIniFile listed(path("listed.ini"));
    // The three spellings of "sec" are listed once, as first written, and their keys are merged:
    // the second "a" is dropped while "c" and "d" join. "othe" is only the start of a section name
    // and must not match.
    EXPECT_EQ(listed.ReadSections(), QStringList({"Sec", "other"}));
    EXPECT_EQ(listed.ReadSection("SEC"), QStringList({"a", "c", "d"}));
    EXPECT_TRUE(listed.SectionExists("OTHER"));
    EXPECT_FALSE(listed.SectionExists("othe"));
}

// A kept copy and its index are dropped when the file changes: rewritten in
// place to the same size with its sections in another order, or by a write.
TEST_F(IniFileTest, AKeptCopyGoesWhenTheFileChanges)
{
    // Sets both times of test.ini and reports success, so that a caller can stop the test if it
    // fails. Each call passes a later time than the one before, which keeps the stamps of
    // successive contents apart.
    const auto makeOld = [this](time_t when) {
        struct timespec old[2] = {{when, 0}, {when, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), old, 0) == 0;
    };
    put("[A]\nk=1\n[B]\nk=2\n");
    ASSERT_TRUE(makeOld(1000000000));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("B", "k", QString()), "2");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
    {
        // ReadWrite does not truncate. The 16 new bytes cover the 16 old ones in the same file, so
        // neither its size nor its identity gives the change away.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("[B]\nk=3\n[A]\nk=4\n");
    }
    ASSERT_TRUE(makeOld(1000000100));
    // In the first contents "[B]" started at byte 8, after two lines of four bytes each. At that
    // place there is now "[A]", so an index left over from before would answer 4 instead of 3.
    EXPECT_EQ(ini.ReadString("B", "k", QString()), "3");
    EXPECT_EQ(ini.ReadString("A", "k", QString()), "4");
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "A"}));
    ini.WriteString("C", "k", "5");
    // This read follows the write at once, while the file is new; the listing below repeats the
    // check after the file has been made old again and a copy may be kept.
    EXPECT_EQ(ini.ReadString("C", "k", QString()), "5");
    ASSERT_TRUE(makeOld(1000000200));
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "A", "C"}));
    // "b" erases the section written as "[B]", and the sections around it stay in their order.
    ini.EraseSection("b");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "C"}));
    EXPECT_EQ(ini.ReadString("B", "k", "gone"), "gone");
}

TEST_F(IniFileTest, DamagedFilesReadWithoutError)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString section, key, expected;
    };
    // The length is given because the text holds a NUL byte, at which a plain literal would end.
    // The 42 bytes run through the last line, so "[x]" after the garbage is part of the test.
    const QByteArray binary("[bin]\nk=v\n\0\x01\xFF\xFE garbage\n[x]\nk=after binary\n", 42);
    // Bytes that are no valid UTF-8 are read as 8-bit text, so FC DF gives "üß". The UTF-16 row
    // also needs its length: 2 bytes of mark and 8 characters of 2 bytes make 18.
    const Case cases[] = {
        {"utf8 bom", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        {"utf16 bom", QByteArray("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xFC\0\n\0", 18), "A", "k", QString::fromUtf8("ü")},
        {"no final line end", "[A]\nk=last", "A", "k", "last"},
        {"lone CR line ends", "[A]\rk=v\r[B]\rk=w", "B", "k", "w"},
        {"windows-1252", "[A]\nk=gr\xFC\xDF\n", "A", "k", QString::fromUtf8("grüß")},
        {"windows-1252 name", "[\xDC" "ber]\nk=v\n", QString::fromUtf8("über"), "k", "v"},
        {"utf8 names fold case", "[\xC3\x9C" "ber]\n\xC3\x84k=v\n", QString::fromUtf8("ÜBER"), QString::fromUtf8("äK"), "v"},
        {"ascii name never matches non-ascii", "[\xC3\x9C" "ber]\nk=v\n", "Uber", "k", "<def>"},
        {"binary data", binary, "x", "k", "after binary"},
        {"header with trailing text", "[A] ; note\nk=v\n", "A", "k", "v"},
        {"only blanks", "   \n\t\n", "A", "k", "<def>"},
        {"empty file", "", "A", "k", "<def>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        // All cases share test.ini, so each new object must also take up the bytes just written
        // and not those of the case before.
        EXPECT_EQ(TIniFile(path()).ReadString(c.section, c.key, "<def>"), c.expected);
    }
    // A name that does not exist and a name that is a folder both give the default instead of
    // raising an error.
    EXPECT_EQ(TIniFile(path("no such file.ini")).ReadString("A", "k", "<def>"), "<def>");
    EXPECT_EQ(TIniFile(dir.path()).ReadString("A", "k", "<def>"), "<def>"); // a folder
}

TEST_F(IniFileTest, LongValuesAreCutAtTheReadLimit)
{
    const QByteArray longValue(5000, 'x');
    put("[A]\nk=" + longValue + "\nafter=ok\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", QString()).size(), TIniFile::MaxValueLength);
    // The cut applies to the value alone: the rest of the 5000 characters is skipped and the next
    // line is read as a line of its own.
    EXPECT_EQ(ini.ReadString("A", "after", QString()), "ok");
    // A cut never leaves half of a surrogate pair.
    QByteArray emoji;
    for (int i = 0; i < 1100; ++i)
        emoji += "\xF0\x9F\x98\x80";
    put("[A]\nk=" + emoji + "\n");
    const QString v = ini.ReadString("A", "k", QString());
    // Each of the 1100 characters takes two UTF-16 units, so a whole number of them has an even
    // length. MaxValueLength is odd and would split a pair, which is why one unit fewer is
    // expected.
    EXPECT_EQ(v.size(), TIniFile::MaxValueLength - 1);
    EXPECT_FALSE(v.back().isHighSurrogate());
}

TEST_F(IniFileTest, WriteTable)
{
    using Op = std::function<void(TIniFile &)>;
    // A case holds the file's bytes before, one edit, and the exact bytes expected after it;
    // "<missing>" as the first means that no file exists.
    struct Case {
        const char *name;
        QByteArray before;
        Op op;
        QByteArray after;
    };
    // An update replaces what follows the "=", so "  k = old" becomes "  k =new". A new key goes
    // behind the last key of the first section of that name, ahead of a blank line, with the line
    // end the file uses. A key already present in a repeated section is changed there instead: y=2
    // under "[a]" becomes y=3, while the new z goes to "[A]". In one WriteValues call, "J" finds
    // the "j" added just before, which leaves j=4.
    const Case cases[] = {
        {"new file", "<missing>", [](TIniFile &i) { i.WriteString("A", "k", "v"); }, "[A]\nk=v\n"},
        {"update keeps the rest", "; c\n[A]\nk=old\nj=2\n",
         [](TIniFile &i) { i.WriteString("a", "K", "new"); }, "; c\n[A]\nk=new\nj=2\n"},
        {"update keeps the key's spacing", "[A]\n  k = old\n",
         [](TIniFile &i) { i.WriteString("A", "k", "new"); }, "[A]\n  k =new\n"},
        {"add after the section's last key", "[A]\nk=1\n\n[B]\nx=1\n",
         [](TIniFile &i) { i.WriteString("A", "j", "2"); }, "[A]\nk=1\nj=2\n\n[B]\nx=1\n"},
        {"add to an empty section", "[A]\n[B]\n", [](TIniFile &i) { i.WriteString("A", "j", "2"); },
         "[A]\nj=2\n[B]\n"},
        {"add a section", "[A]\nk=1\n", [](TIniFile &i) { i.WriteString("B", "j", "2"); },
         "[A]\nk=1\n[B]\nj=2\n"},
        {"no final line end, new key", "[A]\nk=1", [](TIniFile &i) { i.WriteString("A", "j", "2"); },
         "[A]\nk=1\nj=2\n"},
        {"no final line end, new section", "[A]\nk=1", [](TIniFile &i) { i.WriteString("B", "j", "2"); },
         "[A]\nk=1\n[B]\nj=2\n"},
        {"header without line end", "[A]", [](TIniFile &i) { i.WriteString("A", "j", "2"); }, "[A]\nj=2\n"},
        {"crlf stays crlf", "[A]\r\nk=1\r\n", [](TIniFile &i) { i.WriteString("A", "j", "2"); },
         "[A]\r\nk=1\r\nj=2\r\n"},
        {"bom kept", "\xEF\xBB\xBF[A]\nk=1\n", [](TIniFile &i) { i.WriteString("A", "k", "2"); },
         "\xEF\xBB\xBF[A]\nk=2\n"},
        {"8-bit text becomes utf-8", "[A]\nname=M\xFCller\nk=1\n",
         [](TIniFile &i) { i.WriteString("A", "k", "2"); }, "[A]\nname=M\xC3\xBCller\nk=2\n"},
        {"values with = and ;", "[A]\n", [](TIniFile &i) { i.WriteString("A", "k", "a=b;c"); },
         "[A]\nk=a=b;c\n"},
        {"repeated section: first one", "[A]\nx=1\n[B]\n[a]\ny=2\n",
         [](TIniFile &i) { i.WriteString("A", "y", "3"); i.WriteString("A", "z", "4"); },
         "[A]\nx=1\nz=4\n[B]\n[a]\ny=3\n"},
        {"broken lines kept", "[A]\nbroken\nk=1\n=x\n", [](TIniFile &i) { i.WriteString("A", "k", "2"); },
         "[A]\nbroken\nk=2\n=x\n"},
        {"integer and bool", "", [](TIniFile &i) { i.WriteInteger("A", "n", -5); i.WriteBool("A", "b", true); },
         "[A]\nn=-5\nb=1\n"},
        {"several values in one write", "[A]\n",
         [](TIniFile &i) { i.WriteValues("A", {{"num", "2"}, {"1", "~a~"}, {"2", "~b~"}}); },
         "[A]\nnum=2\n1=~a~\n2=~b~\n"},
        {"delete every occurrence of a key", "[A]\nk=1\nj=2\n[a]\nk=3\n",
         [](TIniFile &i) { i.DeleteKey("A", "K"); }, "[A]\nj=2\n[a]\n"},
        {"erase every occurrence of a section", "top=1\n[A]\nk=1\n[B]\nj=2\n[a]\nk=3\n",
         [](TIniFile &i) { i.EraseSection("a"); }, "top=1\n[B]\nj=2\n"},
        {"erase a missing section writes nothing", "[B]\n", [](TIniFile &i) { i.EraseSection("A"); }, "[B]\n"},
        {"several values in a new section", "[A]\nk=1",
         [](TIniFile &i) { i.WriteValues("B", {{"x", "1"}, {"y", "2"}}); }, "[A]\nk=1\n[B]\nx=1\ny=2\n"},
        {"a value added at the end, then one changed", "[A]\nk=1\n",
         [](TIniFile &i) { i.WriteValues("A", {{"j", "3"}, {"k", "2"}, {"J", "4"}}); }, "[A]\nk=2\nj=4\n"},
        {"bom kept when a section is added", "\xEF\xBB\xBF[A]\r\nk=1",
         [](TIniFile &i) { i.WriteString("B", "j", "2"); }, "\xEF\xBB\xBF[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
    };
    // Each edit on a new file, and on one changed long ago whose copy the reader keeps.
    time_t when = 1000000000;
    for (const bool kept : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kept ? " (kept copy)" : ""));
            // Every case starts without the file of the case before; otherwise "<missing>" would
            // not hold, and a put would only refill the old file.
            QFile::remove(path());
            if (c.before != "<missing>")
                put(c.before);
            TIniFile ini(path());
            if (kept && c.before != "<missing>") {
                // All cases write to the same path, so the time moves on by a second for each, and
                // a copy kept from one case cannot pass for the next by its time stamp.
                struct timespec old[2] = {{when, 0}, {when, 0}};
                ++when;
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), old, 0), 0);
                // The result is not needed. The call makes the reader load the old file, so that
                // the edit then starts with a copy already kept.
                ini.ReadSections();
            }
            c.op(ini);
            // Comparing all bytes also covers what the edit should not touch: comments, broken
            // lines, the byte order mark and the line ends.
            EXPECT_EQ(get(), c.after);
        }
    }
}

TEST_F(IniFileTest, AWriteChangesNothingElseTheReaderSees)
{
    // A file with every kind of damage: after writing one key, every other
    // value still reads as before.
    const QByteArray damaged = "\xEF\xBB\xBF" "junk before\n[A]\nk=1\nbroken\n[unterminated\n=x\n"
                               "[b]\r\nq=\"quoted\"\r\n[a]\rr=2\rdup=x\n[B]\nq=shadowed\nlast=no end";
    // "A" and "b" each occur twice in the file, in different letter case, and "new" does not
    // occur. The new section has to go behind "last=no end", which has no line end; without one
    // added first, the header would become part of that value.
    for (const char *section : {"A", "b", "new"}) {
        SCOPED_TRACE(section);
        put(damaged);
        TIniFile ini(path());
        QStringList before = snapshot(ini);
        ini.WriteString(section, "added", "v");
        QStringList after = snapshot(ini);
        // Takes out the one entry the write was meant to add. The rest is compared as a list, so a
        // changed order would fail as well as a changed value.
        after.removeAll(QString::fromLatin1(section).toLower() + "|added=v");
        EXPECT_EQ(after, before);
        // Removing an entry that is not there would go unnoticed above, so this read proves that
        // the value was written.
        EXPECT_EQ(ini.ReadString(section, "added", QString()), "v");
    }
}

TEST_F(IniFileTest, RewritingTheSameValueLeavesTheFileAlone)
{
    // An 8-bit file is not converted just because a write changed nothing.
    put("[A]\nname=M\xFCller\nk=1\n");
    TIniFile ini(path());
    // Had either call written the file, the byte FC in "name" would have become C3 BC, as in the
    // "8-bit text becomes utf-8" case of WriteTable.
    ini.WriteString("A", "k", "1");
    ini.WriteValues("A", {});
    EXPECT_EQ(get(), QByteArray("[A]\nname=M\xFCller\nk=1\n"));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    // No file exists yet; the first write creates it. From then on each object must answer from
    // the file's present contents, whichever of the two changed it.
    TIniFile program(path()), wizard(path());
    program.WriteString("LastColors", "num", "1");
    EXPECT_EQ(wizard.ReadInteger("LastColors", "num", 0), 1);
    wizard.WriteString("LastColors", "num", "2");
    // The other spelling must find the section "LastColors" already there, and "C1" then finds
    // "c1".
    wizard.WriteString("lastcolors", "c1", "clRed");
    EXPECT_EQ(program.ReadInteger("LastColors", "num", 0), 2);
    EXPECT_EQ(program.ReadString("LastColors", "C1", QString()), "clRed");
    program.DeleteKey("LastColors", "c1");
    EXPECT_FALSE(wizard.ValueExists("LastColors", "c1"));
}

TEST_F(IniFileTest, EditsByOtherProgramsAreSeenAtOnce)
{
    put("[A]\nk=1111\n");
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", QString()), "1111");
    {
        // Rewritten in place, same size.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // "[A]\n" takes four bytes and "k=" two, so byte 6 is the first digit. The file stays 11
        // bytes long, and the rewrite may fall into the same tick of the file clock, so size and
        // time may both look unchanged.
        f.seek(6);
        f.write("2222");
    }
    EXPECT_EQ(ini.ReadString("A", "k", QString()), "2222");
    QFile::remove(path());
    // A file that has gone counts as empty, with no value left from earlier reads, and the same
    // object takes up the new file written next.
    EXPECT_EQ(ini.ReadString("A", "k", "gone"), "gone");
    put("[A]\nk=3\n");
    EXPECT_EQ(ini.ReadString("A", "k", QString()), "3");
}

TEST_F(IniFileTest, RefusedWritesRaiseAndLeaveTheFileWhole)
{
    put("[A]\nk=1\n");
    TIniFile ini(path());
    using Op = std::function<void()>;
    // Such names and values would not read back as given: a line break ends the value early, "a=b"
    // would read as key "a", "[B]=v" opens a section, ";k" makes a comment, " " is empty once
    // trimmed, and "]" closes the header too soon.
    const std::pair<const char *, Op> refused[] = {
        {"line break in a value", [&] { ini.WriteString("A", "k", "a\nb"); }},
        {"carriage return in a value", [&] { ini.WriteString("A", "k", "a\rb"); }},
        {"= in a key", [&] { ini.WriteString("A", "a=b", "v"); }},
        {"key opening a section", [&] { ini.WriteString("A", "[B]", "v"); }},
        {"key starting a comment", [&] { ini.WriteString("A", ";k", "v"); }},
        {"empty key", [&] { ini.WriteString("A", " ", "v"); }},
        {"] in a section", [&] { ini.WriteString("A]", "k", "v"); }},
        {"empty section", [&] { ini.WriteString("", "k", "v"); }},
    };
    for (const auto &[name, op] : refused) {
        SCOPED_TRACE(name);
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError &e) {
            EXPECT_EQ(e.text, "Unable to write to " + path());
        }
        // Checked after each refusal, so a write that raised its error only after touching the
        // file would show up at the case that did it.
        EXPECT_EQ(get(), QByteArray("[A]\nk=1\n"));
    }
    // A write does not create the missing folder but raises an error, while a read of the same
    // name quietly gives the default.
    TIniFile nowhere(dir.filePath("missing folder/test.ini"));
    EXPECT_THROW(nowhere.WriteString("A", "k", "v"), EIniFileError);
    EXPECT_EQ(nowhere.ReadString("A", "k", "d"), "d");
}

// What is no regular file reads as empty without blocking (a FIFO would block
// an open), and is refused by every write, which also leaves it what it was.
TEST_F(IniFileTest, WhatIsNoRegularFileReadsEmptyAndRefusesWrites)
{
    const QString fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString zero = path("zero.ini");
    // The new link zero.ini points to /dev/zero, so the reader has to look at what the link leads
    // to. Reading that device has no end, and the expected text names the link and not its target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const std::pair<QString, QString> cases[] = {
        {fifo, "\"" + fifo + "\" is not a regular file (a device, pipe or socket) and is not read."},
        {folder, "\"" + folder + "\" is a folder, not a file."},
        {QStringLiteral("/dev/null"), "\"/dev/null\" is not a regular file (a device, pipe or socket) and is not read."},
        {zero, "\"" + zero + "\" is not a regular file (a device, pipe or socket) and is not read."},
    };
    for (const auto &[name, cause] : cases) {
        SCOPED_TRACE(name.toStdString());
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
        EXPECT_TRUE(ini.ReadSections().isEmpty());
        EXPECT_FALSE(ini.SectionExists("A"));
        try {
            ini.WriteString("A", "k", "v");
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError &e) {
            // The reader's words say what the name is.
            EXPECT_EQ(e.text, "Unable to write to " + name + ". " + cause);
        }
    }
    // lstat looks at the name itself. Had a write put a new file in place of the pipe, this would
    // now be a regular file.
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A settings file far past any real one's size is refused at once, naming the
// file and the limit, by reads and writes alike, and no write replaces it.
TEST_F(IniFileTest, AFilePastTheLimitIsRefusedAndKept)
{
    const QString name = path("huge.ini");
    put("[A]\nk=1\n");
    ASSERT_TRUE(QFile::rename(path(), name));
    // 3221225472 bytes, more than a 32-bit integer holds, hence the qint64 before the shift.
    // Growing the file only adds zeros behind "[A]\nk=1\n", so its start is still good text and
    // the size alone is the reason to refuse it.
    const qint64 size = qint64(3) << 30;
    ASSERT_TRUE(QFile::resize(name, size));
    const QString refused = "Unable to read " + name + ". \"" + name + "\" is larger than 64 MiB and is not read.";
    TIniFile ini(name);
    using Op = std::function<void()>;
    // Reads raise an error here too, unlike those of a missing file or a pipe, so a caller cannot
    // take the file for an empty one.
    const std::pair<const char *, Op> ops[] = {
        {"read", [&] { ini.ReadString("A", "k", "d"); }},
        {"sections", [&] { ini.ReadSections(); }},
        {"write", [&] { ini.WriteString("A", "k", "2"); }},
        {"erase", [&] { ini.EraseSection("A"); }},
    };
    for (const auto &[what, op] : ops) {
        SCOPED_TRACE(what);
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const EIniFileError &e) {
            EXPECT_EQ(e.text, refused);
        }
        // A write that went through would have left a file of a few bytes in its place.
        EXPECT_EQ(QFileInfo(name).size(), size);
    }
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNamedAsSuch)
{
    // The mode set below does not bind root, for whom the read would succeed and the expected
    // default would be wrong.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000 all the same";
    put("[A]\nk=1\n");
    // An empty permission set is mode 000: the file is there but cannot be opened.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions()));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    try {
        ini.WriteString("A", "k", "2");
        ADD_FAILURE() << "no error";
    } catch (const EIniFileError &e) {
        // The write fails with the reading error, because it has to start from the text already
        // there; going on without it would lose the other keys.
        EXPECT_EQ(e.text, "Unable to read " + path());
    }
}

// A file cut short and rewritten in place by another program, also at once
// after a read, is read as it now is (no stale copy, no fault).
TEST_F(IniFileTest, AFileRewrittenInPlaceIsReadAsItIsNow)
{
    QByteArray big = "[A]\nk=first\n";
    for (int i = 0; i < 5000; ++i)
        big += "key" + QByteArray::number(i) + "=value\n";
    put(big);
    // Made old, as a settings file usually is, so that a copy of it may be kept.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), old, 0), 0);
    const TIniFile ini(path());
    // key4999 is in the last line, so the reader has to go through the whole file before it is cut
    // short below.
    EXPECT_EQ(ini.ReadString("A", "key4999", QString()), "value");
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Cuts the file to nothing and leaves 13 bytes after the write, far short of where key4999
        // stood. Any access by an old position would now lie past the end.
        ASSERT_TRUE(f.resize(0));
        f.write("[A]\nk=second\n");
    }
    EXPECT_EQ(ini.ReadString("A", "k", QString()), "second");
    EXPECT_EQ(ini.ReadString("A", "key4999", "gone"), "gone");
}

// A section read whole answers as the file does, and its numbered entries read
// in one walk are those ReadString gives one by one: "c03" counts as 3 but is
// not "c3", letter case does not matter, the first of two equal names wins.
TEST_F(IniFileTest, ASectionsNumberedEntriesReadAsOneByOne)
{
    // The literal is split before "c6" because both characters are hex digits and would join the
    // escape. That key is "äc6" and so is not c6; the next line, " c6 =six", is once its blanks
    // are trimmed.
    put("[L]\nnum=6\nc1=a\nC2=b\nc03=x\nc4=d\nc4=dup\ncn1=n1\nc5x=y\nc99999999999=big\n"
        "\xC3\xA4" "c6=u\n c6 =six\n[M]\nc1=other\n");
    const TIniFile ini(path());
    const TIniSection section(ini, "l");
    const QStringList values = section.IndexedValues("C", 7, "-");
    // Stops the test on a wrong length, since the loop below indexes the list up to 7.
    ASSERT_EQ(values.size(), 7);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const QString name = "c" + QString::number(i);
        EXPECT_EQ(values[i - 1], section.ReadString(name, "-"));
        EXPECT_EQ(values[i - 1], ini.ReadString("L", name, "-"));
    }
    // Numbers 3, 5 and 7 give the default: "c03" is not the name "c3", "c5x" does not end in its
    // number, and there is no c7. For c4 the first of two entries wins.
    EXPECT_EQ(values, QStringList({"a", "b", "-", "d", "-", "six", "-"}));
    EXPECT_EQ(section.IndexedValues("cn", 1, "-"), QStringList({"n1"}));
    // Entries numbered past the count asked for are not read.
    EXPECT_EQ(section.IndexedValues("c", 2, "-"), QStringList({"a", "b"}));
    EXPECT_EQ(section.IndexedValues("c", 0, "-"), QStringList());
    // "c99999999999" does not fit a 32-bit number and is not counted, so "c6" is the highest.
    EXPECT_EQ(section.HighestIndex("c"), 6);
    EXPECT_EQ(section.Count("num", "c"), 6);
    EXPECT_EQ(TIniSection(ini, "M").ReadString("c1", "-"), "other");
}

// One rule for the blanks around names, in the file and in the names asked
// for: space and TAB. Other white space at a name's edge is part of the name,
// so that whatever the listing gives can be looked up.
TEST_F(IniFileTest, NamesListedCanBeLookedUp)
{
    // The edges hold a vertical tab, a form feed and no-break spaces, which stay part of the
    // names, besides the space and TAB around "Space" and "k", which do not.
    put("[\x0BVt]\n\x0Ckey=1\n[Nbsp\xC2\xA0]\n\xC2\xA0k\xC2\xA0=2\n[ Space\t]\n\tk =3\n");
    TIniFile ini(path());
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(ini.ReadSections(), QStringList({"\x0BVt", "Nbsp" + nbsp, "Space"}));
    for (const QString &section : ini.ReadSections()) {
        SCOPED_TRACE(section.toStdString());
        const QStringList keys = ini.ReadSection(section);
        ASSERT_EQ(keys.size(), 1);
        EXPECT_TRUE(ini.SectionExists(section));
        EXPECT_TRUE(ini.ValueExists(section, keys[0]));
        // A null QString equals an empty one, so this asks for a value with text in it, which each
        // of the three keys has.
        EXPECT_NE(ini.ReadString(section, keys[0], QString()), QString());
        EXPECT_NE(TIniSection(ini, section).ReadString(keys[0], QString()), QString());
    }
    // Without its vertical tab the name is another one, and no section has it. The next check has
    // blanks in the names asked for, which are trimmed as those in the file are.
    EXPECT_EQ(ini.ReadString("Vt", "key", "none"), "none");
    EXPECT_EQ(ini.ReadString(" Space ", "\tk\t", QString()), "3");
    // Must find the key already there. The listing after it shows a single key, so no second one
    // was added under a trimmed name.
    ini.WriteString("\x0BVt", "\x0Ckey", "4");
    EXPECT_EQ(ini.ReadString("\x0BVt", "\x0Ckey", QString()), "4");
    EXPECT_EQ(ini.ReadSection("\x0BVt"), QStringList({"\x0Ckey"}));
    // The Kelvin sign folds to "k" but is no ASCII letter: it names another key.
    put("[A]\n\xE2\x84\xAA=kelvin\n");
    EXPECT_EQ(TIniSection(ini, "A").ReadString("k", "none"), "none");
    EXPECT_EQ(ini.ReadString("A", "k", "none"), "none");
    // Listings give each name once, the first of those equal but for case; the
    // Kelvin sign and "K" stay two names there too.
    put("[A]\nk=1\nK=2\n\xE2\x84\xAA=3\n\xC3\x84=4\n\xC3\xA4=5\n[a]\nk=6\nnew=7\n[B]\n[\xC3\xA4]\n[\xC3\x84]\n");
    // "[a]" belongs to "A", and "[Ä]" is a repeat of "[ä]", which comes first here. Among the keys
    // "Ä" comes first, so there that spelling is the one listed.
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B", QString::fromUtf8("\xC3\xA4")}));
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"k", QString::fromUtf8("\xE2\x84\xAA"), QString::fromUtf8("\xC3\x84"), "new"}));
    EXPECT_EQ(ini.ReadSectionValues("a"),
              QStringList({"k=1", QString::fromUtf8("\xE2\x84\xAA=3"), QString::fromUtf8("\xC3\x84=4"), "new=7"}));
}

TEST_F(IniFileTest, WritesKeepPermissionsAndSymbolicLinks)
{
    put("[A]\nk=1\n");
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(path(), path("link.ini")));
    TIniFile viaLink(path("link.ini"));
    viaLink.WriteString("A", "k", "2");
    // The link is still a link and its target has the new value, so the write followed it instead
    // of putting a file in its place.
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    EXPECT_EQ(get(), QByteArray("[A]\nk=2\n"));
    // Qt reports the owner's rights twice, as owner and as user bits. The mask drops the owner
    // group, 0x7000, and leaves user, group and others to compare.
    EXPECT_EQ(QFile::permissions(path()) & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

TEST_F(IniFileTest, IntegerAndBooleanForms)
{
    struct Case {
        const char *text;
        qint32 expected; // with default 99
    };
    // Hex digits give a 32-bit pattern, so $FFFFFFFF is -1, while $100000000 needs 33 bits and
    // gives the default. Decimal numbers do not wrap: 2147483648 is refused. A sign may stand
    // before "$", but no blank may follow it, and enclosing quotes are removed first.
    const Case cases[] = {
        {"42", 42},           {"-17", -17},        {"+3", 3},
        {"$1F", 31},          {"0x1f", 31},        {"0X1F", 31},
        {"-$10", -16},        {"$FFFFFFFF", -1},   {"$80000005", qint32(0x80000005u)},
        {"2147483647", 2147483647}, {"-2147483648", qint32(-2147483647 - 1)},
        {"2147483648", 99},   {"$100000000", 99},  {"12abc", 99},
        {"", 99},             {"$", 99},           {"0x", 99},
        {"- 1", 99},          {"1.5", 99},         {"\"7\"", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        put(QByteArray("[A]\nk=") + c.text + "\n");
        const TIniFile ini(path());
        EXPECT_EQ(ini.ReadInteger("A", "k", 99), c.expected);
        // 99 marks the texts that are no number. For those ReadBool must hand back its own
        // default, which only shows when both true and false are tried.
        if (c.expected != 99) {
            EXPECT_EQ(ini.ReadBool("A", "k", false), c.expected != 0);
        } else {
            EXPECT_TRUE(ini.ReadBool("A", "k", true));
            EXPECT_FALSE(ini.ReadBool("A", "k", false));
        }
    }
    put("[A]\nzero=0\n");
    // None of the cases above has the value 0; here a stored zero has to win over a default of
    // true.
    EXPECT_FALSE(TIniFile(path()).ReadBool("A", "zero", true));
}

TEST_F(IniFileTest, SectionListStopsAtItsLimit)
{
    QByteArray bytes;
    // 2000 names of 9 characters take 20000 characters with terminators; 1638 fit.
    for (int i = 0; i < 2000; ++i)
        bytes += "[" + QByteArray::number(100000000 + i) + "]\n";
    put(bytes);
    const QStringList names = TIniFile(path()).ReadSections();
    // Nine characters and a terminator make ten per name, so the division gives the number of
    // whole names that fit. The rest is left out without an error, and the list starts with the
    // first section of the file.
    EXPECT_EQ(names.size(), TIniFile::MaxSectionNamesLength / 10);
    EXPECT_EQ(names.first(), "100000000");
}

// A settings file of two names (a session kept in two places) is written in
// place; its mode stays as it was, with no write bit added.
TEST_F(IniFileTest, AWriteKeepsTheModeAndEveryHardLink)
{
    put("[A]\nk=1\n");
    const QByteArray name = QFile::encodeName(path());
    const QByteArray other = QFile::encodeName(path(QStringLiteral("other.ini")));
    // Set after the file exists, so the process's umask has no part in the mode.
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_EQ(::link(name.constData(), other.constData()), 0);
    TIniFile ini(path());
    ini.WriteString("A", "k", "2");
    // Both names still lead to the same bytes. Writing a new file and renaming it over test.ini
    // would have left the old value under other.ini and a link count of 1.
    EXPECT_EQ(get(QStringLiteral("other.ini")), QByteArray("[A]\nk=2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, nlink_t(2));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    // Hidden files are listed too, so a helper file left behind by the write would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("other.ini"), QStringLiteral("test.ini")}));

    put("[A]\nk=1\n", QStringLiteral("single.ini"));
    const QByteArray single = QFile::encodeName(path(QStringLiteral("single.ini")));
    ASSERT_EQ(::chmod(single.constData(), 0444), 0);
    TIniFile readOnly(path(QStringLiteral("single.ini")));
    // Root may write to a file of mode 0444 and other users may not, so what to expect depends on
    // who runs the test: a finished write, or an error with the old contents kept.
    if (::access(single.constData(), W_OK) == 0) {
        readOnly.WriteString("A", "k", "3");
        EXPECT_EQ(get(QStringLiteral("single.ini")), QByteArray("[A]\nk=3\n"));
    } else {
        EXPECT_THROW(readOnly.WriteString("A", "k", "3"), EIniFileError);
        EXPECT_EQ(get(QStringLiteral("single.ini")), QByteArray("[A]\nk=1\n"));
    }
    ASSERT_EQ(::stat(single.constData(), &st), 0);
    // Holds in both branches: even a write that succeeded leaves the file read-only. The mask
    // drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
}
