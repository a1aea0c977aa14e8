/*
 * Builds the three JSON texts the generator writes, by string concatenation without a JSON
 * library. Each document holds a "_comment" array of explanatory lines. artDocument lists layout
 * rectangles, most of them read from the compiled-in face layout, while the other two documents
 * hold fixed values. The glyph order string is shared by the manifest and the charset sheet, so
 * both list the same cells.
 */
#include "Documents.h"

#include "face/FaceLayout.h"

#include <cstdio>
#include <vector>

namespace artgen
{
namespace
{
// These are 41 characters including the space, the same count that charsetDocument writes as
// "frames": 41.
const char* const glyphOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Escapes only double quotes and backslashes, which suffices for the fixed texts passed here: a"b
// becomes "a\"b".
std::string quoted (const std::string& text)
{
    std::string out = "\"";

    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';

        out += c;
    }

    return out + "\"";
}

std::string commentBlock (const std::vector<std::string>& lines)
{
    // Every line except the last is followed by a comma, and the block ends with neither newline
    // nor comma, so each caller adds the separator it needs.
    std::string out = "  \"_comment\": [\n";

    for (size_t i = 0; i < lines.size(); ++i)
        out += "    " + quoted (lines[i]) + (i + 1 < lines.size() ? ",\n" : "\n");

    return out + "  ]";
}

// Whole entries print without decimals and the rest with one: 290.8 stays "290.8", and 6 with
// whole set prints "6".
std::string number (float value, bool whole)
{
    char text[32];
    std::snprintf (text, sizeof (text), whole ? "%.0f" : "%.1f", (double) value);
    return text;
}

struct Entry
{
    const char* key;
    float x, y, w, h;
    bool whole;
};

// The document's rectangles in the order a reader expects to find them. The face's own entries
// come from its compiled-in layout so the two cannot drift apart; the rest belong to the kit
// ("content", "logo") or to whoever draws the art (the reel centres).
std::vector<Entry> layoutEntries()
{
    // Face entries always print one decimal, since layout rectangles may hold fractions.
    auto face = [] (const char* key)
    {
        const auto r = kelvaroui::defaultLayoutRect (key);
        return Entry { key, r.getX(), r.getY(), r.getWidth(), r.getHeight(), false };
    };

    // The reel centres are points, stored as zero-size rectangles.
    std::vector<Entry> entries {
        { "content", 0.0f, 0.0f, (float) kelvaroui::designWidth, (float) kelvaroui::designHeight, true },
        face ("reelLeft"),
        { "reelLeftCentre", 290.8f, 10.0f, 0.0f, 0.0f, false },
        face ("reelRight"),
        { "reelRightCentre", 366.1f, 10.2f, 0.0f, 0.0f, false },
        face ("cdTray"), face ("ejectButton"), face ("onButton"), face ("lampLit"), face ("pointer"),
        face ("pointerTurns"), face ("knob"), face ("wordBoth"), face ("wordMid"), face ("wordSide"),
    };

    // Each cap is followed by its travel, band by band, and the window and hit areas come after
    // them.
    for (const char* key : { "cap0", "travel0", "cap1", "travel1", "cap2", "travel2", "cap3", "travel3",
                             "cap4", "travel4", "cap5", "travel5", "window", "onHit", "selectorHit" })
        entries.push_back (face (key));

    entries.push_back ({ "logo", 6.0f, 366.0f, 44.0f, 44.0f, true });
    return entries;
}
} // namespace

std::string artDocument()
{
    std::string out = "{\n";
    out += commentBlock ({
        "Layout of the pictured face, in design pixels of a 520 x 416 face; each rectangle is [x, y, w, h].",
        "Every image set is cut to its rectangle: at scale N it is w x N by h x N pixels, rounded half up.",
        "capN is the cap at 0 dB; travelN is the span the fader's -3..+3 dB covers, +3 dB at its top.",
        "pointerTurns is not a place: the pointer's turn in degrees for BOTH, MID and SIDE (the art points at BOTH).",
        "The reel centres are notes for the artist; the reels turn about the centres of their rectangles.",
        "Written by tools/artgen together with the pictures; change the generator, not this file.",
    });
    // commentBlock leaves off its trailing separator, so this string starts with ",\n".
    out += ",\n  \"design\": { \"width\": " + std::to_string (kelvaroui::designWidth)
         + ", \"height\": " + std::to_string (kelvaroui::designHeight) + " },\n";
    out += "  \"layout\": {\n";

    const auto entries = layoutEntries();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        out += "    " + quoted (e.key) + ": [" + number (e.x, e.whole) + ", " + number (e.y, e.whole) + ", "
             + number (e.w, e.whole) + ", " + number (e.h, e.whole) + "]" + (i + 1 < entries.size() ? ",\n" : "\n");
    }

    return out + "  }\n}\n";
}

std::string commonDocument()
{
    std::string out = "{\n";
    // Every value here is fixed except the glyph order, which comes from glyphOrder.
    out += "  \"frames\": { \"toggle\": 2, \"button\": 2, \"lamp\": 3, \"selector\": 3 },\n";
    out += "  \"glyphs\": { \"order\": " + quoted (glyphOrder) + " },\n";
    out += "  \"knob\": { \"startDegrees\": -150, \"endDegrees\": 150 },\n";
    out += commentBlock ({
        "The kit's shared manifest. A product's own \"art\" document is searched first and overrides it key by key.",
        "frames: how many cells each filmstrip holds, side by side, left to right.",
        "glyphs.order: the characters of the glyph strip in cell order.",
        "knob: the rotary travel of the kit's knob in degrees, 0 pointing straight up.",
    });
    // Here the comment block is the last member, so only a newline follows it.
    return out + "\n}\n";
}

std::string charsetDocument()
{
    std::string out = "{\n";
    out += commentBlock ({
        "How the kit's glyph strip is drawn: one row of equal cells, one character per cell, in this order.",
        "Cells are boxes 18 mm high on the artist's sheet, their width 0.62 of their height. No code reads this file.",
    });
    out += ",\n  \"sheet\": {\n";
    // aspect and boxMillimetres repeat the values stated in the comment above.
    out += "    \"glyphs\": { \"aspect\": 0.62, \"boxMillimetres\": 18, \"frames\": 41, \"characters\": "
         + quoted (glyphOrder) + " }\n";
    return out + "  }\n}\n";
}
} // namespace artgen
