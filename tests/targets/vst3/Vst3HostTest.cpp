// The built VST3 bundle as a host sees it: loaded, described, automated, played and saved through
// JUCE's VST3 hosting, in a process that contains no product code apart from the plain engine.

#include "processor/EqEngine.h"
#include "processor/StateBlob.h"
#include "tests/support/FaceOnScreen.h"
#include "tests/support/FreshXServer.h"
#include "tests/support/XErrors.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would otherwise meet the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
const char* const parameterIds[] { "weight", "body", "box", "voice", "bite", "air", "stereo", "bypass" };
constexpr int numParameters = 8;
constexpr int stereoIndex = 6;
constexpr int bypassIndex = 7;
constexpr int maxBlockSize = 512;

juce::File bundleFile()
{
    return juce::File (KELVARO_VST3_BUNDLE);
}

// What the wrapper must present as VST3 parameter numbers: the 31-multiplier hash of the ID.
std::uint32_t vst3ParameterNumber (const char* id)
{
    std::uint32_t h = 0;
    for (auto* c = id; *c != 0; ++c)
        h = h * 31u + (std::uint32_t) (unsigned char) *c;
    return h & 0x7fffffffu;
}

std::uint32_t fourCharCode (const char* code)
{
    return ((std::uint32_t) (unsigned char) code[0] << 24) | ((std::uint32_t) (unsigned char) code[1] << 16)
         | ((std::uint32_t) (unsigned char) code[2] << 8) | (std::uint32_t) (unsigned char) code[3];
}

// JUCE's host names a VST3 class by this hash of its class ID's four words.
int hostUniqueIdForClassId (const std::array<std::uint32_t, 4>& words)
{
    std::uint32_t value = 0;
    for (auto w : words)
        value = value * 31u + w;
    return (int) value;
}

juce::OwnedArray<juce::PluginDescription> describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFile().getFullPathName());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate)
{
    const auto types = describeBundle();
    if (types.isEmpty())
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, maxBlockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "the host could not create the plug-in: " << error;
    return instance;
}

// The plug-in's own state as the host stores it: JUCE's host wraps the component's bytes in XML.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

std::uint32_t readLittleEndian32 (const juce::MemoryBlock& block, size_t offset)
{
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= (std::uint32_t) (std::uint8_t) block[offset + i] << (8 * i);
    return v;
}

// Natural units in the tests; the host speaks normalised values.
float normalisedFor (int index, float value)
{
    if (index == stereoIndex)
        return value / 2.0f;
    if (index == bypassIndex)
        return value;
    return (value + 3.0f) / 6.0f;
}

int indexOf (const char* id)
{
    for (int i = 0; i < numParameters; ++i)
        if (std::strcmp (parameterIds[i], id) == 0)
            return i;
    return -1;
}

class HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundleFile().isDirectory()) << bundleFile().getFullPathName();
        plugin = loadPlugin (48000.0);
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getParameters().size(), numParameters);
    }

    juce::AudioProcessorParameter& parameter (int index) const { return *plugin->getParameters()[index]; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST (Vst3Bundle, DescribesOneEffectWithTheProductsIdentityAndClassId)
{
    const auto types = describeBundle();
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types.getFirst();

    EXPECT_EQ (d.name, "Kelvaro VLB-350");
    EXPECT_EQ (d.manufacturerName, "Marrowind");
    EXPECT_EQ (d.version, "0.1.1");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    // The component's class ID from JUCE's fixed words and the maker and product codes; a build
    // that may replace a VST2 forms it from the VST2 ID instead.
    EXPECT_EQ (d.uniqueId, hostUniqueIdForClassId ({ 0xABCDEF01u, 0x9182FAEBu, fourCharCode ("Mrwd"), fourCharCode ("Kv35") }));
}

TEST_F (HostedPluginTest, OffersTheEightParametersInOrderWithNamesUnitsAndNumbers)
{
    struct Row
    {
        const char* name;
        const char* label;
        float defaultValue;
        int steps; // 0: continuous
    };
    const Row rows[numParameters] {
        { "Weight", "dB", 0.5f, 0 }, { "Body", "dB", 0.5f, 0 }, { "Box", "dB", 0.5f, 0 },     { "Voice", "dB", 0.5f, 0 },
        { "Bite", "dB", 0.5f, 0 },   { "Air", "dB", 0.5f, 0 },  { "Stereo", "", 0.0f, 3 }, { "Bypass", "", 0.0f, 2 },
    };

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        auto* hosted = plugin->getHostedParameter (i);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getName (64), rows[i].name);
        EXPECT_EQ (hosted->getLabel(), rows[i].label);
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3ParameterNumber (parameterIds[i])));
        EXPECT_FLOAT_EQ (hosted->getDefaultValue(), rows[i].defaultValue);
        EXPECT_FLOAT_EQ (hosted->getValue(), rows[i].defaultValue);
        EXPECT_TRUE (hosted->isAutomatable());
        EXPECT_EQ (hosted->isDiscrete(), rows[i].steps > 0);
        if (rows[i].steps > 0)
        {
            EXPECT_EQ (hosted->getNumSteps(), rows[i].steps);
        }
    }
}

