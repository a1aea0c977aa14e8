/*
 * Turns text into filled outline paths drawn from a built-in single-stroke alphabet. Each glyph's
 * source string is parsed once into strokes of vertices, some of which carry a corner radius, and
 * addCentreLine turns every stroke into a path that rounds those corners with cubic arcs. outline
 * lays the glyphs out in glyph units scaled by the cap height and widthScale. It gathers all
 * centre lines into one path and strokes that path once with the style's weight. width predicts
 * that outline's extent, and centred, rightAligned and fitted use it to place or size text.
 */
#include "Lettering.h"

#include <cmath>
#include <map>
#include <vector>

namespace artgen
{
namespace
{
// Glyphs are drawn on a grid ten units high (0 at the cap line, 10 on the baseline). A stroke is
// a run of "x,y" points; a trailing "r" rounds that corner (optionally "r1.5" for its radius),
// "z" closes the run, "|" starts the next stroke.
struct GlyphSource
{
    char ch;
    // The advance in glyph units before tracking. It is 0 for single-line glyphs such as 'I', so
    // they advance only by the tracking.
    float width;
    const char* strokes;
};

// The radius, in glyph units, used for a bare "r"; it is about a quarter of the cap height.
constexpr float defaultCorner = 2.3f;

constexpr GlyphSource glyphSources[] = {
    { ' ', 4.0f, "" },
    { 'A', 7.6f, "0,10 3.8,0 7.6,10 | 1.35,6.6 6.25,6.6" },
    { 'B', 7.0f, "0,0 6.0,0r2 6.0,4.8r2 0,4.8 z | 0,4.8 7.0,4.8r2.2 7.0,10r2.2 0,10 z" },
    { 'C', 7.2f, "7.2,0 0,0r 0,10r 7.2,10" },
    { 'D', 7.4f, "0,0 7.4,0r 7.4,10r 0,10 z" },
    { 'E', 6.6f, "6.6,0 0,0 0,10 6.6,10 | 0,4.9 5.6,4.9" },
    { 'F', 6.4f, "6.4,0 0,0 0,10 | 0,4.9 5.4,4.9" },
    { 'G', 7.4f, "7.4,0 0,0r 0,10r 7.4,10r 7.4,5.2 4.0,5.2" },
    { 'H', 7.4f, "0,0 0,10 | 7.4,0 7.4,10 | 0,4.9 7.4,4.9" },
    { 'I', 0.0f, "0,0 0,10" },
    { 'J', 6.0f, "6.0,0 6.0,10r 0,10 0,7.6" },
    { 'K', 7.0f, "0,0 0,10 | 7.0,0 0,5.6 | 2.8,3.36 7.0,10" },
    { 'L', 6.2f, "0,0 0,10 6.2,10" },
    { 'M', 8.8f, "0,10 0,0 4.4,6.6 8.8,0 8.8,10" },
    { 'N', 7.4f, "0,10 0,0 7.4,10 7.4,0" },
    { 'O', 7.6f, "0,0r 7.6,0r 7.6,10r 0,10r z" },
    { 'P', 7.0f, "0,10 0,0 7.0,0r 7.0,5.3r 0,5.3" },
    { 'Q', 7.6f, "0,0r 7.6,0r 7.6,10r 0,10r z | 4.6,7.2 7.9,10.5" },
    { 'R', 7.0f, "0,10 0,0 7.0,0r 7.0,5.3r 0,5.3 | 3.9,5.3 7.0,10" },
    { 'S', 7.0f, "7.0,0 0,0r2.2 0,4.9r2.2 7.0,4.9r2.2 7.0,10r2.2 0,10" },
    { 'T', 7.0f, "0,0 7.0,0 | 3.5,0 3.5,10" },
    { 'U', 7.4f, "0,0 0,10r 7.4,10r 7.4,0" },
    { 'V', 7.6f, "0,0 3.8,10 7.6,0" },
    { 'W', 10.4f, "0,0 2.6,10 5.2,2.4 7.8,10 10.4,0" },
    { 'X', 7.2f, "0,0 7.2,10 | 7.2,0 0,10" },
    { 'Y', 7.6f, "0,0 3.8,5.2 7.6,0 | 3.8,5.2 3.8,10" },
    { 'Z', 7.0f, "0,0 7.0,0 0,10 7.0,10" },
    { '0', 6.6f, "0,0r 6.6,0r 6.6,10r 0,10r z" },
    { '1', 3.0f, "0,2.2 3.0,0 3.0,10" },
    { '2', 6.6f, "0,0 6.6,0r2.2 6.6,4.9r2.2 0,4.9r2.2 0,10 6.6,10" },
    { '3', 6.6f, "0,0 6.6,0r 6.6,10r 0,10 | 1.8,4.9 6.6,4.9" },
    { '4', 7.0f, "5.2,10 5.2,0 0,6.8 7.0,6.8" },
    { '5', 6.6f, "6.6,0 0,0 0,4.6 6.6,4.6r2.2 6.6,10r2.2 0,10" },
    { '6', 6.6f, "6.6,0 0,0r 0,10r2.2 6.6,10r2.2 6.6,4.6r2.2 0,4.6" },
    { '7', 6.6f, "0,0 6.6,0 2.4,10" },
    { '8', 6.8f, "0.4,0r2 6.4,0r2 6.4,4.7r2 0.4,4.7r2 z | 0,4.7r2.2 6.8,4.7r2.2 6.8,10r2.2 0,10r2.2 z" },
    { '9', 6.6f, "0,10 6.6,10r 6.6,0r2.2 0,0r2.2 0,5.4r2.2 6.6,5.4" },
    { '-', 4.0f, "0,5.3 4.0,5.3" },
    { '+', 6.0f, "0,5.2 6.0,5.2 | 3.0,2.2 3.0,8.2" },
    { '~', 6.0f, "0,4.2 6.0,4.2 | 3.0,1.2 3.0,7.2 | 0,10 6.0,10" },
    { '.', 1.0f, "0.5,9.0 0.5,10" },
    { ':', 0.0f, "0,3.0 0,3.3 | 0,9.7 0,10" },
    { '/', 5.0f, "0,10 5.0,0" },
    { 'd', 6.0f, "6.0,0 6.0,10 | 6.0,10 0,10r2 0,3.6r2 6.0,3.6" },
};

struct Vertex
{
    juce::Point<float> p;
    float corner = 0.0f;
};

struct Stroke
{
    std::vector<Vertex> points;
    bool closed = false;
};

struct Glyph
{
    float width = 0.0f;
    std::vector<Stroke> strokes;
};

std::vector<Stroke> parseStrokes (const char* source)
{
    std::vector<Stroke> strokes;
    Stroke current;

    // Tokens are split on spaces only, so each "x,y" pair must stay unbroken; empty tokens from
    // double spaces fail isNotEmpty and are skipped.
    for (const auto& token : juce::StringArray::fromTokens (source, " ", ""))
    {
        if (token == "|")
        {
            // "|" pushes the current stroke even if it has no points; an empty stroke later draws
            // nothing, because addCentreLine needs two points.
            strokes.push_back (current);
            current = {};
        }
        else if (token == "z")
        {
            current.closed = true;
        }
        else if (token.isNotEmpty())
        {
            Vertex v;
            // For "6.0,0r2" the part before r gives the point (6, 0) and the part after gives the
            // radius 2; a bare r takes defaultCorner.
            const auto coords = token.upToFirstOccurrenceOf ("r", false, false);
            v.p = { coords.upToFirstOccurrenceOf (",", false, false).getFloatValue(),
                    coords.fromFirstOccurrenceOf (",", false, false).getFloatValue() };

            if (token.containsChar ('r'))
            {
                const auto radius = token.fromFirstOccurrenceOf ("r", false, false);
                v.corner = radius.isEmpty() ? defaultCorner : radius.getFloatValue();
            }

            current.points.push_back (v);
        }
    }

    // The last stroke has no "|" after it, so it is added here; the empty source of ' ' yields no
    // strokes.
    if (! current.points.empty())
        strokes.push_back (current);

    return strokes;
}

const std::map<char, Glyph>& glyphs()
{
    // The table is built on first use only; a static local is initialised once, even when several
    // threads call this.
    static const auto table = []
    {
        std::map<char, Glyph> result;

        for (const auto& source : glyphSources)
            result[source.ch] = Glyph { source.width, parseStrokes (source.strokes) };

        return result;
    }();

    return table;
}

const Glyph& glyphFor (char c)
{
    const auto& table = glyphs();

    // The exact match is tried first, so 'd' keeps its own glyph. Other lower case falls back to
    // its capital, and a character such as '#' falls back to the blank space glyph of width 4.
    if (auto it = table.find (c); it != table.end())
        return it->second;

    if (auto it = table.find ((char) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c)); it != table.end())
        return it->second;

