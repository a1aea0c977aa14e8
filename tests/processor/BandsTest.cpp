#include "processor/Bands.h"

#include <gtest/gtest.h>

TEST (Bands, LabelsAFrequencyAsTheFaceLettersIt)
{
    const struct
    {
        double hz;
        const char* label;
    } cases[] {
        { 40.0, "40 HZ" }, { 120.0, "120 HZ" }, { 400.0, "400 HZ" }, { 1200.0, "1.2 KHZ" }, { 4000.0, "4 KHZ" },
        { 12000.0, "12 KHZ" }, { 2260.0, "2.3 KHZ" }, { 999.0, "999 HZ" }, { 12500.0, "12.5 KHZ" },
        // Halves go to the even neighbour, in hertz and in tenths of a kilohertz.
        { 40.5, "40 HZ" }, { 41.5, "42 HZ" }, { 1250.0, "1.2 KHZ" }, { 1350.0, "1.4 KHZ" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (frequencyLabel (c.hz), c.label) << c.hz;
}