TEST_F (HostedPluginTest, ShowsTheProductsValueTexts)
{
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    const Case cases[] {
        { 0, 0.5f, "0.00 dB" },
        { 0, 0.75f, "+1.50 dB" },
        { 1, 0.25f, "-1.50 dB" },
        { 2, 1.0f, "+3.00 dB" },
        { 3, 0.0f, "-3.00 dB" },
        { 4, 3.004f / 6.0f, "0.00 dB" },
        { 4, 2.996f / 6.0f, "0.00 dB" },
        { 5, 3.01f / 6.0f, "+0.01 dB" },
        { 5, 2.75f / 6.0f, "-0.25 dB" },
        { stereoIndex, 0.0f, "Both" },
        { stereoIndex, 0.5f, "Mid" },
        { stereoIndex, 1.0f, "Side" },
        { bypassIndex, 0.0f, "Off" },
        { bypassIndex, 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIds[c.index]) + " at " + juce::String (c.normalised));
        EXPECT_EQ (parameter (c.index).getText (c.normalised, 64), c.text);
    }

    // The text of the value the parameter holds follows a change from the host.
    parameter (0).setValue (0.75f);
    EXPECT_EQ (parameter (0).getCurrentValueAsText(), "+1.50 dB");
}

TEST_F (HostedPluginTest, BypassIsTheHostsBypassAndTheOnlyOne)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, &parameter (bypassIndex));
    EXPECT_EQ (bypass->getName (64), "Bypass");

    int namedBypass = 0;
    for (auto* p : plugin->getParameters())
        namedBypass += p->getName (64).containsIgnoreCase ("bypass") ? 1 : 0;
    EXPECT_EQ (namedBypass, 1);
}

// The component state is the processor's blob followed by JUCE's trailer, and a new instance
// restores every parameter from it.
TEST_F (HostedPluginTest, StateRoundTripsThroughTheHost)
{
    struct Setting
    {
        const char* id;
        float value; // natural units
    };
    const Setting settings[] { { "weight", 1.5f }, { "box", -1.2f }, { "bite", -3.0f }, { "air", 3.0f }, { "stereo", 2.0f }, { "bypass", 1.0f } };
    for (const auto& s : settings)
        parameter (indexOf (s.id)).setValue (normalisedFor (indexOf (s.id), s.value));

    const auto saved = componentState (*plugin);

    // The processor's blob: magic, length, UTF-8 XML, a zero byte.
    ASSERT_GT (saved.getSize(), 8u);
    const std::uint8_t magic[] { 0x56, 0x43, 0x32, 0x21 };
    EXPECT_EQ (std::memcmp (saved.getData(), magic, 4), 0) << "a VST2-style header would start differently";
    const auto xmlLength = (size_t) readLittleEndian32 (saved, 4);

    // JUCE's trailer: no private data of its own (the processor supplies the bypass), then the tag.
    const juce::String tag ("JUCEPrivateData");
    const size_t trailerLength = 16 + (size_t) tag.length();
    ASSERT_EQ (saved.getSize(), 8 + xmlLength + 1 + trailerLength);
    EXPECT_EQ (saved[8 + xmlLength], 0);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (saved[8 + xmlLength + 1 + i], 0) << "trailer byte " << i;
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + saved.getSize() - (size_t) tag.length(), tag.length()), tag);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) xmlLength));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STATE");
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        auto* param = xml->getChildByAttribute ("id", parameterIds[i]);
        ASSERT_NE (param, nullptr) << parameterIds[i];
        EXPECT_EQ (param->getTagName(), "PARAM");
        float expected = 0.0f;
        for (const auto& s : settings)
            if (indexOf (s.id) == i)
                expected = s.value;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), expected, 1.0e-6) << parameterIds[i];
    }

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    auto restored = loadPlugin (48000.0);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());

    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        auto* p = restored->getParameters()[i];
        EXPECT_NEAR (p->getValue(), parameter (i).getValue(), 1.0e-6f);
        EXPECT_EQ (p->getCurrentValueAsText(), parameter (i).getCurrentValueAsText());
    }
    EXPECT_TRUE (componentState (*restored).matches (saved.getData(), saved.getSize()));
}

