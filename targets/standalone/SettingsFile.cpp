#include "targets/standalone/SettingsFile.h"

#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

enum class Reading { done, tooLarge, failed };

Reading readAtMost (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes, juce::String& error)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = in.getStatus().getErrorMessage();
        return Reading::failed;
    }

    // The size is known before reading, so a huge file costs nothing; the read is bounded as well,
    // in case the file grows meanwhile.
    if (in.getTotalLength() > (juce::int64) maxBytes)
        return Reading::tooLarge;

    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    if (in.getStatus().failed())
    {
        error = in.getStatus().getErrorMessage();
        return Reading::failed;
    }

    return bytes.getSize() > maxBytes ? Reading::tooLarge : Reading::done;
}

enum class Naming { done, taken, failed };

// Gives the file the new name in one step that fails when the name is taken, so that nothing
// earlier is replaced. Done only when the old name is gone.
Naming takeName (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName(), to = target.getFullPathName();

    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return Naming::done;
    if (errno == EEXIST)
        return Naming::taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Naming::failed;

    // A file system that cannot: a hard link, then the old name removed. Where the old name
    // stays (a folder only the file's owner may remove from), the new one goes again if it can.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
    {
        if (::unlink (from.toRawUTF8()) == 0)
            return Naming::done;

        ::unlink (to.toRawUTF8());
        return Naming::failed;
    }
    if (errno == EEXIST)
        return Naming::taken;

    // Nor hard links: there the check and the move are two steps.
    return ! target.exists() && source.moveFileTo (target) ? Naming::done : Naming::failed;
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
    // in one step.
    juce::TemporaryFile copy (file);
    if (keepOriginal && ! file.copyFileTo (copy.getFile()))
        return std::nullopt;

    const auto& source = keepOriginal ? copy.getFile() : file;
    const auto base = file.getFileName() + ".damaged-" + now.formatted ("%Y-%m-%d-%H%M%S");

    for (int n = 1; n <= 1000; ++n)
    {
        const auto target = file.getSiblingFile (n == 1 ? base : base + "-" + juce::String (n));
        const auto naming = takeName (source, target);

        if (naming == Naming::done)
            return target;
        if (naming == Naming::failed)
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

        tell (noticeTitle, "The equaliser's state in the settings file " + file.getFullPathName() + " is damaged: the faders start at "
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

    juce::MemoryBlock bytes;
    juce::String error;
    const auto reading = readAtMost (read, stateblob::maxBlobBytes, bytes, error);

    // Not damaged, only out of reach (its permissions, say): once readable again it is used again.
    if (reading == Reading::failed)
    {
        startWithoutFile (properties, "The settings file " + read.getFullPathName() + " could not be read (" + error + "). "
                                      "The program starts with its default settings and leaves the file as it is.");
        return false;
    }

    if (reading == Reading::done && settingsfile::readDocument (static_cast<const char*> (bytes.getData()), bytes.getSize()) != nullptr)
        return true;

    if (const auto aside = settingsfile::keepAside (read, false, now))
        tell (noticeTitle, "The settings file " + read.getFullPathName() + " is damaged and was not used. It is kept as "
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
                                      .withTitle (title)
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
    tell (leftAsItIsTitle, text);
}

void SettingsFile::tell (const char* noticeTitleToShow, const juce::String& text)
{
    title = noticeTitleToShow;
    notice = text;
    std::cerr << programName << ": " << text << std::endl;
}
