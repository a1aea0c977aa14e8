#pragma once

#include <string>

namespace artgen
{
/** The face's layout document: the design size and every layout rectangle. */
[[nodiscard]] std::string artDocument();
/** The kit's shared manifest: filmstrip frame counts, glyph order and knob travel. */
[[nodiscard]] std::string commonDocument();
/** The description of the kit's glyph strip for whoever draws it; no code reads it. */
[[nodiscard]] std::string charsetDocument();
} // namespace artgen
