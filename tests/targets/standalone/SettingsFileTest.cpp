// The Standalone's settings file checked before the framework reads it: which bytes pass, the
// framework's base64 form decoded within bounds, and a damaged file moved or copied aside.

#include "targets/standalone/SettingsFile.h"

#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// An empty block gives an empty string without building one from its data pointer.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The state a freshly built processor writes; the check must accept it as a filter state.
juce::MemoryBlock defaultState()
{
    KelvaroProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

class Folder
{
public:
    // A not yet existing child of the temporary directory, created here and removed with all it
    // holds when the test ends.
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    const juce::File& get() const noexcept { return folder; }

    // What the framework's settings file holds after a Standalone session with a few settings; the
    // name, if any, is part of the state file's and the output device's names.
    juce::File writeSettings (const juce::String& filterState, const juce::String& name = {}) const
    {
        const auto file = folder.getChildFile ("Test.settings");
        juce::PropertiesFile properties (file, juce::PropertiesFile::Options {});
        properties.setValue ("windowX", 120);
        properties.setValue ("windowY", 64);
        properties.setValue ("shouldMuteInput", false);
        // The names hold markup characters, quotes and spaces, so the framework's writer has to
        // escape them.
        properties.setValue ("lastStateFile", "/home/someone/a <b> state" + name + ".xml");
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Built-in Audio Analog Stereo, with a long name to wrap" + name);
        setup.setAttribute ("audioInputDeviceName", "Built-in Audio Analog Stereo");
        setup.setAttribute ("audioDeviceRate", 48000.0);
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "14-0 \"Thru\" & <more>");
        properties.setValue ("audioSetup", &setup);
        // An empty filterState leaves the key out altogether rather than storing an empty value.
        if (filterState.isNotEmpty())
            properties.setValue (SettingsFile::stateKey, filterState);
        EXPECT_TRUE (properties.save());
        return file;
    }

    // Settings stored in the given file, as the Standalone configures its own.
    static juce::PropertiesFile::Options optionsFor (const juce::File& file)
    {
        juce::PropertiesFile::Options options;
        // The file's name without extension, its extension and its folder are the parts the
        // options take, so the properties read and write this very file.
        options.applicationName = file.getFileNameWithoutExtension();
        options.filenameSuffix = file.getFileExtension();
        options.folderName = file.getParentDirectory().getFullPathName();
        return options;
    }

    juce::Array<juce::File> asides() const
    {
        // Only the folder's own files, not subfolders, whose names carry the damaged- marker.
        return folder.findChildFiles (juce::File::findFiles, false, "*.damaged-*");
    }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kelvaro-settings", {}, false) };
};

// A fixed time, so every aside made in these tests carries the same known timestamp.
const juce::Time someTime (2024, 0, 31, 13, 5, 9);

TEST (SettingsFileBase64, DecodesWhatTheFrameworkEncodes)
{
    juce::Random random (17);
    // Sizes 0 to 8 cover each remainder of the length divided by three, where the encoded text
    // ends differently. 4100 equals the limit passed, which must still be taken.
    for (const std::size_t size : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 299u, 4100u })
    {
        juce::MemoryBlock block (size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        const auto decoded = settingsfile::decodeBase64 (block.toBase64Encoding(), 4100);
        ASSERT_TRUE (decoded.has_value()) << size;
        EXPECT_EQ (juce::String::toHexString (decoded->getData(), (int) decoded->getSize()),
                   juce::String::toHexString (block.getData(), (int) block.getSize())) << size;
    }
}

