#pragma once

#include <algorithm>
#include <cmath>

/** The one rule for a value a parameter is sent, in the parameter's own range (normalised 0 to 1,
    or its plain range): a NaN has no place in a range and leaves the last finite value; anything
    else beyond the range, an infinity included, is clamped to its nearer end, as the VST3 edit
    controller clamps what a host sends it. The parameters apply it to what they store, and the
    controls to what the framework reports to them, so that what is shown is what plays. */
template <typename T>
[[nodiscard]] T finiteValue (T sent, T lastFinite, T lowest, T highest) noexcept
{
    return std::isnan (sent) ? lastFinite : std::clamp (sent, lowest, highest);
}