//==============================================================================
// The component's state as a host hands it over: IComponent::setState with the host's own stream,
// whose bytes and answer the test controls.

/** A host's stream: the given bytes, then `fill` up to `size` bytes in all, made up as they are
    read so that a long one costs nothing. It may offer its size (ISizeableStream) or not, and may
    state a size other than the one it has, as some hosts do. Counts the bytes read from it. */
class HostStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit HostStream (std::vector<char> head = {}, bool sizeable = true, std::int64_t size = -1, std::int64_t statedSize = -1)
        : bytes (std::move (head)),
          length (size < 0 ? (std::int64_t) bytes.size() : size),
          stated (statedSize < 0 ? length : statedSize),
          offersSize (sizeable)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        *obj = nullptr;
        if (iidEqual (iid, Steinberg::FUnknown::iid) || iidEqual (iid, Steinberg::IBStream::iid))
            *obj = static_cast<Steinberg::IBStream*> (this);
        else if (offersSize && iidEqual (iid, Steinberg::ISizeableStream::iid))
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
        if (*obj == nullptr)
            return Steinberg::kNoInterface;
        addRef();
        return Steinberg::kResultOk;
    }

    // It lives on the test's stack: the count only has to be there.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto n = std::max<std::int64_t> (0, std::min<std::int64_t> ({ numBytes, length - position, piece }));
        auto* out = static_cast<char*> (buffer);
        for (std::int64_t i = 0; i < n; ++i)
            out[i] = position + i < (std::int64_t) bytes.size() ? bytes[(size_t) (position + i)] : fill;
        position += n;
        bytesRead += n;
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        const auto* in = static_cast<const char*> (buffer);
        if ((std::int64_t) bytes.size() < position + numBytes)
            bytes.resize ((size_t) (position + numBytes));
        std::copy (in, in + numBytes, bytes.begin() + position);
        position += numBytes;
        length = stated = std::max (length, position);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const std::int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : length;
        if (base + pos < 0)
            return Steinberg::kResultFalse;
        position = std::min<std::int64_t> (base + pos, length);
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = stated;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

    std::vector<char> bytes;
    std::int64_t bytesRead = 0;
    std::int64_t piece = std::numeric_limits<std::int64_t>::max(); // the most one read hands over

private:
    std::int64_t length, stated, position = 0;
    bool offersSize;
    char fill = 'x';
    Steinberg::uint32 references = 1;
};

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor final : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

std::vector<char> getComponentState (Steinberg::Vst::IComponent& component)
{
    HostStream stream;
    EXPECT_EQ (component.getState (&stream), Steinberg::kResultOk);
    return stream.bytes;
}

const char* const trailerTag = "JUCEPrivateData";

void appendLittleEndian64 (std::vector<char>& bytes, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (std::uint8_t) (v >> (8 * i)));
}

/** The framework's trailer after a processor's blob: a zero size, the private data, its size and
    the tag; `leadingSize` false leaves out the first. */
std::vector<char> withTrailer (std::vector<char> bytes, std::uint64_t privateSize, const std::vector<char>& privateData = {}, bool leadingSize = true)
{
    if (leadingSize)
        appendLittleEndian64 (bytes, 0);
    bytes.insert (bytes.end(), privateData.begin(), privateData.end());
    appendLittleEndian64 (bytes, privateSize);
    bytes.insert (bytes.end(), trailerTag, trailerTag + std::strlen (trailerTag));
    return bytes;
}

constexpr size_t trailerFrame = 16 + 15; // both sizes and the tag

/** A 200-byte state: a blob header whose text claims a million bytes and runs on to the trailer's
    size field without a zero byte, so a reader told the wrong length runs off the end. */
std::vector<char> twoHundredBytesClaiming (std::uint64_t privateSize)
{
    std::vector<char> bytes (200 - 8 - std::strlen (trailerTag), 'x');
    const std::uint32_t header[] { stateblob::magicNumber, 1000000u };
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = (char) (std::uint8_t) (header[i / 4] >> (8 * (i % 4)));
    return withTrailer (std::move (bytes), privateSize, {}, false);
}

