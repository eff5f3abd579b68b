/*
 * Checks the conversion between stored 16-bit shortcuts and QKeyCombination, first in both
 * directions and then only from what Qt reports to the stored value, where several reports may
 * share one result.
 */
#include "platform/key_table.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(KeyCombinations, StoredValuesAndQtKeys)
{
    struct Case {
        quint16 stored;
        QKeyCombination key;
    };
    // The high bits hold the modifiers (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and the low byte
    // the key, so 0xC054 is Ctrl+Alt+T. Every row must convert both ways without loss.
    const Case cases[] = {
        {0x4053, Qt::CTRL | Qt::Key_S},
        {0xC054, Qt::CTRL | Qt::ALT | Qt::Key_T},
        {0x6046, Qt::CTRL | Qt::SHIFT | Qt::Key_F},
        {0x0072, QKeyCombination(Qt::Key_F3)},
        {0x2087, Qt::SHIFT | Qt::Key_F24},
        {0x202D, Qt::SHIFT | Qt::Key_Insert},
        {0x2009, Qt::SHIFT | Qt::Key_Backtab}, // Qt reports Shift+Tab as Backtab
        {0x4021, Qt::CTRL | Qt::Key_PageUp},
        {0x4030, Qt::CTRL | Qt::Key_0},
        {0x4060, QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)},
        {0x406B, QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)},
        {0x40BF, Qt::CTRL | Qt::Key_Slash},
        {0x40DE, Qt::CTRL | Qt::Key_Apostrophe},
        {0x0013, QKeyCombination(Qt::Key_Pause)},
        {0x200D, Qt::SHIFT | Qt::Key_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ShortCutToKey(c.stored), c.key);
        EXPECT_EQ(KeyToShortCut(c.key), c.stored);
    }
}

TEST(KeyCombinations, WhatKeyEventsReportMapsToTheStoredValue)
{
    struct Case {
        QKeyCombination reported;
        quint16 stored;
    };
    // These rows run one way because information is dropped: Meta vanishes, and keypad Enter
    // becomes plain 0x0D. Keypad minus still differs from the main one, 0x6D against 0xBD. A key
    // without a code gives 0 even with Ctrl held.
    const Case cases[] = {
        {Qt::SHIFT | Qt::Key_Backtab, 0x2009},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Question, 0x60BF},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Exclam, 0x6031},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), 0x000D},
        {Qt::CTRL | Qt::Key_Minus, 0x40BD},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus), 0x406D},
        {Qt::META | Qt::Key_A, 0x0041},
        {Qt::CTRL | Qt::Key_Eacute, 0},
        {QKeyCombination(Qt::Key_unknown), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(KeyToShortCut(c.reported), c.stored);
    }
    // Having no key and having a low byte with no Qt counterpart both end as Key_unknown.
    EXPECT_EQ(ShortCutToKey(0).key(), Qt::Key_unknown);
    EXPECT_EQ(ShortCutToKey(0x40FF).key(), Qt::Key_unknown);
}