TEST (SettingsFileBase64, RefusesAnythingTheFrameworkWouldNotWrite)
{
    juce::MemoryBlock ten (10);
    juce::Random (3).fillBitsRandomly (ten.getData(), ten.getSize());
    const auto tenAsText = ten.toBase64Encoding();

    // Each case is refused under its own byte limit. Where the limit is huge, as for 2^31 and the
    // overflowing length, nothing but the length checks can be what refuses it.
    const struct { const char* what; juce::String text; std::size_t maxBytes; } cases[] = {
        { "empty", "", 100 },
        { "no length", ".AAAA", 100 },
        { "a negative length", "-1.AAAA", 100 },
        { "a length of 2^31", "2147483648.AAAA", std::size_t { 1 } << 40 },
        { "a length past the limit", tenAsText, 9 },
        { "a length that overflows", "99999999999999999999999.A", ~std::size_t {} },
        { "a sign", "+1.AA", 100 },
        { "a leading zero", "01.AA", 100 },
        { "no dot", "1AA", 100 },
        { "too few characters", "1.A", 100 },
        { "too many characters", "1.AAA", 100 },
        { "a character outside the alphabet", "1.A/", 100 },
        { "a space", "1. AA", 100 },
        { "unused bits set", "1.AD", 100 },
        { "text after the characters", tenAsText + " ", 100 },
        { "non-ASCII", juce::String::fromUTF8 ("1.A\xc3\xa9"), 100 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (settingsfile::decodeBase64 (c.text, c.maxBytes).has_value()) << c.what;

    // Ten bytes refused at a limit of 9 and taken at 10 show that the limit itself is allowed.
    EXPECT_TRUE (settingsfile::decodeBase64 (tenAsText, 10).has_value()) << "the limit itself is taken";
    EXPECT_TRUE (settingsfile::decodeBase64 ("1.AC", 100).has_value()) << "the unused bits clear";
}

TEST (SettingsFileDocument, TakesWhatTheFrameworkWrites)
{
    const Folder folder;
    const auto file = folder.writeSettings (defaultState().toBase64Encoding());
    const auto bytes = bytesOf (file);
    ASSERT_NE (bytes.find ("MIDIINPUT"), std::string::npos);

    const auto tree = settingsfile::readDocument (bytes.data(), bytes.size());
    ASSERT_NE (tree, nullptr) << bytes;
    // Six VALUE elements: windowX, windowY, shouldMuteInput, lastStateFile, audioSetup and
    // filterState.
    EXPECT_EQ (tree->getNumChildElements(), 6);

    // A root with no values is still a document the framework writes, so it must be taken.
    const auto empty = juce::XmlElement ("PROPERTIES").toString().toStdString();
    EXPECT_NE (settingsfile::readDocument (empty.data(), empty.size()), nullptr);
}

// Every character a framework string can hold (its UTF-8 decoded four bytes at most, so up to
// U+3FFFFF) in a file's name, written by the framework's writer, is taken back as the framework's
// parser reads it.
TEST (SettingsFileDocument, TakesEveryCharacterTheFrameworkWrites)
{
    // Characters from U+1 to U+3FFFFF go into documents of 4096 each. That makes 1024 documents,
    // the last starting at U+3FF001 and holding 4095.
    constexpr juce::juce_wchar last = 0x3fffff, perDocument = 4096;
    int refused = 0;

    for (juce::juce_wchar first = 1; first <= last; first += perDocument)
    {
        std::vector<juce::juce_wchar> characters;
        for (auto c = first; c <= last && c < first + perDocument; ++c)
            characters.push_back (c);
        // The zero ends the UTF-32 string that CharPointer_UTF32 reads; it is not one of the
        // characters tested.
        characters.push_back (0);
        const auto text = "/home/someone/" + juce::String (juce::CharPointer_UTF32 (characters.data()));

        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "lastStateFile");
        value->setAttribute ("val", text);
        const auto written = root.toString().toStdString();

        const auto tree = settingsfile::readDocument (written.data(), written.size());
        const auto framework = juce::parseXML (written);
        // The value is read only when our reader took the document; otherwise the tree check below
        // already counts the block.
        const auto ours = tree != nullptr ? tree->getChildElement (0)->getStringAttribute ("val") : juce::String();
        ASSERT_NE (framework, nullptr);
        // A block fails when our reader refuses it, when it changes the value, or when it
        // disagrees with the framework's parser. Only the first three failures get a message,
        // naming the range up to the last character before the terminating zero.
        if (tree == nullptr || ours != text || framework->getChildElement (0)->getStringAttribute ("val") != ours)
            if (++refused <= 3)
                ADD_FAILURE() << "U+" << juce::String::toHexString ((int) first) << " to U+" << juce::String::toHexString ((int) characters.end()[-2])
                              << (tree == nullptr ? " refused" : " changed");
    }

    EXPECT_EQ (refused, 0) << "documents refused or changed";
}

TEST (SettingsFileDocument, RefusesDamagedOrForeignText)
{
    const Folder folder;
    const auto real = bytesOf (folder.writeSettings (defaultState().toBase64Encoding()));
    // Insertions go just before the closing tag, found from the end, so the rest of the real file
    // stays as written.
    const auto closing = real.rfind ("</PROPERTIES>");
    ASSERT_NE (closing, std::string::npos);
    const auto at = [&] (const char* marker) { return real.find (marker); };

    std::string random (400, '\0');
    juce::Random (5).fillBitsRandomly (random.data(), random.size());

    // Each case is a real file cut short, given bytes or markup the framework's writer does not
    // put there, or foreign text. Examples are a byte order mark in front, a space before the
    // closing tag and a document type.
    const std::vector<std::pair<const char*, std::string>> cases {
        { "empty", "" },
        { "random bytes", random },
        { "truncated", real.substr (0, real.size() / 2) },
        { "no closing tag", real.substr (0, closing) },
        { "cut inside a UTF-8 sequence", real.substr (0, at ("val=\"/home")) + "val=\"\xe9" },
        { "not UTF-8", real.substr (0, at ("/home")) + "caf\xe9" + real.substr (at ("/home")) },
        { "a processing instruction and text", "<PROPERTIES><?a?>x</PROPERTIES>" },
        { "the same appended to a real file", real + "<PROPERTIES><?a?>x</PROPERTIES>" },
        { "text inside", real.substr (0, closing) + "x" + real.substr (closing) },
        { "a comment", real.substr (0, closing) + "<!-- c -->" + real.substr (closing) },
        { "a byte order mark", "\xef\xbb\xbf" + real },
        { "other white space", real.substr (0, closing) + " " + real.substr (closing) },
        { "a document type", "<!DOCTYPE PROPERTIES>" + real.substr (at ("<PROPERTIES")) },
    };

    for (const auto& [what, text] : cases)
        EXPECT_EQ (settingsfile::readDocument (text.data(), text.size()), nullptr) << what;
}

// Trees the framework's writer turns into text: each breaks one rule, next to one that does not.
TEST (SettingsFileDocument, RefusesWhatTheFrameworkNeverWrites)
{
    // Every document has the PROPERTIES root and one plain VALUE, to which fill adds the case's
    // part before the framework's writer turns it into text.
    const auto document = [] (const std::function<void (juce::XmlElement&)>& fill)
    {
        juce::XmlElement root ("PROPERTIES");
        root.createNewChildElement ("VALUE")->setAttribute ("name", "windowX");
        fill (root);
        return root.toString().toStdString();
    };
    const auto value = [] (const juce::String& text)
    {
        return [text] (juce::XmlElement& root)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", "x");
            e->setAttribute ("val", text);
        };
    };
    // depth counts the root as level 1: depth 3 gives PROPERTIES, then VALUE, then A. So maxDepth
    // levels are taken and one more is refused.
    const auto nested = [] (int depth)
    {
        return [depth] (juce::XmlElement& root)
        {
            auto* e = &root;
            for (int level = 1; level < depth; ++level)
                e = e->createNewChildElement (level == 1 ? "VALUE" : "A");
        };
    };

    // refused and taken differ only in the named rule; for example a value made of maxBlobBytes
    // characters is refused, while one 200 characters shorter is taken.
    const struct { const char* what; std::string refused, taken; } cases[] = {
        { "another root", juce::XmlElement ("SETTINGS").toString().toStdString(), document ([] (auto&) {}) },
        { "an attribute on the root", document ([] (auto& root) { root.setAttribute ("a", 1); }), document ([] (auto&) {}) },
        { "another element", document ([] (auto& root) { root.createNewChildElement ("OTHER"); }), document ([] (auto& root) { root.createNewChildElement ("VALUE"); }) },
        { "a value the framework would parse", document (value ("<a><?a?>x</a>")), document (value ("/a/<a><?a?>x</a>")) },
        { "the same after white space", document (value (" <a/>")), document (value ("a <a/>")) },
        { "too deep", document (nested (settingsfile::documentLimits.maxDepth + 1)), document (nested (settingsfile::documentLimits.maxDepth)) },
        { "over the size limit", document (value (juce::String::repeatedString ("a", (int) stateblob::maxBlobBytes))),
                                 document (value (juce::String::repeatedString ("a", (int) stateblob::maxBlobBytes - 200))) },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (settingsfile::readDocument (c.refused.data(), c.refused.size()), nullptr) << c.what;
        EXPECT_NE (settingsfile::readDocument (c.taken.data(), c.taken.size()), nullptr) << c.what << ": the one beside it";
    }
}