class HostedComponentStateTest : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        ASSERT_FALSE (HasFatalFailure());
        component = componentOf (*plugin);
        ASSERT_NE (component, nullptr);
        defaults = getComponentState (*component);

        // A state unlike the defaults, saved by another instance.
        auto source = loadPlugin (48000.0);
        ASSERT_NE (source, nullptr);
        for (const auto& [id, value] : { std::pair { "weight", 1.5f }, { "air", -3.0f }, { "stereo", 2.0f } })
            source->getParameters()[indexOf (id)]->setValue (normalisedFor (indexOf (id), value));
        sound = getComponentState (*componentOf (*source));
        ASSERT_GT (sound.size(), trailerFrame + 8);
        blob.assign (sound.begin(), sound.end() - (std::ptrdiff_t) trailerFrame);
        ASSERT_EQ (withTrailer (blob, 0), sound) << "the framework's trailer has changed";
        ASSERT_NE (sound, defaults);
    }

    /** Hands the stream over from the defaults and checks the answer and that the state then held
        is the sound one when it loaded, the defaults untouched when it did not. */
    void expectLoad (HostStream& stream, bool loads)
    {
        HostStream reset (defaults);
        ASSERT_EQ (component->setState (&reset), Steinberg::kResultTrue);
        EXPECT_EQ (component->setState (&stream), loads ? Steinberg::kResultTrue : Steinberg::kResultFalse);
        EXPECT_EQ (getComponentState (*component), loads ? sound : defaults);
    }

    Steinberg::Vst::IComponent* component = nullptr;
    std::vector<char> defaults, sound, blob;
};

