#include "processor/StrictXml.h"

#include <gtest/gtest.h>

#include <string>

TEST (StrictXml, Utf8IsCheckedAsTheStandardDefinesIt)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] {
        { "empty", "", true },
        { "ASCII", "<STATE/>", true },
        { "two bytes", "\xC3\xA9", true },
        { "three bytes", "\xE2\x82\xAC", true },
        { "four bytes", "\xF0\x9F\x8E\x9A", true },
        { "lowest of each length", std::string ("\x00", 1) + "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", true },
        { "highest code point", "\xF4\x8F\xBF\xBF", true },
        { "just below the surrogates", "\xED\x9F\xBF", true },
        { "a lone continuation byte", "a\x80", false },
        { "a lead byte at the end", "<S>\xE9", false },
        { "a cut three-byte sequence", "\xE2\x82", false },
        { "a cut four-byte sequence", "\xF0\x9F\x8E", false },
        { "a lead byte followed by ASCII", "\xC3(", false },
        { "overlong two bytes", "\xC0\x80", false },
        { "overlong two bytes, C1", "\xC1\xBF", false },
        { "overlong three bytes", "\xE0\x9F\xBF", false },
        { "overlong four bytes", "\xF0\x8F\xBF\xBF", false },
        { "a surrogate", "\xED\xA0\x80", false },
        { "past U+10FFFF", "\xF4\x90\x80\x80", false },
        { "F5 lead byte", "\xF5\x80\x80\x80", false },
        { "FF byte", "\xFF", false },
        { "a bad third byte", "\xE2\x82(", false },
        { "a bad fourth byte", "\xF0\x9F\x8E(", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (strictxml::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}