TEST (SettingsFileAside, NeverReplacesAnEarlierFile)
{
    const Folder folder;
    const auto file = folder.get().getChildFile ("Test.settings");
    // Every aside made at the same time shares this prefix, so only startsWith is checked. Asides
    // made later have to differ in what follows it.
    const auto expectedName = juce::String ("Test.settings.damaged-") + someTime.formatted ("%Y-%m-%d-%H%M%S");

    std::vector<std::pair<juce::File, std::string>> kept;
    for (const auto* content : { "first", "second", "third" })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        // The second round copies the file aside and keeps it; the first and third move it, so the
        // file is gone after them.
        const auto keepOriginal = std::string (content) == "second";
        const auto aside = settingsfile::keepAside (file, keepOriginal, someTime);
        ASSERT_TRUE (aside.has_value()) << content;
        EXPECT_TRUE (aside->getFileName().startsWith (expectedName)) << aside->getFileName();
        EXPECT_EQ (file.existsAsFile(), keepOriginal) << content;
        kept.emplace_back (*aside, content);
    }

    EXPECT_EQ (folder.asides().size(), 3);
    for (const auto& [aside, content] : kept)
        EXPECT_EQ (bytesOf (aside), content) << aside.getFileName();
    // The three files left are the three asides, because the last round moved the original away.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 3) << "no temporary copy is left";
}