// The framework's trailer is parsed whatever its size field says, and never past the host's bytes;
// the AddressSanitizer build runs these too.
TEST_F (HostedComponentStateTest, TrailersAreReadWithinTheStateAndDamagedOnesRefused)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<char> (const std::vector<char>& blob)> state;
        bool loads;
    };
    const Case cases[] {
        { "the framework's own trailer", [] (const auto& b) { return withTrailer (b, 0); }, true },
        { "private data in the trailer", [] (const auto& b) { return withTrailer (b, 5, { 'p', 'r', 'i', 'v', '!' }); }, true },
        { "no trailer", [] (const auto& b) { return b; }, true },
        { "a size field larger than the state", [] (const auto&) { return twoHundredBytesClaiming (500); }, false },
        { "a size that wraps the length to a million", [] (const auto&) { return twoHundredBytesClaiming (200 - trailerFrame - 1000000); }, false },
        { "a size field of all ones", [] (const auto&) { return twoHundredBytesClaiming (~std::uint64_t { 0 }); }, false },
        { "a size field one byte too large", [] (const auto& b) { return withTrailer (b, b.size() + 1); }, false },
        { "the tag and one size alone", [] (const auto&) { return withTrailer ({}, 0, {}, false); }, false },
        { "a trailer and no blob", [] (const auto&) { return withTrailer ({}, 0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostStream stream (c.state (blob));
        expectLoad (stream, c.loads);
    }
}

// Past the processor's limit the state is refused after at most that much is read, whether the
// host's stream tells its size or not; a size a host states wrongly does not stop a sound state.
TEST_F (HostedComponentStateTest, StreamsAreReadNoFurtherThanTheLimit)
{
    const auto padded = [this] (size_t blobBytes)
    {
        auto b = blob;
        b.resize (blobBytes, 0); // after the text's zero byte: read by nobody
        return withTrailer (std::move (b), 0);
    };
    constexpr std::int64_t twoHundredMegabytes = std::int64_t { 200 } << 20;

    struct Case
    {
        const char* name;
        std::vector<char> head;
        std::int64_t size, statedSize;
        bool loads;
    };
    const Case cases[] {
        { "a blob at the limit", padded (stateblob::maxBlobBytes), -1, -1, true },
        { "a blob one byte over the limit", padded (stateblob::maxBlobBytes + 1), -1, -1, false },
        { "200 MB", withTrailer (blob, 0), twoHundredMegabytes, -1, false },
        { "the sound state said to be a terabyte", withTrailer (blob, 0), -1, std::int64_t { 1 } << 40, true },
    };

    for (const auto& c : cases)
    {
        for (const bool sizeable : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (sizeable ? ", sizeable stream" : ", stream of unknown size"));
            HostStream stream (c.head, sizeable, c.size, c.statedSize);
            expectLoad (stream, c.loads);
            EXPECT_LE (stream.bytesRead, (std::int64_t) stateblob::maxBlobBytes + 64 * 1024);
        }
    }
}

// A host may hand the state over a few bytes at a time, whether or not its stream tells its size.
TEST_F (HostedComponentStateTest, AStateHandedOverInPiecesLoadsWhole)
{
    for (const bool sizeable : { true, false })
    {
        for (const std::int64_t piece : { 1, 7, 100, 4096 })
        {
            SCOPED_TRACE ((sizeable ? "sizeable stream, pieces of " : "stream of unknown size, pieces of ") + std::to_string (piece));
            HostStream stream (sound, sizeable);
            stream.piece = piece;
            expectLoad (stream, true);
        }
    }
}

//==============================================================================
// Audio through the hosted plug-in against the engine run in this process, driven the way the
// processor drives it.

struct Change
{
    const char* id;
    float value; // natural units: dB, stereo index, bypass 0 or 1
};

struct Block
{
    int numSamples;
    std::vector<Change> changes;
};

// Gains move mid-ramp, the stereo mode flips, the bypass fades out over several blocks (960
// samples at 48 kHz) and back while the gains keep moving, block sizes vary off the 32-sample grid.
const std::vector<Block> script {
    { 512, {} },
    { 480, { { "weight", 1.5f }, { "air", -1.5f } } },
    { 333, {} },
    { 512, { { "stereo", 1.0f }, { "voice", 3.0f } } },
    { 64, { { "bypass", 1.0f } } },
    { 512, {} },
    { 512, {} },
    { 100, { { "box", -2.25f } } },
    { 512, { { "bypass", 0.0f }, { "stereo", 2.0f }, { "body", 0.75f } } },
    { 17, {} },
    { 512, { { "weight", -3.0f }, { "bite", 2.25f } } },
    { 300, { { "stereo", 0.0f } } },
    { 512, {} },
};

class EngineModel
{
public:
    void prepare (double sampleRate, bool stereo)
    {
        engine.prepare (sampleRate, stereo, gains.data(), mode, bypassed);
    }

    void set (const Change& c)
    {
        const auto index = indexOf (c.id);
        if (index == stereoIndex)
            mode = (int) c.value;
        else if (index == bypassIndex)
            bypassed = c.value > 0.5f;
        else
            gains[(size_t) index] = (double) c.value;
    }

    void process (float* left, float* right, int numSamples)
    {
        const juce::ScopedNoDenormals noDenormals;
        engine.setEngineTargets (gains.data(), mode);
        engine.dryMixTarget = bypassed ? 1.0 : 0.0;
        engine.process (left, right, numSamples);
    }

private:
    EqEngine engine;
    std::array<double, numBands> gains {};
    int mode = 0;
    bool bypassed = false;
};

struct AudioCase
{
    const char* name;
    int numChannels;
    double sampleRate;
};

void PrintTo (const AudioCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostedAudioTest : public ::testing::TestWithParam<AudioCase>
{
};

TEST_P (HostedAudioTest, OutputEqualsTheEngineBitForBit)
{
    const auto& cfg = GetParam();
    auto plugin = loadPlugin (cfg.sampleRate);
    ASSERT_NE (plugin, nullptr);

    const auto set = cfg.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    plugin->prepareToPlay (cfg.sampleRate, maxBlockSize);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), cfg.numChannels);

    EngineModel model;
    model.prepare (cfg.sampleRate, cfg.numChannels > 1);

    juce::Random random (0x4b763335);
    juce::MidiBuffer midi;
    int blockNumber = 0;

    for (const auto& block : script)
    {
        SCOPED_TRACE ("block " + juce::String (blockNumber++));
        for (const auto& c : block.changes)
        {
            const auto index = indexOf (c.id);
            const auto normalised = normalisedFor (index, c.value);
            ASSERT_EQ (index == stereoIndex ? normalised * 2.0f : index == bypassIndex ? normalised : normalised * 6.0f - 3.0f, c.value)
                << "the script's values must survive normalisation exactly";
            auto* p = index == bypassIndex ? plugin->getBypassParameter() : plugin->getParameters()[index];
            p->setValue (normalised);
            model.set (c);
        }

        juce::AudioBuffer<float> hosted (cfg.numChannels, block.numSamples);
        for (int ch = 0; ch < cfg.numChannels; ++ch)
            for (int n = 0; n < block.numSamples; ++n)
                hosted.setSample (ch, n, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
        juce::AudioBuffer<float> expected (hosted);

        plugin->processBlock (hosted, midi);
        model.process (expected.getWritePointer (0), cfg.numChannels > 1 ? expected.getWritePointer (1) : nullptr, block.numSamples);

        for (int ch = 0; ch < cfg.numChannels; ++ch)
        {
            const auto* got = hosted.getReadPointer (ch);
            const auto* want = expected.getReadPointer (ch);
            for (int n = 0; n < block.numSamples; ++n)
            {
                if (std::memcmp (got + n, want + n, sizeof (float)) != 0)
                {
                    ADD_FAILURE() << "channel " << ch << " sample " << n << ": plug-in " << got[n] << ", engine " << want[n];
                    break;
                }
            }
        }
    }

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Layouts,
                          HostedAudioTest,
                          ::testing::Values (AudioCase { "Stereo48k", 2, 48000.0 }, AudioCase { "Mono44k1", 1, 44100.0 }),
                          [] (const ::testing::TestParamInfo<AudioCase>& info) { return std::string (info.param.name); });

//==============================================================================
// The product's editor opened by the host: its face shown at two sizes and closed, and with the
// editor open the plug-in never changes a parameter or opens a gesture that the user did not.

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The screen's pixels of a component on the desktop, with the plug-in's embedded window in them. */
class ScreenPixels
{
public:
    ScreenPixels() : display (XOpenDisplay (nullptr)) {}
    ~ScreenPixels()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ScreenPixels (const ScreenPixels&) = delete;
    ScreenPixels& operator= (const ScreenPixels&) = delete;

    /** 0xRRGGBB at a point of the component's window, or nothing when it cannot be read. */
    std::optional<std::uint32_t> at (juce::Component& c, int x, int y) const
    {
        auto* peer = c.getPeer();
        if (display == nullptr || peer == nullptr)
            return std::nullopt;

        XSync (display, False);
        const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;
        const auto pixel = (std::uint32_t) (XGetPixel (image, 0, 0) & 0xffffff);
        XDestroyImage (image);
        return pixel;
    }

private:
    ::Display* display;
};

bool isPlate (std::optional<std::uint32_t> c)
{
    return c && testsupport::isPlate (*c);
}

bool isDark (std::optional<std::uint32_t> c)
{
    return c && testsupport::isDark (*c);
}

struct Vst3Editor
{
    explicit Vst3Editor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~Vst3Editor()
    {
        // JUCE 7.0.5's hosting side (XEmbedComponent) answers each resize of the plug-in's window
        // with a call posted to the message queue that holds a raw pointer to the embedding
        // component: let those run before the host closes the editor.
        pump (150);
        editor.reset();
        pump (20);
    }

    Vst3Editor (const Vst3Editor&) = delete;
    Vst3Editor& operator= (const Vst3Editor&) = delete;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** Runs the message loop until the condition holds: a loaded machine may take far longer than
    usual to paint or resize, so the deadline only bounds a failure. */
bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! done() && std::chrono::steady_clock::now() < deadline)
        pump (20);
    return done();
}

