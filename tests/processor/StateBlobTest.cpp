/*
 * Builds state blobs by hand and checks what readStateBlob accepts. Each blob is a four-character
 * tag, then the text length as four bytes (least significant first), then the XML text. A
 * well-formed document must come back as its element tree. Every shorter cut, a null pointer, and
 * a blob one byte over the size limit must be refused.
 */
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <string>

TEST (StateBlob, BuildsTheTreeOfAWellFormedDocument)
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
    // The declaration, the processing instruction, the text and the comment add no child elements,
    // so only PARAM and X count.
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

TEST (StateBlob, RefusesABlobOverTheSizeLimitOnItsLength)
{
    // A document padded with blanks after its root to exactly the limit, then one byte more.
    std::string text = "<STATE/>";
    // Blanks after the root pad the blob, header included, to exactly maxBlobBytes.
    text += std::string (stateblob::maxBlobBytes - stateblob::headerBytes - text.size(), ' ');
    std::string blob = "VC2!";
    for (int i = 0; i < 4; ++i)
        blob += (char) ((text.size() >> (8 * i)) & 0xff);
    blob += text;

    ASSERT_EQ (blob.size(), stateblob::maxBlobBytes);
    EXPECT_NE (readStateBlob (blob.data(), blob.size()), nullptr);
    // Adding one more byte while the header's length stays the same must be refused.
    blob += ' ';
    EXPECT_EQ (readStateBlob (blob.data(), blob.size()), nullptr);
}