TEST (SettingsFileCheck, LeavesASoundFileAsItIs)
{
    const Folder folder;
    const auto state = defaultState().toBase64Encoding();
    const auto file = folder.writeSettings (state);
    const auto before = bytesOf (file);

    juce::ApplicationProperties properties;
    properties.setStorageParameters (Folder::optionsFor (file));
    // The check runs in the constructor. A sound file gets no notice and no aside, and its bytes
    // stay unchanged.
    const SettingsFile check (properties, someTime);

    EXPECT_TRUE (check.getNotice().isEmpty()) << check.getNotice();
    EXPECT_EQ (properties.getUserSettings()->getValue (SettingsFile::stateKey), state);
    EXPECT_TRUE (folder.asides().isEmpty());
    EXPECT_EQ (bytesOf (file), before);

    juce::ApplicationProperties none;
    // A settings file that does not exist is not treated as damage, so there is no notice.
    none.setStorageParameters (Folder::optionsFor (folder.get().getChildFile ("Absent.settings")));
    EXPECT_TRUE (SettingsFile (none, someTime).getNotice().isEmpty());
}

// Whatever a file or device name holds, the file the framework wrote is taken back.
TEST (SettingsFileCheck, TakesBackWhateverTheNamesInItHold)
{
    const auto character = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    // Each name goes into the state file's and the output device's names. The cases are control
    // characters, noncharacters, bytes that are not UTF-8, and markup with quotes.
    const struct { const char* what; juce::String name; } cases[] = {
        { "a control character", character (1) },
        { "every control character", [] { juce::String s; for (juce::juce_wchar c = 1; c < 0x20; ++c) s += juce::String::charToString (c); return s; }() },
        { "DEL and C1 controls", character (0x7f) + character (0x80) + character (0x9f) },
        { "U+FFFE and U+FFFF", character (0xfffe) + character (0xffff) },
        { "a noncharacter XML allows", character (0xfdd0) + character (0x10fffe) },
        { "bytes that are not UTF-8", juce::String (juce::CharPointer_UTF8 ("\xff" "a\xed\xa0\x80\xf8\x88\x80\x80")) },
        { "markup and quotes", "<&>\"'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh folder for each case, so an aside from one case cannot count in another.
        const Folder folder;
        const auto file = folder.writeSettings (defaultState().toBase64Encoding(), c.name);
        const auto before = bytesOf (file);

        juce::ApplicationProperties properties;
        properties.setStorageParameters (Folder::optionsFor (file));
        const SettingsFile check (properties, someTime);

        EXPECT_TRUE (check.getNotice().isEmpty()) << check.getNotice();
        EXPECT_TRUE (folder.asides().isEmpty());
        EXPECT_EQ (bytesOf (file), before);
        auto* settings = properties.getUserSettings();
        // Taken back means read as written: both names come back equal to what was set.
        EXPECT_EQ (settings->getValue ("lastStateFile"), "/home/someone/a <b> state" + c.name + ".xml");
        const auto setup = settings->getXmlValue ("audioSetup");
        EXPECT_EQ (setup != nullptr ? setup->getStringAttribute ("audioOutputDeviceName") : juce::String(),
                   "Built-in Audio Analog Stereo, with a long name to wrap" + c.name);
    }
}

TEST (SettingsFileCheck, MovesADamagedFileAsideAndStartsWithDefaults)
{
    const Folder folder;
    const auto file = folder.writeSettings (defaultState().toBase64Encoding());
    // A second root appended after the real document makes the whole file damaged.
    ASSERT_TRUE (file.appendText ("<PROPERTIES><?a?>x</PROPERTIES>"));
    const auto damaged = bytesOf (file);

    juce::ApplicationProperties properties;
    properties.setStorageParameters (Folder::optionsFor (file));
    const SettingsFile check (properties, someTime);

    // There is exactly one aside, holding the damaged bytes unchanged, and the original is gone,
    // so it was moved rather than copied.
    ASSERT_EQ (folder.asides().size(), 1);
    EXPECT_EQ (bytesOf (folder.asides().getFirst()), damaged);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (check.getNotice().contains (folder.asides().getFirst().getFullPathName())) << check.getNotice();
    // With the file moved aside, the settings start with no keys at all.
    EXPECT_TRUE (properties.getUserSettings()->getAllProperties().getAllKeys().isEmpty());
}

TEST (SettingsFileCheck, DropsADamagedStateAndKeepsTheOtherSettings)
{
    // A sound blob, but not the processor's state.
    juce::MemoryBlock refused;
    // A blob in the framework's binary form whose XML is not the processor's state.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER"), refused);

    // In each file only the filter state is unacceptable; the settings around it are sound.
    for (const auto& state : { juce::String ("-1.AAAA"), juce::String ("2147483648.AAAA"), juce::String ("0."),
                               refused.toBase64Encoding(), juce::String ("garbage") })
    {
        const Folder folder;
        const auto file = folder.writeSettings (state);
        const auto damaged = bytesOf (file);

        juce::ApplicationProperties properties;
    properties.setStorageParameters (Folder::optionsFor (file));
        const SettingsFile check (properties, someTime);

        auto* settings = properties.getUserSettings();
        // Only the state is dropped. The window, mute and audio settings stay, while the aside
        // still holds the whole file as it was.
        EXPECT_FALSE (settings->containsKey (SettingsFile::stateKey)) << state;
        EXPECT_EQ (settings->getIntValue ("windowX"), 120) << state;
        EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true)) << state;
        EXPECT_NE (settings->getXmlValue ("audioSetup"), nullptr) << state;

        ASSERT_EQ (folder.asides().size(), 1) << state;
        EXPECT_EQ (bytesOf (folder.asides().getFirst()), damaged) << state;
        EXPECT_FALSE (check.getNotice().isEmpty()) << state;
    }
}
} // namespace