bool waitForPlate (const ScreenPixels& screen, juce::Component& c, int x, int y)
{
    return pumpUntil ([&] { return isPlate (screen.at (c, x, y)); });
}

class HostedEditorTest : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";
        HostedPluginTest::SetUp();
    }
};

TEST_F (HostedEditorTest, ShowsTheFaceAtTwoSizesAndClosesWithoutLeaksOrXErrors)
{
    ScreenPixels screen;
    {
        Vst3Editor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        auto& e = *open.editor;
        pump (300);
        testsupport::forgivenXErrors = 0;
        testsupport::forgiveXErrors(); // after both copies of the framework set theirs; kept

        EXPECT_EQ (e.getWidth(), 520);
        EXPECT_EQ (e.getHeight(), 416);
        EXPECT_TRUE (waitForPlate (screen, e, 60, 250)) << "the equaliser's plate";
        EXPECT_TRUE (isDark (screen.at (e, 200, 50))) << "the tape deck above it";
        EXPECT_TRUE (isDark (screen.at (e, 200, 390))) << "the CD player below it";

        // Twice the size: the plug-in takes it and draws its face across it.
        e.setSize (1040, 832);
        pump (100);
        EXPECT_EQ (e.getWidth(), 1040);
        EXPECT_EQ (e.getHeight(), 832);
        EXPECT_TRUE (waitForPlate (screen, e, 120, 500));
        EXPECT_TRUE (isDark (screen.at (e, 400, 100)));
        EXPECT_TRUE (isDark (screen.at (e, 400, 780)));

        // Never below the design size.
        e.setSize (300, 200);
        pumpUntil ([&] { return e.getWidth() >= 520 && e.getHeight() >= 416; });
        EXPECT_EQ (e.getWidth(), 520);
        EXPECT_EQ (e.getHeight(), 416);
    }
    EXPECT_EQ (testsupport::forgivenXErrors, 0);

    // Opening, resizing and closing it again and again holds on to nothing: one editor holds
    // megabytes of decoded art.
    const auto cycle = [this]
    {
        Vst3Editor open (*plugin);
        ASSERT_NE (open.editor, nullptr);
        pump (60);
        open.editor->setSize (780, 624);
        pump (60);
        open.editor->setSize (520, 416);
        pump (60);
    };
    for (int i = 0; i < 3; ++i)
        cycle();
    const auto settled = testsupport::heapInUse();
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_LT ((long) testsupport::heapInUse() - (long) settled, 256 * 1024) << "bytes";
    EXPECT_EQ (testsupport::forgivenXErrors, 0);
}

