// Wheel deltas counted into whole notches, for every control that scrolls by the wheel.
//
// A notch is 120; finer deltas (touchpads, high-resolution wheels) add up in a
// signed remainder until they make one. The remainder belongs to one target:
// a movement over another target drops it first.
#pragma once

#include <cstdint>

namespace orv {

struct TWheelStep {
    int Notches = 0;      // whole notches, positive away from the user (up)
    int Pages = 0;        // in page mode the notches as pages, else 0
    int LinesPerNotch = 0; // 1 in page mode
    int Lines() const { return Notches * LinesPerNotch; }
};

class TWheelNotches {
public:
    static constexpr int NotchDelta = 120;
    // Lines per notch of -1 asks for one page per notch.
    static constexpr int PageMode = -1;

    // Adds one movement; the target is only compared, never followed.
    TWheelStep Add(int delta, int linesPerNotch, std::uintptr_t target = 0);
    void Reset() { FRemainder = 0; }
    int Remainder() const { return FRemainder; }

private:
    int FRemainder = 0;
    std::uintptr_t FTarget = 0;
};

} // namespace orv
