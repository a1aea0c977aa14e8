#pragma once

// Checks shared by the tests that look at a deliverable's face on the X screen from outside,
// without the product's code: the pixels are 0xRRGGBB.

#include <malloc.h>

#include <cstddef>
#include <cstdint>

namespace testsupport
{
/** The equaliser's light plate, between the dark tape deck above and the CD player below. */
[[nodiscard]] inline bool isPlate (std::uint32_t c)
{
    return ((c >> 16) & 0xff) > 150 && ((c >> 8) & 0xff) > 130;
}

/** The dark cases of the tape deck and the CD player. */
[[nodiscard]] inline bool isDark (std::uint32_t c)
{
    return ((c >> 16) & 0xff) < 90 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90;
}

/** Bytes of heap in use, to tell a leak from a cache that fills once. */
[[nodiscard]] inline std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace testsupport