    return table.at (' ');
}

// The centre line of one stroke with its rounded corners, in glyph units.
void addCentreLine (juce::Path& path, const Stroke& stroke)
{
    const auto& pts = stroke.points;
    const auto n = pts.size();

    if (n < 2)
        return;

    // This handle length, as a fraction of the way to the corner, makes a cubic approximate a
    // quarter circle when the corner is a right angle.
    constexpr float circleHandle = 0.5523f;

    auto cornerPoints = [&] (size_t i, juce::Point<float>& in, juce::Point<float>& out) -> bool
    {
        // Open strokes never round their first and last points; closed strokes may round every
        // vertex.
        const bool interior = stroke.closed || (i > 0 && i + 1 < n);
        const auto& v = pts[i];

        if (! interior || v.corner <= 0.0f)
        {
            in = out = v.p;
            return false;
        }

        const auto prev = pts[(i + n - 1) % n].p;
        const auto next = pts[(i + 1) % n].p;
        const float toPrev = v.p.getDistanceFrom (prev);
        const float toNext = v.p.getDistanceFrom (next);
        // The radius is capped at half of each adjoining segment, so two rounded corners that
        // share a segment cannot overlap. 'O', with segments of 7.6 and 10, keeps 2.3, while a
        // 3-unit segment would limit the radius to 1.5.
        const float r = juce::jmin (v.corner, toPrev * 0.5f, toNext * 0.5f);

        // This check also catches a vertex lying on its neighbour, so the divisions below never
        // see a zero distance.
        if (r <= 0.0f)
        {
            in = out = v.p;
            return false;
        }

        in = v.p + (prev - v.p) * (r / toPrev);
        // in and out lie r back along each segment from the vertex, and the arc between them
        // replaces the sharp corner.
        out = v.p + (next - v.p) * (r / toNext);
        return true;
    };

    auto turn = [&] (size_t i)
    {
        juce::Point<float> in, out;

        if (cornerPoints (i, in, out))
        {
            const auto c = pts[i].p;
            path.lineTo (in);
            path.cubicTo (in + (c - in) * circleHandle, out + (c - out) * circleHandle, out);
        }
        else
        {
            path.lineTo (pts[i].p);
        }
    };

    if (stroke.closed)
    {
        juce::Point<float> in0, out0;
        cornerPoints (0, in0, out0);
        // A closed stroke starts just after vertex 0's arc and finishes with that same arc, so the
        // closing segment meets the start exactly.
        path.startNewSubPath (out0);

        for (size_t i = 1; i < n; ++i)
            turn (i);

        turn (0);
        path.closeSubPath();
    }
    else
    {
        path.startNewSubPath (pts.front().p);

        // Only interior vertices turn; the end point is reached with a straight line.
        for (size_t i = 1; i + 1 < n; ++i)
            turn (i);

        path.lineTo (pts.back().p);
    }
}

float unitsWide (const std::string& text, float tracking)
{
    float w = 0.0f;

    // Tracking is counted between letters but not after the last one, so the width ends where the
    // final stroke ends.
    for (size_t i = 0; i < text.size(); ++i)
        w += glyphFor (text[i]).width + (i + 1 < text.size() ? tracking : 0.0f);

    return w;
}
} // namespace

