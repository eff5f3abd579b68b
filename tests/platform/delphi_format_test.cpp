/*
 * Compares the results of the Format routine with a table of expected texts, then lists the calls
 * that must raise EFormatError.
 */
#include "platform/delphi_format.h"

#include <gtest/gtest.h>

using orv::EFormatError;
using orv::Format;

TEST(DelphiFormat, Conversions)
{
    struct Case {
        QString expected;
        QString actual;
    };
    // An index also moves the place where the next plain conversion reads: after %1:s comes
    // argument 2, hence "B C". Precision pads whole numbers with zeros but cuts strings, and *
    // takes the width from the arguments, so 4 and 5 give "   5".
    const Case cases[] = {
        {"a 5 b", Format("a %d b", {5})},
        {"x=hello", Format("x=%s", {"hello"})},
        {"B A", Format("%1:s %0:s", {"A", "B"})},
        {"B C", Format("%1:s %s", {"A", "B", "C"})},
        {" 7", Format("%2d", {7})},
        {"    42", Format("%6d", {42})},
        {"07", Format("%2.2d", {7})},
        {"-07", Format("%.2d", {-7})},
        {"00000123", Format("%.8d", {123})},
        {"0A", Format("%.2x", {10})},
        {"00FF00", Format("%.6x", {0xFF00})},
        {"1,234,568", Format("%.0n", {1234567.8})},
        {"12", Format("%.0n", {12.0})},
        {"3.14", Format("%.2f", {3.14159})},
        {"3.14", Format("%f", {3.14159})},
        {"100%", Format("%d%%", {100})},
        {"ab   |", Format("%-5s|", {"ab"})},
        {"  ab|", Format("%4s|", {"ab"})},
        {"abc", Format("%.3s", {"abcdef"})},
        {"   5", Format("%*d", {4, 5})},
        {"** ERROR near line 3, Column 7: x", Format("** ERROR near line %d, Column %d: %s", {3, 7, "x"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(DelphiFormat, ErrorsAreRaised)
{
    // In order: no argument left, text for a number, a number for text, an unknown conversion, a
    // lone % at the end, and an index past the last argument.
    EXPECT_THROW(Format("%d", {}), EFormatError);
    EXPECT_THROW(Format("%d", {"text"}), EFormatError);
    EXPECT_THROW(Format("%s", {3}), EFormatError);
    EXPECT_THROW(Format("%q", {3}), EFormatError);
    EXPECT_THROW(Format("50%", {}), EFormatError);
    EXPECT_THROW(Format("%2:s", {"a"}), EFormatError);
}
