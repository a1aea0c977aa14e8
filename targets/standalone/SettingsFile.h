#pragma once

// The framework's settings file reader (PropertiesFile, through its own XML parser) and its base64
// decoder trust their input: some damaged files crash the program at every start, hang it, or are
// read as empty and then overwritten with defaults on exit. The file is checked here before the
// framework sees it; a damaged one is never read and never lost.

#include "processor/StrictXml.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <optional>

namespace settingsfile
{
// A settings file holds a handful of values (one is the processor's state, one the audio device's
// setup with a few children); these leave it ample room.
constexpr strictxml::Limits documentLimits { 8, 256, 1024 };

/** The tree of a settings file the framework may be given: valid UTF-8, one well-formed document
    within the limits above and within the size of a state blob, and byte for byte what the
    framework writes for that tree. Only the framework's own output is read by its parser: text,
    comments or processing instructions it never writes can hang it. Null otherwise. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> readDocument (const char* bytes, std::size_t numBytes);

/** The bytes of the framework's "<length>.<characters>" base64 form, if the text is exactly what
    MemoryBlock::toBase64Encoding writes for at most maxBytes bytes. Work is bounded by the text's
    length and the memory by maxBytes, whatever the length the text claims. */
[[nodiscard]] std::optional<juce::MemoryBlock> decodeBase64 (juce::StringRef text, std::size_t maxBytes);

/** A fresh name beside the file, "<name>.damaged-<date and time>" (then "-2", "-3", ...), holding
    the file's bytes. Moves the file there, or copies it when the original stays; never replaces
    an earlier file. Nothing when neither is possible, and then a file to be moved is still where
    it was. */
[[nodiscard]] std::optional<juce::File> keepAside (const juce::File& file, bool keepOriginal, juce::Time now);
} // namespace settingsfile

/** Checks the Standalone's settings file before the framework reads it. A damaged file is moved
    aside and the program starts with its defaults; a damaged processor state alone is dropped
    (a copy of the file as it was is kept aside) and the audio device's and the window's settings
    stay. A file that cannot be read, or a damaged one that cannot be kept aside, is left as it is,
    unread and never written over, and the program starts with its defaults. Either way the user
    is told once: a line on stderr now, a message box over the window when it shows. Message
    thread, before the properties are first used. */
class SettingsFile
{
public:
    explicit SettingsFile (juce::ApplicationProperties& properties, juce::Time now = juce::Time::getCurrentTime());

    /** What the user is told; empty when the file was fine or absent. */
    [[nodiscard]] const juce::String& getNotice() const noexcept { return notice; }

    /** Shows the notice, if any, over the window without waiting for an answer. */
    void showNotice (juce::Component& window) const;

    static constexpr const char* noticeTitle = "Settings file kept aside";
    static constexpr const char* leftAsItIsTitle = "Settings file left as it is";
    static constexpr const char* stateKey = "filterState";

private:
    bool isSound (const juce::File& read, juce::ApplicationProperties& properties, juce::Time now);
    void startWithoutFile (juce::ApplicationProperties& properties, const juce::String& text);
    void tell (const char* noticeTitleToShow, const juce::String& text);

    juce::File file;
    juce::String programName;
    juce::String title;
    juce::String notice;
};
