#pragma once

// The six bands, written once: the engine, the processor's parameters, the face and the art
// generator all read them from here. Plain C++, so the engine and the art generator need no JUCE
// to see them.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

enum class BandType : std::int32_t
{
    lowShelf = 0,
    bell = 1,
    highShelf = 2
};

struct Band
{
    const char* id;   // the gain parameter's id: saved in every state, never to change
    const char* name; // the gain parameter's name; the face letters it in capitals
    BandType type;
    double frequency; // Hz
    double q;
};

inline constexpr int numBands = 6;

inline constexpr std::array<Band, numBands> bands { {
    { "weight", "Weight", BandType::lowShelf, 40.0, 0.5 },
    { "body", "Body", BandType::bell, 120.0, 0.5 },
    { "box", "Box", BandType::bell, 400.0, 0.5 },
    { "voice", "Voice", BandType::bell, 1200.0, 0.5 },
    { "bite", "Bite", BandType::bell, 4000.0, 0.5 },
    { "air", "Air", BandType::highShelf, 12000.0, 0.5 },
} };

// A frequency as the face letters it: "40 HZ", "1.2 KHZ", "4 KHZ". Kilohertz keep one decimal
// only where it says something. Halves round to even.
[[nodiscard]] inline std::string frequencyLabel (double hz)
{
    if (hz < 1000.0)
        return std::to_string (std::lrint (hz)) + " HZ";

    const auto tenths = std::lrint (hz / 100.0);
    return std::to_string (tenths / 10) + (tenths % 10 == 0 ? "" : "." + std::to_string (tenths % 10)) + " KHZ";
}
