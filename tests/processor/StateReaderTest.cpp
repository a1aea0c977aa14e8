/*
 * Checks stateblob::isValidUtf8 against a table of byte strings and readStateBlob against a
 * hand-built blob. The table pairs valid sequences of each length, and sequences at the edges of
 * the allowed ranges, with each way a sequence can fail. The failures are a stray continuation
 * byte, a cut sequence, an overlong form, a surrogate, a code point past U+10FFFF and a byte that
 * never leads. The tree test builds a blob as a tag, four length bytes (least significant first),
 * then the text. It expects the tree back and every shorter prefix refused.
 */
#include "processor/StateReader.h"

#include <gtest/gtest.h>

#include <string>

TEST (StateReader, Utf8IsCheckedAsTheStandardDefinesIt)
{
    // The NUL case is built with an explicit length because a string literal would end at the NUL
    // byte.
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

    // Streaming the row's name into the expectation labels each failing row by itself.
    for (const auto& c : cases)
        EXPECT_EQ (stateblob::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST (StateReader, BuildsTheTreeOfAWellFormedDocument)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE a=\"&lt;1&amp;\">"
                              "<?pi?>text<!-- c --><PARAM id=\"air\" value=\"2.0\"/><X><Y/></X></STATE>";
    std::string blob = "VC2!";
    const auto length = (uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
        blob += (char) ((length >> (8 * i)) & 0xff);
    blob += text;

    const auto xml = readStateBlob (blob.data(), blob.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    EXPECT_EQ (xml->getStringAttribute ("a"), "<1&");
    // Only PARAM and X are child elements; the processing instruction, the text and the comment
    // are not counted.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "air");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "2.0");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "X");
    ASSERT_EQ (xml->getChildElement (1)->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (1)->getChildElement (0)->getTagName(), "Y");

    // Every cut of the blob short of the whole text is refused, and so is no data at all.
    for (std::size_t size = 0; size < blob.size(); ++size)
        EXPECT_EQ (readStateBlob (blob.data(), size), nullptr) << size;
    EXPECT_EQ (readStateBlob (nullptr, 100), nullptr);
}
