// Wheel deltas counted into whole notches.
#include "platform/wheel_notches.h"

namespace orv {

TWheelStep TWheelNotches::Add(int delta, int linesPerNotch, std::uintptr_t target)
{
    if (target != FTarget) {
        FTarget = target;
        FRemainder = 0;
    }
    // Summed in 64 bits, so a damaged delta cannot overflow; the quotient fits an int.
    const long long sum = (long long)FRemainder + delta;
    TWheelStep step;
    step.Notches = int(sum / NotchDelta);
    FRemainder = int(sum - (long long)step.Notches * NotchDelta);
    if (linesPerNotch == PageMode) {
        step.Pages = step.Notches;
        step.LinesPerNotch = 1;
    } else {
        step.LinesPerNotch = linesPerNotch;
    }
    return step;
}

} // namespace orv
