/*
 * Feeds raw answers to an FTP directory listing, in Unix and DOS style, to ParseFtpListing and
 * compares the names it returns, in order, with a fixed table.
 */
#include "platform/ftp_listing.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(FtpListing, NamesOfUnixAndDosLines)
{
    // Inner blanks of a name survive, a link loses its " -> target", and ".", "..", total lines
    // and lines whose size is no number give no name; a last line without a line end still counts.
    struct Case {
        const char *answer;
        QStringList names;
    } cases[] = {
        {"-rw-r--r--   1 owner    group        1234 Dec 16 16:20 index.htm\r\n", {"index.htm"}},
        {"drwxr-xr-x   2 owner    group        4096 Jan  3  2025 img\r\n", {"img"}},
        {"-rw-r--r--   1 owner    group           3 Dec 16 16:20 two  blanks .htm\r\n", {"two  blanks .htm"}},
        {"-rw-r--r--   1 owner    3 Dec 16 16:20 no group.htm\n", {"no group.htm"}},
        {"lrwxrwxrwx   1 owner    group          10 Dec 16 16:20 link -> target\r\n", {"link"}},
        {"total 12\r\ndrwxr-xr-x 2 o g 4096 Dec 16 16:20 .\r\ndrwxr-xr-x 2 o g 4096 Dec 16 16:20 ..\r\n", {}},
        {"12-16-26  04:20PM       <DIR>          my folder\r\n12-16-26  04:20PM                 1234 a b.htm\r\n",
         {"my folder", "a b.htm"}},
        {"-rw-r--r--   1 owner    group        1234 Dec 16 16:20 f\xc3\xa9.htm", {QString::fromUtf8("f\xc3\xa9.htm")}},
        {"garbage\r\n\r\n550 nothing\n-rw-r--r-- 1 o g x Dec 16 16:20 badsize\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseFtpListing(c.answer), c.names) << c.answer;
}
