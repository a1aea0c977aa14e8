#include "targets/standalone/SettingsFile.h"

#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
// The framework parses every value as XML when it saves, to store XML as XML. Text it would take
// for the start of a document must be text its own writer produced; anything that begins with a
// plain character is refused by its parser at once.
bool frameworkParsesSafely (const juce::String& value)
{
    if (! value.containsChar ('<'))
        return true;

    const auto first = value[0];
    return first > ' ' && first < 0x7f && first != '<';
}

std::optional<juce::MemoryBlock> readAtMost (const juce::File& file, std::size_t maxBytes)
{
    // The size is known before reading, so a huge file costs nothing; the read is bounded as well,
    // in case the file grows meanwhile.
    if (file.getSize() > (juce::int64) maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    if (bytes.getSize() > maxBytes || in.getStatus().failed())
        return std::nullopt;

    return bytes;
}

bool processorTakes (const juce::MemoryBlock& state)
{
    // The processor's own reader decides, as it will for the program's processor.
    KelvaroProcessor processor;
    return processor.readState (state.getData(), (int) state.getSize());
}
} // namespace

namespace settingsfile
{
std::unique_ptr<juce::XmlElement> readDocument (const char* bytes, std::size_t numBytes)
{
    if (numBytes > stateblob::maxBlobBytes)
        return {};

    auto tree = strictxml::read (bytes, numBytes, documentLimits, strictxml::References::frameworkWriter);
    if (tree == nullptr || tree->getTagName() != "PROPERTIES" || tree->getNumAttributes() != 0)
        return {};

    for (const auto* value : tree->getChildIterator())
        if (value->getTagName() != "VALUE" || ! frameworkParsesSafely (value->getStringAttribute ("val")))
            return {};

    const auto written = tree->toString();
    if (written.getNumBytesAsUTF8() != numBytes || std::memcmp (written.toRawUTF8(), bytes, numBytes) != 0)
        return {};

    return tree;
}

std::optional<juce::MemoryBlock> decodeBase64 (juce::StringRef text, std::size_t maxBytes)
{
    // The framework's alphabet; six bits a character, filling each byte from its lowest bit up.
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    const auto* s = text.text.getAddress();
    std::size_t i = 0;

    // The length in decimal, as the encoder writes it: no sign, no leading zero.
    if (s[0] < '0' || s[0] > '9' || (s[0] == '0' && s[1] != '.'))
        return std::nullopt;

    std::size_t length = 0;
    for (; s[i] >= '0' && s[i] <= '9'; ++i)
    {
        const auto digit = (std::size_t) (s[i] - '0');
        if (length > maxBytes / 10 || digit > maxBytes - length * 10)
            return std::nullopt;
        length = length * 10 + digit;
    }

    if (s[i++] != '.')
        return std::nullopt;

    // The characters are counted before anything is allocated: a length the text does not hold
    // costs nothing.
    const auto numChars = length / 3 * 4 + (length % 3 * 8 + 5) / 6;
    if (std::strlen (s + i) != numChars)
        return std::nullopt;

    juce::MemoryBlock bytes (length, true);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    std::uint32_t pending = 0;
    int pendingBits = 0;
    std::size_t written = 0;

    for (; s[i] != 0; ++i)
    {
        const char* found = std::strchr (alphabet, s[i]);
        if (found == nullptr)
            return std::nullopt;

        pending |= (std::uint32_t) (found - alphabet) << pendingBits;
        pendingBits += 6;

        if (pendingBits >= 8)
        {
            out[written++] = (std::uint8_t) (pending & 0xff);
            pending >>= 8;
            pendingBits -= 8;
        }
    }

    // The encoder leaves the last character's unused bits clear.
    if (pending != 0)
        return std::nullopt;

    return bytes;
}

std::optional<juce::File> keepAside (const juce::File& file, bool keepOriginal, juce::Time now)
{
    // A copy is written under a temporary name first, so that either way the final name is taken
    // in one step that fails when it exists (a hard link) and nothing earlier is replaced.
    juce::TemporaryFile copy (file);
    if (keepOriginal && ! file.copyFileTo (copy.getFile()))
        return std::nullopt;

    const auto& source = keepOriginal ? copy.getFile() : file;
    const auto base = file.getFileName() + ".damaged-" + now.formatted ("%Y-%m-%d-%H%M%S");

    for (int n = 1; n <= 1000; ++n)
    {
        const auto target = file.getSiblingFile (n == 1 ? base : base + "-" + juce::String (n));

        if (::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            source.deleteFile();
            return target;
        }

        if (errno == EEXIST)
            continue;

        // A file system without hard links: there the check and the move are two steps.
        if (! target.exists() && source.moveFileTo (target))
            return target;

        break;
    }

    return std::nullopt;
}
} // namespace settingsfile

