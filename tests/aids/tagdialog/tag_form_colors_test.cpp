/*
 * Marks some combo boxes with dynamic properties and checks which of them gain an entry when a
 * colour is added to the form.
 */
#include "aids/tagdialog/tag_form_colors.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(TagFormColors, ColourBoxesTakeANewColourUnlessTheyHoldItOrOptOut)
{
    QWidget dialog;
    auto *a = new QComboBox(&dialog);
    auto *b = new QComboBox(&dialog);
    auto *fixed = new QComboBox(&dialog);
    auto *other = new QComboBox(&dialog);
    for (QComboBox *box : {a, b, fixed})
        box->setProperty("ColorBox", true);
    a->addItems({QStringLiteral("default"), QStringLiteral("red")});
    b->addItems({QStringLiteral("default")});
    fixed->setProperty("Tag", 100);
    // Box a already lists red, so only b takes it, as item 1 with 255 as data; blue then brings a
    // to three items.
    AddTagFormColor(&dialog, QStringLiteral("red"), 255, 1);
    AddTagFormColor(&dialog, QStringLiteral("blue"), 0xFF0000, 99);
    EXPECT_EQ(a->count(), 3);
    EXPECT_EQ(a->itemText(2), QStringLiteral("blue"));
    EXPECT_EQ(b->itemText(1), QStringLiteral("red"));
    EXPECT_EQ(b->itemData(1).toInt(), 255);
    EXPECT_EQ(fixed->count(), 0);
    EXPECT_EQ(other->count(), 0);
}

} // namespace
