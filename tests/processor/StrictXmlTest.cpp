/*
 * Checks strictxml's UTF-8 test and which numeric character references strictxml::read accepts
 * under each References mode. The UTF-8 table matches the state reader's case for case. In the
 * reference table, each document is read twice, once with References::xml and once with
 * References::frameworkWriter. The xml and framework columns say whether each read must return a
 * tree. When a tree comes back, the attribute values found by following first children from the
 * root must equal the values column, in order.
 */
#include "processor/StrictXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The framework's writer stores any character its strings hold as a decimal reference, some of
// which XML forbids. Only a reader that asks for them takes those; the processor's state reader
// keeps to XML.
TEST (StrictXml, TakesTheFrameworkWritersReferencesOnlyWhenAskedTo)
{
    constexpr strictxml::Limits limits { 4, 8, 8 };
    using strictxml::References;

    // Seven rows are refused under XML but accepted with the framework's references, and one is
    // accepted by both. Six are refused by both. Four are accepted only under XML: an allowed
    // hexadecimal reference, a raw U+E000, an allowed reference in text and a comment. The
    // framework mode accepts 4194303 and refuses 4194304.
    const struct
    {
        const char* what;
        std::string text;
        bool xml, framework;
        std::vector<juce::String> values; // the attributes' values in document order, when taken
    } cases[] {
        { "a control character", "<A v=\"&#1;\"/>", false, true, { juce::String::charToString (1) } },
        { "U+FFFE", "<A v=\"&#65534;\"/>", false, true, { juce::String::charToString (0xfffe) } },
        { "a surrogate", "<A v=\"a&#55296;b\"/>", false, true, { "a" + juce::String::charToString (0xd800) + "b" } },
        { "past U+10FFFF", "<A v=\"&#1114112;\"/>", false, true, { juce::String::charToString (0x110000) } },
        { "the largest a framework string holds", "<A v=\"&#4194303;\"/>", false, true, { juce::String::charToString (0x3fffff) } },
        { "leading zeros", "<A v=\"&#0001;\"/>", false, true, { juce::String::charToString (1) } },
        { "several, in order", "<A a=\"&#1;&#2;\" b=\"&#3;\"><B c=\"x&#65535;&#4;\"/></A>", false, true,
          { juce::String::charToString (1) + juce::String::charToString (2), juce::String::charToString (3),
            "x" + juce::String::charToString (0xffff) + juce::String::charToString (4) } },
        { "references XML allows", "<A v=\"&#233;&#57344;&#10;\"/>", true, true,
          { juce::String::charToString (0xe9) + juce::String::charToString (0xe000) + "\n" } },
        { "zero", "<A v=\"&#0;\"/>", false, false, {} },
        { "past what a framework string holds", "<A v=\"&#4194304;\"/>", false, false, {} },
        { "no digits", "<A v=\"&#;\"/>", false, false, {} },
        { "no semicolon", "<A v=\"&#1\"/>", false, false, {} },
        { "a forbidden one in hexadecimal", "<A v=\"&#x1;\"/>", false, false, {} },
        { "an allowed one in hexadecimal", "<A v=\"&#xE9;\"/>", true, false, { juce::String::charToString (0xe9) } },
        { "U+E000 written as it is", "<A v=\"\xee\x80\x80\"/>", true, false, { juce::String::charToString (0xe000) } },
        { "one in text", "<A>&#1;</A>", false, false, {} },
        { "an allowed one in text", "<A>&#65;</A>", true, false, {} },
        { "one in a comment", "<!--&#1;--><A v=\"&#66;\"/>", true, false, { "B" } },
    };

    for (const auto& c : cases)
    {
        for (const auto references : { References::xml, References::frameworkWriter })
        {
            const auto framework = references == References::frameworkWriter;
            // Any failure below is labelled with the row's name and the mode.
            SCOPED_TRACE (std::string (c.what) + (framework ? ", the framework's references" : ", XML's"));
            const auto tree = strictxml::read (c.text.data(), c.text.size(), limits, references);
            // A failed ASSERT returns from the whole test, so the rows after a wrong accept or
            // refuse are not run.
            ASSERT_EQ (tree != nullptr, framework ? c.framework : c.xml);
            // A refused document has no values to compare.
            if (tree == nullptr)
                continue;

            std::vector<juce::String> values;
            // Only the first child at each level is visited. In the "several, in order" row, A's
            // two values therefore come before B's one.
            for (auto* e = tree.get(); e != nullptr; e = e->getFirstChildElement())
                for (int i = 0; i < e->getNumAttributes(); ++i)
                    values.push_back (e->getAttributeValue (i));
            // Rows whose elements have no attributes, such as the text rows, expect an empty list.
            ASSERT_EQ (values.size(), c.values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ (values[i], c.values[i]) << i;
        }
    }
}
