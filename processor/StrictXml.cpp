#include "processor/StrictXml.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace strictxml
{
bool isValidUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    while (i < numBytes)
    {
        const unsigned char c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte fixes the length and the range of the first continuation byte, which
        // is where overlong forms, surrogates and values past U+10FFFF show.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)      length = 2;
        else if (c == 0xe0)              { length = 3; low = 0xa0; }
        else if (c >= 0xe1 && c <= 0xec) length = 3;
        else if (c == 0xed)              { length = 3; high = 0x9f; }
        else if (c >= 0xee && c <= 0xef) length = 3;
        else if (c == 0xf0)              { length = 4; low = 0x90; }
        else if (c >= 0xf1 && c <= 0xf3) length = 4;
        else if (c == 0xf4)              { length = 4; high = 0x8f; }
        else                             return false;

        if (numBytes - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;

        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}
} // namespace strictxml

namespace
{
// The framework's strings decode their UTF-8 four bytes at most: the largest value its writer makes.
constexpr juce::juce_wchar maxFrameworkCharacter = 0x3fffff;

// While expat reads the text, each decimal reference stands as one to U+E000, a character XML
// allows; the tree is then given the references' own values in document order.
constexpr char standInReference[] = "&#57344;";
constexpr char standIn[] = "\xee\x80\x80";
constexpr std::size_t standInBytes = sizeof (standIn) - 1;

struct StoodIn
{
    std::string text;
    std::vector<juce::juce_wchar> values;
};

std::optional<StoodIn> standInForDecimalReferences (const char* text, std::size_t numBytes)
{
    const auto end = text + numBytes;
    if (std::search (text, end, standIn, standIn + standInBytes) != end)
        return std::nullopt;

    StoodIn result;
    result.text.reserve (numBytes);

    for (auto* s = text; s < end;)
    {
        if (*s != '&' || end - s < 2 || s[1] != '#')
        {
            result.text += *s++;
            continue;
        }

        auto* digit = s + 2;
        juce::juce_wchar value = 0;
        for (; digit < end && *digit >= '0' && *digit <= '9' && value <= maxFrameworkCharacter; ++digit)
            value = value * 10 + (*digit - '0');

        if (digit == s + 2 || digit == end || *digit != ';' || value < 1 || value > maxFrameworkCharacter)
            return std::nullopt;

        result.text += standInReference;
        result.values.push_back (value);
        s = digit + 1;
    }

    return result;
}

/** Builds the framework's element tree from the parser's events, within the limits. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const strictxml::Limits& l, const std::vector<juce::juce_wchar>* values)
        : parser (p), limits (l), stoodIn (values)
    {
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (userData)->start (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = *static_cast<TreeBuilder*> (userData);

        if (! self.stopped)
            self.open.pop_back();
    }

    // Entity declarations live in the document type declaration; the framework never writes one.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (userData)->refuse();
    }

    /** True once every value that stood in has gone to an attribute. */
    bool usedAllStoodIn() const noexcept { return stoodIn == nullptr || nextStoodIn == stoodIn->size(); }

    std::unique_ptr<juce::XmlElement> root;

private:
    void start (const XML_Char* name, const XML_Char** attributes)
    {
        // A stopped parser may still report the end of an element it has begun.
        if (stopped)
            return;

        if ((int) open.size() >= limits.maxDepth || ++elements > limits.maxElements)
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            if (++attributeCount > limits.maxAttributes)
                return refuse();

            const auto value = attributeValue (a[1]);
            if (! value)
                return refuse();

            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), *value);
        }

        auto* raw = element.get();

        if (open.empty())
            root = std::move (element);
        else
            open.back()->addChildElement (element.release());

        open.push_back (raw);
    }

    std::optional<juce::String> attributeValue (const XML_Char* text)
    {
        if (stoodIn == nullptr)
            return juce::String::fromUTF8 (text);

        std::string utf8;
        const auto end = text + std::strlen (text);

        for (auto* s = text;;)
        {
            const auto at = std::search (s, end, standIn, standIn + standInBytes);
            utf8.append (s, at);
            if (at == end)
                break;

            if (nextStoodIn == stoodIn->size())
                return std::nullopt;

            // As the framework's strings hold it, whatever the value.
            char character[8];
            juce::CharPointer_UTF8 out (character);
            out.write ((*stoodIn)[nextStoodIn++]);
            utf8.append (character, out.getAddress());
            s = at + standInBytes;
        }

        // Byte for byte: surrogates and values past U+10FFFF are not the UTF-8 fromUTF8 expects.
        return utf8.empty() ? juce::String()
                            : juce::String (juce::CharPointer_UTF8 (utf8.data()), juce::CharPointer_UTF8 (utf8.data() + utf8.size()));
    }

    void refuse()
    {
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    strictxml::Limits limits;
    const std::vector<juce::juce_wchar>* stoodIn;
    std::size_t nextStoodIn = 0;
    std::vector<juce::XmlElement*> open;
    int elements = 0;
    int attributeCount = 0;
    bool stopped = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const noexcept { XML_ParserFree (p); }
};
} // namespace

namespace strictxml
{
std::unique_ptr<juce::XmlElement> read (const char* text, std::size_t numBytes, const Limits& limits, References references)
{
    if (text == nullptr || numBytes > (std::size_t) std::numeric_limits<int>::max() || ! isValidUtf8 (text, numBytes))
        return {};

    std::optional<StoodIn> stoodIn;
    if (references == References::frameworkWriter)
    {
        stoodIn = standInForDecimalReferences (text, numBytes);
        if (! stoodIn || stoodIn->text.size() > (std::size_t) std::numeric_limits<int>::max())
            return {};

        text = stoodIn->text.data();
        numBytes = stoodIn->text.size();
    }

    // The encoding given here overrides whatever the document declares: the bytes are UTF-8.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get(), limits, stoodIn ? &stoodIn->values : nullptr);
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), &TreeBuilder::startElement, &TreeBuilder::endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), &TreeBuilder::startDoctype);

    // A reference that stood in anywhere but an attribute's value leaves its value unused.
    if (XML_Parse (parser.get(), text, (int) numBytes, XML_TRUE) != XML_STATUS_OK || ! builder.usedAllStoodIn())
        return {};

    return std::move (builder.root);
}
} // namespace strictxml