juce::Path Lettering::outline (const std::string& text, float x, float top, const TextStyle& style)
{
    // One glyph unit is a tenth of the cap height. ux also applies widthScale, and tracking, being
    // in glyph units, condenses with the letters.
    const float unit = style.capHeight / 10.0f;
    const float ux = unit * style.widthScale;
    juce::Path centreLines;
    float cursor = 0.0f;

    for (const char c : text)
    {
        const auto& glyph = glyphFor (c);
        juce::Path glyphPath;

        for (const auto& stroke : glyph.strokes)
            addCentreLine (glyphPath, stroke);

        glyphPath.applyTransform (juce::AffineTransform::scale (ux, unit)
                                      .translated (x + style.weight * 0.5f + cursor * ux, top));
        centreLines.addPath (glyphPath);
        cursor += glyph.width + style.tracking;
    }

    juce::Path result;
    // Stroking all centre lines at once gives a single outline in which crossing strokes merge
    // without seams.
    juce::PathStrokeType (style.weight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (result, centreLines);
    return result;
}

float Lettering::width (const std::string& text, const TextStyle& style)
{
    // The full weight is added for the half stroke beyond each end. For example, "HI" at capHeight
    // 5, tracking 2.4 and widthScale 1 measures (7.4 + 2.4 + 0) × 0.5 + 0.8 = 5.7.
    return unitsWide (text, style.tracking) * style.capHeight / 10.0f * style.widthScale + style.weight;
}

juce::Path Lettering::centred (const std::string& text, juce::Point<float> centre, const TextStyle& style)
{
    // top is centre.y minus half the cap height, which centres the capitals vertically on the
    // point.
    return outline (text, centre.x - width (text, style) * 0.5f, centre.y - style.capHeight * 0.5f, style);
}

juce::Path Lettering::rightAligned (const std::string& text, float right, float top, const TextStyle& style)
{
    return outline (text, right - width (text, style), top, style);
}

TextStyle Lettering::fitted (const std::string& text, juce::Rectangle<float> box, TextStyle style, float minWidthScale)
{
    // Strokes extend half a weight above and below the cap height, so the cap height is capped at
    // the box height minus the weight.
    style.capHeight = juce::jmin (style.capHeight, box.getHeight() - style.weight);

    const auto overflow = [&] { return width (text, style) / box.getWidth(); };

    // Condensing comes first. An overflow of 1.2 would take widthScale from 1 to 0.83, but a
    // minWidthScale of 0.9 stops it at 0.9.
    if (overflow() > 1.0f)
        style.widthScale = juce::jmax (minWidthScale, style.widthScale / overflow());

    // Overflow is measured again after condensing, and whatever remains divides the cap height
    // instead.
    if (overflow() > 1.0f)
        style.capHeight /= overflow();

    return style;
}
} // namespace artgen