/** Whatever the plug-in tells the host of its parameters: changes and gestures. */
struct HostListener final : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { heard.add ("value " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { heard.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { heard.add ("end " + juce::String (index)); }

    juce::StringArray heard;
};

TEST_F (HostedEditorTest, TheEditorNeverSpeaksForTheUser)
{
    const Change stored[] { { "weight", 1.5f }, { "body", -0.75f }, { "box", 0.0f }, { "voice", 2.25f },
                            { "bite", -3.0f }, { "air", 3.0f }, { "stereo", 2.0f }, { "bypass", 1.0f } };
    for (const auto& c : stored)
        parameter (indexOf (c.id)).setValue (normalisedFor (indexOf (c.id), c.value));
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    enum class Editor { none, openedFirst, openedAfter };

    // What the host's listeners hear while it loads the state and then moves a fader, the selector
    // and the bypass, and whether the stored values arrived.
    const auto session = [&] (Editor editor)
    {
        auto instance = loadPlugin (48000.0);
        HostListener host;
        if (instance == nullptr)
            return host.heard;

        instance->addListener (&host);
        {
            std::unique_ptr<Vst3Editor> open;
            if (editor == Editor::openedFirst)
                open = std::make_unique<Vst3Editor> (*instance);
            instance->setStateInformation (state.getData(), (int) state.getSize());
            if (editor == Editor::openedAfter)
                open = std::make_unique<Vst3Editor> (*instance);
            EXPECT_TRUE (editor == Editor::none || open->editor != nullptr);
            pump (150);

            for (const auto& c : stored)
                EXPECT_NEAR (instance->getParameters()[indexOf (c.id)]->getValue(), normalisedFor (indexOf (c.id), c.value), 1e-6f) << c.id;

            host.heard.add ("--");
            auto& params = instance->getParameters();
            params[indexOf ("air")]->setValue (normalisedFor (indexOf ("air"), -1.0f));
            params[stereoIndex]->setValue (normalisedFor (stereoIndex, 1.0f));
            params[bypassIndex]->setValue (0.0f);
            pump (150); // a chance for an echo the editor should not send: nothing is awaited
            EXPECT_NEAR (params[stereoIndex]->getValue(), 0.5f, 1e-6f);
        }
        instance->removeListener (&host);
        return host.heard;
    };

    // The host tells its own listeners of the values that a loaded state brings; with the editor
    // open there must be nothing more: no value the plug-in sends, no gesture.
    const auto withoutEditor = session (Editor::none);
    ASSERT_TRUE (withoutEditor.contains ("--"));
    EXPECT_EQ (withoutEditor.indexOf ("--"), withoutEditor.size() - 1) << "a host change is not echoed";
    for (const auto& heard : withoutEditor)
        EXPECT_FALSE (heard.startsWith ("begin") || heard.startsWith ("end")) << heard;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const auto heard = session (round % 2 == 0 ? Editor::openedFirst : Editor::openedAfter);
        EXPECT_EQ (heard, withoutEditor) << heard.joinIntoString (", ");
        if (HasFailure())
            break;
    }
}

//==============================================================================
// A host on an X server with no window manager that keeps Xlib's default error handler, which
// ends the process on any X error: this program run again with bareDisplayChild, on a fresh
// server each time, since atoms that anything made before would live on in the server.

const char* const bareDisplayChild = "--editor-on-bare-display";

void say (const char* stage)
{
    std::printf ("%s\n", stage);
    std::fflush (stdout);
}

int openEditorOnBareDisplay()
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    auto instance = loadPlugin (48000.0);
    if (instance == nullptr)
        return 3;
    {
        Vst3Editor open (*instance);
        if (open.editor == nullptr)
            return 4;
        pump (300);
        say ("opened");
        open.editor->setSize (780, 624);
        pump (200);
        say ("resized");
    }
    say ("closed");
    return 0;
}

TEST (HostedEditorBareDisplay, AHostWithoutAWindowManagerSurvivesTheEditor)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto run = testsupport::runOnFreshXServer ({ self, bareDisplayChild });
    ASSERT_TRUE (run.started) << "no Xvfb";
    EXPECT_TRUE (run.exitedNormally) << run.output;
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "opened\nresized\nclosed\n");
}