SettingsFile::SettingsFile (juce::ApplicationProperties& properties, juce::Time now)
    : file (properties.getStorageParameters().getDefaultFile()),
      programName (properties.getStorageParameters().applicationName)
{
    // The framework reads a user and a common settings file, the common one as the user one's
    // fallback. With a folder under "~" as this program names it, the two are the same file.
    auto commonOptions = properties.getStorageParameters();
    commonOptions.commonToAllUsers = true;

    for (const auto& read : { file, commonOptions.getDefaultFile() })
        if (! isSound (read, properties, now))
            return;

    // The framework reads the checked files now; the processor's state in them is ours to decode.
    auto* user = properties.getUserSettings();
    auto* common = properties.getCommonSettings (false);

    const auto damagedState = [] (const juce::PropertySet* settings)
    {
        if (settings == nullptr || ! settings->containsKey (stateKey))
            return false;

        const auto state = settingsfile::decodeBase64 (settings->getValue (stateKey), stateblob::maxBlobBytes);
        return ! state || ! processorTakes (*state);
    };

    if (! damagedState (user) && ! damagedState (common))
        return;

    if (const auto aside = settingsfile::keepAside (file, true, now))
    {
        // Out of both: the common one is never saved over the user's, so in memory only.
        user->removeValue (stateKey);
        if (common != nullptr)
            common->getAllProperties().remove (stateKey);

        tell ("The equaliser's state in the settings file " + file.getFullPathName() + " is damaged: the faders start at "
              "their defaults, the audio and window settings are kept. The file as it was is kept as "
              + aside->getFullPathName() + ".");
    }
    else
    {
        startWithoutFile (properties, "The equaliser's state in the settings file " + file.getFullPathName() + " is damaged "
                                      "and the file could not be copied aside. The program starts with its default settings "
                                      "and leaves the file as it is.");
    }
}

bool SettingsFile::isSound (const juce::File& read, juce::ApplicationProperties& properties, juce::Time now)
{
    if (! read.existsAsFile())
        return true;

    if (const auto bytes = readAtMost (read, stateblob::maxBlobBytes))
        if (settingsfile::readDocument (static_cast<const char*> (bytes->getData()), bytes->getSize()) != nullptr)
            return true;

    if (const auto aside = settingsfile::keepAside (read, false, now))
        tell ("The settings file " + read.getFullPathName() + " is damaged and was not used. It is kept as "
              + aside->getFullPathName() + "; the program starts with its default settings.");
    else
        startWithoutFile (properties, "The settings file " + read.getFullPathName() + " is damaged and could not be moved aside. "
                                      "The program starts with its default settings and leaves the file as it is.");
    return false;
}

void SettingsFile::showNotice (juce::Component& window) const
{
    if (notice.isEmpty())
        return;

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (noticeTitle)
                                      .withMessage (notice)
                                      .withButton ("OK")
                                      .withAssociatedComponent (&window),
                                  nullptr);
}

void SettingsFile::startWithoutFile (juce::ApplicationProperties& properties, const juce::String& text)
{
    // Settings in a file that does not exist and is never written: the framework reads nothing,
    // and the damaged file stays as it is for the user to rescue.
    auto options = properties.getStorageParameters();
    options.folderName = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("kelvaro-unused-settings", {}, false)
                             .getFullPathName();
    options.doNotSave = true;
    properties.setStorageParameters (options);
    tell (text);
}

void SettingsFile::tell (const juce::String& text)
{
    notice = text;
    std::cerr << programName << ": " << text << std::endl;
}
