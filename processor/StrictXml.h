#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** A strict reader for XML text that comes from outside: saved states and settings files.

    The framework's own XML parser trusts its input: it can read past the end of text that ends
    inside a UTF-8 sequence, loop for ever on some well-formed documents and accept text that is
    not XML at all. This reader answers the framework's element tree only for valid UTF-8 that is
    one well-formed document (expat, encoding forced to UTF-8) without a document type
    declaration, within the limits given. Bounded work for any input, linear in its size.
*/
namespace strictxml
{
struct Limits
{
    int maxDepth = 0;
    int maxElements = 0;
    int maxAttributes = 0;
};

/** Which character references the text may hold. */
enum class References
{
    /** Those XML allows. */
    xml,

    /** Also every decimal one the framework's XML writer makes of a character its strings can
        hold, XML forbidding some (most control characters, surrogates, U+FFFE, U+FFFF, values past
        U+10FFFF): the framework reads them back. Decimal references stand in attribute values
        only: text that holds "&#" anywhere else, a hexadecimal reference or a U+E000 of its own
        is refused, as the writer makes none of them. */
    frameworkWriter
};

/** Null unless the text meets every rule above. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> read (const char* text, std::size_t numBytes, const Limits& limits,
                                                      References references);

/** True when the bytes are UTF-8 as the standard defines it: no overlong forms, no surrogates,
    nothing above U+10FFFF, no sequence cut short. */
[[nodiscard]] bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept;
} // namespace strictxml