//==============================================================================
// NaN and infinities from a host to every parameter, through the built bundle. One rule holds on
// both of the wrapper's paths (the audio stream while the host plays, and the edit controller,
// which the wrapper also follows while it is stopped): a NaN keeps the last finite value, an
// infinity is clamped to the end of the range, the bypass's included; the saved state holds what
// plays.

/** A transport that plays: the wrapper then takes values from the audio stream only. */
struct PlayingHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

TEST (HostedNonFiniteValues, EveryParameterPlaysByTheOneRule)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    const std::vector<Change> finite { { "weight", 1.5f }, { "air", -1.5f }, { "stereo", 1.0f } };
    const struct
    {
        const char* name;
        float sent;
        std::optional<float> gain, stereo, bypass; // what the rule makes of it; none: the last finite value
    } values[] { { "NaN", std::numeric_limits<float>::quiet_NaN(), {}, {}, {} },
                 { "+infinity", infinity, 3.0f, 2.0f, 1.0f },
                 { "-infinity", -infinity, -3.0f, 0.0f, 0.0f } };

    for (const auto& value : values)
    {
        for (const auto bypass : { 0.0f, 1.0f })
        {
            for (const auto playing : { true, false })
            {
                SCOPED_TRACE (testing::Message() << value.name << ", bypass " << bypass << (playing ? ", playing" : ", stopped"));
                auto plugin = loadPlugin (48000.0);
                ASSERT_NE (plugin, nullptr);
                PlayingHead head;
                if (playing)
                    plugin->setPlayHead (&head);
                const auto hostParameter = [&] (int index) { return index == bypassIndex ? plugin->getBypassParameter() : plugin->getParameters()[index]; };

                plugin->prepareToPlay (48000.0, maxBlockSize);
                EngineModel model;
                model.prepare (48000.0, true);
                auto settings = finite;
                settings.push_back ({ "bypass", bypass });
                std::map<std::string, float> held; // what each parameter must hold, where not its default
                for (const auto& c : settings)
                {
                    hostParameter (indexOf (c.id))->setValue (normalisedFor (indexOf (c.id), c.value));
                    model.set (c);
                    held[c.id] = c.value;
                }

                juce::Random random (0x696e6621);
                juce::MidiBuffer midi;
                // Past the bypass crossfade (960 samples at 48 kHz).
                for (int blockNumber = 0; blockNumber < 5; ++blockNumber)
                {
                    if (blockNumber == 1)
                    {
                        for (int i = 0; i < numParameters; ++i)
                        {
                            hostParameter (i)->setValue (value.sent);
                            const auto kept = i == bypassIndex ? value.bypass : i == stereoIndex ? value.stereo : value.gain;
                            if (kept)
                            {
                                model.set ({ parameterIds[i], *kept });
                                held[parameterIds[i]] = *kept;
                            }
                        }
                    }

                    juce::AudioBuffer<float> hosted (2, maxBlockSize);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int n = 0; n < maxBlockSize; ++n)
                            hosted.setSample (ch, n, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
                    juce::AudioBuffer<float> expected (hosted);

                    plugin->processBlock (hosted, midi);
                    model.process (expected.getWritePointer (0), expected.getWritePointer (1), maxBlockSize);

                    auto same = true;
                    for (int ch = 0; ch < 2 && same; ++ch)
                        same = std::memcmp (hosted.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * maxBlockSize) == 0;
                    if (! same)
                    {
                        // The other cases still run: each tells of its own path.
                        ADD_FAILURE() << "block " << blockNumber << ": the plug-in's output starts " << hosted.getSample (0, 0)
                                      << ", the engine's at the rule's values " << expected.getSample (0, 0);
                        break;
                    }
                }
                plugin->releaseResources();
                plugin->setPlayHead (nullptr);

                // The saved state holds what plays.
                const auto saved = componentState (*plugin);
                ASSERT_GT (saved.getSize(), 8u);
                const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) readLittleEndian32 (saved, 4)));
                ASSERT_NE (xml, nullptr);
                for (int i = 0; i < numParameters; ++i)
                {
                    const auto* param = xml->getChildByAttribute ("id", parameterIds[i]);
                    ASSERT_NE (param, nullptr) << parameterIds[i];
                    EXPECT_EQ (param->getStringAttribute ("value").getFloatValue(), held.count (parameterIds[i]) != 0 ? held[parameterIds[i]] : 0.0f)
                        << parameterIds[i];
                }
            }
        }
    }
}

} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], bareDisplayChild) == 0)
        return openEditorOnBareDisplay();

    ::testing::InitGoogleTest (&argc, argv);
    // Before either copy of the framework sets its own, so each restores this one when it goes.
    testsupport::forgiveXErrors();
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
