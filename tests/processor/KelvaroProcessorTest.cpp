/*
 * Exercises the processor through its public surface: parameter order and ranges, bus layouts, the
 * saved state's bytes, and what readState accepts or refuses. It also covers non-finite parameter
 * values, the playhead clock, output metering, bypass, and the absence of allocations and locks
 * while processing. setParam drives parameters through normalised values as a host does, and
 * noiseBuffer gives seeded noise that repeats exactly for the same seed. blobWith and rawBlob
 * assemble state blobs: an 8-byte header of magic then text length, followed by the text. Prepared
 * sets a bus layout, then the rate and block size, then calls prepareToPlay before any block runs.
 * Results are compared bit for bit, and each state case starts from a fresh processor.
 */
#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Converts the plain value to 0..1 through the parameter's own range and sets it with host
// notification, so the tree's raw value follows. There is no null check, so the id must exist.
void setParam (KelvaroProcessor& p, const char* id, float plainValue)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

// Reads the plain value the parameter tree holds.
float plain (KelvaroProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Uniform noise in [-0.5, 0.5). The same seed, channel count and length always give the same
// samples, so a test can rebuild an input instead of keeping a copy.
juce::AudioBuffer<float> noiseBuffer (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            b.setSample (c, n, dist (rng));
    return b;
}

// Bitwise per channel; buffers of a different shape never compare equal.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The level is summed with several accumulators: a serial sum may round one float ulp away.
bool withinOneUlp (float serial, float published)
{
    // Accepts the serial value or either neighbouring float.
    return published == serial || published == std::nextafter (serial, INFINITY) || published == std::nextafter (serial, -INFINITY);
}

juce::MemoryBlock stateOf (KelvaroProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Writes magic and length as 32-bit ints, then the UTF-8 text and a closing zero byte. A
// consistent blob is therefore 9 bytes longer than its text. The length field may be set to
// disagree with the text.
juce::MemoryBlock blobWith (uint32_t magic, uint32_t length, const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

// A blob around any bytes, which a juce::String could not carry (invalid UTF-8, zero bytes).
juce::MemoryBlock rawBlob (const std::string& text, uint32_t length)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The same magic as blobWith's valid blobs. No closing zero is added, and the length is
    // written as given.
    out.writeInt (0x21324356);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    return block;
}

// Length field equal to the text's byte count.
juce::MemoryBlock rawBlob (const std::string& text) { return rawBlob (text, (uint32_t) text.size()); }

std::string stateText (const std::string& params)
{
    // The declaration and STATE root, in the same single-line form the processor saves.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>" + params + "</STATE>";
}

std::string repeated (const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Returns whatever position a test stores; an empty Optional stands for a host that gives no
// position.
struct FixedPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

struct Prepared
{
    KelvaroProcessor processor;
    juce::MidiBuffer midi;

    // Defaults to 512-sample blocks at 48 kHz; any channel count other than 1 gives stereo. The
    // layout must be accepted before preparing, hence the check.
    explicit Prepared (int channels = 2, double rate = 48000.0)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        Layout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    void run (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); }
};
} // namespace

TEST (KelvaroProcessor, GainValueTexts)
{
    // Two decimals and a plus sign on positive values. Values that round to zero carry no sign, so
    // ±0.004 gives "0.00 dB".
    const std::pair<float, const char*> cases[] { { 0.0f, "0.00 dB" }, { 0.004f, "0.00 dB" }, { -0.004f, "0.00 dB" },
                                                  { 0.01f, "+0.01 dB" }, { 1.5f, "+1.50 dB" }, { 3.0f, "+3.00 dB" },
                                                  { -3.0f, "-3.00 dB" }, { -0.25f, "-0.25 dB" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (KelvaroProcessor::gainToText (value, 2), text) << value;

    KelvaroProcessor p;
    auto* voice = p.apvts.getParameter ("voice");
    // The parameter's own text must follow gainToText's formatting.
    EXPECT_EQ (voice->getText (voice->convertTo0to1 (1.5f), 1024), "+1.50 dB");
    EXPECT_EQ (voice->getLabel(), "dB");
}

TEST (KelvaroProcessor, ParametersInHostOrder)
{
    KelvaroProcessor p;
    const auto& params = p.getParameters();
    // Host order is six gains, then the stereo choice, then bypass.
    const char* ids[] { "weight", "body", "box", "voice", "bite", "air", "stereo", "bypass" };
    const char* names[] { "Weight", "Body", "Box", "Voice", "Bite", "Air", "Stereo", "Bypass" };
    ASSERT_EQ (params.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), ids[i]);
        EXPECT_EQ (withId->getName (64), names[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_FALSE (withId->isOrientationInverted());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (withId->getLabel(), i < 6 ? "dB" : "") << ids[i];
    }
    // The six gains share one linear range of -3 to +3 dB, so the default normalised 0.5 maps to
    // -3 + 0.5 × 6 = 0 dB.
    for (int i = 0; i < 6; ++i)
    {
        auto* gain = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (gain, nullptr);
        EXPECT_EQ (gain->range.start, -3.0f);
        EXPECT_EQ (gain->range.end, 3.0f);
        EXPECT_EQ (gain->range.interval, 0.0f);
        EXPECT_EQ (gain->range.skew, 1.0f);
        EXPECT_FALSE (gain->range.symmetricSkew);
        EXPECT_EQ (gain->get(), 0.0f);
        EXPECT_EQ (params[i]->getDefaultValue(), 0.5f);
        EXPECT_EQ (params[i]->getText (params[i]->getDefaultValue(), 1024), "0.00 dB");
    }
    auto* stereo = dynamic_cast<juce::AudioParameterChoice*> (params[6]);
    ASSERT_NE (stereo, nullptr);
    // Choice index 0, "Both", is the default and normalises to 0.
    EXPECT_EQ (stereo->choices, (juce::StringArray { "Both", "Mid", "Side" }));
    EXPECT_EQ (stereo->getIndex(), 0);
    EXPECT_EQ (params[6]->getDefaultValue(), 0.0f);
    EXPECT_EQ (stereo->getCurrentValueAsText(), "Both");
    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (params[7]);
    ASSERT_NE (bypass, nullptr);
    EXPECT_FALSE (bypass->get());
    EXPECT_EQ (params[7]->getDefaultValue(), 0.0f);
    // The last parameter in host order is the one reported to hosts as the bypass.
    EXPECT_EQ (p.getBypassParameter(), params[7]);
    EXPECT_EQ (p.getName(), "Kelvaro VLB-350");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (KelvaroProcessor, BusLayouts)
{
    using S = juce::AudioChannelSet;
    struct Case
    {
        S in, out;
        bool supported;
    };
    // Only matching mono or stereo pairs are accepted; mixed, disabled and surround layouts are
    // refused.
    const Case cases[] { { S::mono(), S::mono(), true }, { S::stereo(), S::stereo(), true },
                         { S::mono(), S::stereo(), false }, { S::stereo(), S::mono(), false },
                         { S::disabled(), S::stereo(), false }, { S::create5point1(), S::create5point1(), false } };
    KelvaroProcessor p;
    for (const auto& c : cases)
    {
        Layout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    // Before any layout change, the main bus is stereo.
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (KelvaroProcessor, StateBlobLayout)
{
    KelvaroProcessor p;
    const auto blob = stateOf (p);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    // The magic number, least significant byte first, as MemoryOutputStream::writeInt writes it.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts the text alone: the total size less the 8-byte header and the
    // closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Hosts keep these bytes in their projects: the framework's single-line XML, one PARAM each.
    const juce::String xml = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) blob.getSize() - 9);
    // PARAMs appear sorted by id rather than in host order. Each value is the plain value, so
    // stereo's "Both" is written as 0.0.
    EXPECT_EQ (xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>"
                    "<PARAM id=\"air\" value=\"0.0\"/><PARAM id=\"bite\" value=\"0.0\"/>"
                    "<PARAM id=\"body\" value=\"0.0\"/><PARAM id=\"box\" value=\"0.0\"/>"
                    "<PARAM id=\"bypass\" value=\"0.0\"/><PARAM id=\"stereo\" value=\"0.0\"/>"
                    "<PARAM id=\"voice\" value=\"0.0\"/><PARAM id=\"weight\" value=\"0.0\"/></STATE>");
}

TEST (KelvaroProcessor, StateRestoresIntoANewInstance)
{
    KelvaroProcessor a;
    // Every parameter is moved off its default, including stereo to index 2 and bypass on, so any
    // lost value would show.
    const std::pair<const char*, float> values[] { { "weight", 1.5f }, { "body", -2.25f }, { "box", 3.0f }, { "voice", -3.0f },
                                                   { "bite", 0.5f }, { "air", -0.75f }, { "stereo", 2.0f }, { "bypass", 1.0f } };
    for (const auto& [id, v] : values)
        setParam (a, id, v);

    KelvaroProcessor b;
    const auto blob = stateOf (a);
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    for (const auto& [id, v] : values)
        EXPECT_FLOAT_EQ (plain (b, id), v) << id;

    // Same bytes back out: nothing is lost or added on the way through.
    EXPECT_EQ (stateOf (b), blob);
}

TEST (KelvaroProcessor, DamagedOrForeignStateChangesNothing)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE><PARAM id=\"air\" value=\"2.0\"/></STATE>";
    const auto len = (uint32_t) good.getNumBytesAsUTF8();
    // The reference blob the damaged cases are built around; it sets air to 2.0.
    const auto valid = blobWith (0x21324356, len, good);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    std::vector<Case> cases {
        { "8 bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "length 0", blobWith (0x21324356, 0, good) },
        { "length with the top bit", blobWith (0x21324356, 0x80000000u | len, good) },
        { "wrong magic", blobWith (0x21324357, len, good) },
        { "not XML", blobWith (0x21324356, 12, "hello world!") },
        { "another root", blobWith (0x21324356, len, good.replace ("STATE", "OTHER")) },

        // Text the framework's own reader would step past the end of, or loop on for ever.
        { "text ending in a UTF-8 lead byte", rawBlob ("<S>\xE9") },
        { "text ending in a cut 3-byte sequence", rawBlob (stateText ("") + "\xE2\x82") },
        { "an overlong UTF-8 form", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\xC0\x80\"/>")) },
        { "a UTF-8 surrogate", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\xED\xA0\x80\"/>")) },
        { "a code point past U+10FFFF", rawBlob (stateText ("<!-- \xF4\x90\x80\x80 --><PARAM id=\"air\" value=\"2.0\"/>")) },
        { "a zero byte inside the text", rawBlob (std::string ("<STATE>") + '\0' + "<PARAM id=\"air\" value=\"2.0\"/></STATE>") },

        // Not well-formed: the forgiving reader would reset what it could not read.
        { "one changed byte between attributes", rawBlob (stateText ("<PARAM id=\"air\"Xvalue=\"2.0\"/>")) },
        { "a missing >", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/")) },
        { "mismatched tags", rawBlob ("<STATE><PARAM id=\"air\" value=\"2.0\"/></STAT>") },
        { "an unquoted attribute", rawBlob (stateText ("<PARAM id=air value=\"2.0\"/>")) },
        { "a second root", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/>") + "<STATE/>") },
        { "an undefined entity", rawBlob (stateText ("<PARAM id=\"air\" value=\"&two;\"/>")) },
        { "a length field that cuts the text", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/>"), 60) },
        { "only the declaration", rawBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") },

        // Well-formed, but where unbounded work or expansion would live.
        { "a document type declaration", rawBlob ("<!DOCTYPE STATE [<!ENTITY two \"2.0\">]>"
                                                  + stateText ("<PARAM id=\"air\" value=\"&two;\"/>")) },
        { "nested deeper than the reader's limit", rawBlob (stateText (repeated ("<a>", 15) + "<PARAM id=\"air\" value=\"2.0\"/>"
                                                                        + repeated ("</a>", 15))) },
        { "more elements than the reader's limit", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/>" + repeated ("<a/>", 1023))) },
        { "more attributes than the reader's limit", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/>"
                                                                          + repeated ("<a b=\"\" c=\"\" d=\"\" e=\"\" f=\"\"/>", 1022))) },

        { "binary data claiming gigabytes", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/><X base64:data=\"2000000000.AAAA\"/>")) },

        // Numbers that are not finite, which the parameters' ranges let through.
        { "value nan", rawBlob (stateText ("<PARAM id=\"air\" value=\"nan\"/>")) },
        { "value nan0", rawBlob (stateText ("<PARAM id=\"air\" value=\"nan0\"/>")) },
        { "value inf", rawBlob (stateText ("<PARAM id=\"air\" value=\"inf\"/>")) },
        { "value -inf", rawBlob (stateText ("<PARAM id=\"air\" value=\"-inf\"/>")) },
        { "value 1e999", rawBlob (stateText ("<PARAM id=\"air\" value=\"1e999\"/>")) },
        { "an exponent of ten digits", rawBlob (stateText ("<PARAM id=\"air\" value=\"0.5e3088888888\"/>")) },
        { "a negative exponent of ten digits", rawBlob (stateText ("<PARAM id=\"air\" value=\"2E-1000000000\"/>")) },
        { "a NaN among good values", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/><PARAM id=\"stereo\" value=\"nan\"/>")) },
        { "a NaN on a second element with the same id", rawBlob (stateText ("<PARAM id=\"air\" value=\"2.0\"/><X id=\"air\" value=\"nan\"/>")) },
    };
    // air and stereo start off their defaults, so a reset to defaults or a partial read would
    // change the saved bytes. Both setStateInformation and readState are driven. readState must
    // return false, and the state must be byte-identical afterwards.
    for (const auto& c : cases)
    {
        KelvaroProcessor p;
        setParam (p, "air", -1.0f);
        setParam (p, "stereo", 1.0f);
        const auto before = stateOf (p);
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_FLOAT_EQ (plain (p, "air"), -1.0f) << c.what;
        EXPECT_FALSE (p.readState (c.blob.getData(), (int) c.blob.getSize())) << c.what;
        EXPECT_EQ (stateOf (p), before) << c.what;
    }

    KelvaroProcessor p;
    // The untouched reference blob is accepted and sets air.
    p.setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_FLOAT_EQ (plain (p, "air"), 2.0f);

    // Root letter case is ignored, and the closing zero byte is not required.
    KelvaroProcessor lower;
    const auto lowerBlob = blobWith (0x21324356, len, good.replace ("STATE", "state"));
    // The size passed excludes the closing zero, so the text ends exactly where the length field
    // says.
    lower.setStateInformation (lowerBlob.getData(), (int) lowerBlob.getSize() - 1);
    EXPECT_FLOAT_EQ (plain (lower, "air"), 2.0f);
}

TEST (KelvaroProcessor, WellFormedStatesAreTakenWithValuesClamped)
{
    // Builds the air PARAM around any value text.
    const auto air = [] (const char* value) { return "<PARAM id=\"air\" value=\"" + std::string (value) + "\"/>"; };
    const auto text = stateText (air ("2.0"));

    // A length field longer than the text is accepted when a zero byte or the blob's end comes
    // first, and bytes past the length are ignored. Out-of-range values clamp: 7 and 1e30 become
    // 3, and -1e300, beyond a float, becomes -3. "20e-000000000000001" is 20 × 10⁻¹ = 2.0 however
    // many zeros lead the exponent.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
        float expectedAir;
    } cases[] {
        { "a length field beyond the text and its zero", rawBlob (text + '\0', 4096), 2.0f },
        { "a length field beyond the text, no zero", rawBlob (text, (uint32_t) text.size() + 1), 2.0f },
        { "bytes after the length field's end", rawBlob (text + "garbage \xFF", (uint32_t) text.size()), 2.0f },
        { "a processing instruction followed by text", rawBlob ("<STATE><?a?>x" + air ("2.0") + "</STATE>"), 2.0f },
        { "comments, CDATA and a character reference", rawBlob ("<!-- saved --><STATE><![CDATA[<x>]]>" + air ("&#50;.0") + "</STATE>"),
          2.0f },
        { "multi-byte UTF-8 in another element", rawBlob (stateText ("<NOTE text=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x9A\"/>" + air ("2.0"))), 2.0f },
        { "the deepest nesting allowed", rawBlob (stateText (repeated ("<a>", 15) + repeated ("</a>", 15) + air ("2.0"))), 2.0f },
        { "above the range", rawBlob (stateText (air ("7"))), 3.0f },
        { "far above the range", rawBlob (stateText (air ("1e30"))), 3.0f },
        { "below the range, beyond a float", rawBlob (stateText (air ("-1e300"))), -3.0f },
        { "an exponent with many leading zeros", rawBlob (stateText (air ("20e-000000000000001"))), 2.0f },
    };

    for (const auto& c : cases)
    {
        KelvaroProcessor p;
        // air starts at -1, so a case that left it untouched would fail the value check.
        setParam (p, "air", -1.0f);
        EXPECT_TRUE (p.readState (c.blob.getData(), (int) c.blob.getSize())) << c.what;
        EXPECT_FLOAT_EQ (plain (p, "air"), c.expectedAir) << c.what;
    }
}

TEST (KelvaroProcessor, TakenStatesSaveAsTheirEightValuesAlone)
{
    // Whatever else a taken blob holds is not saved again: the framework adds a PARAM for each
    // parameter a blob lacks, so carried content could push the save past the reader's limits.
    const auto param = [] (const char* id, const char* value) { return "<PARAM id=\"" + std::string (id) + "\" value=\"" + value + "\"/>"; };
    // Seven of the eight parameters, with air left out.
    const auto sevenParams = param ("weight", "1.5") + param ("body", "-3") + param ("box", "3") + param ("voice", "0")
                           + param ("bite", "-1.5") + param ("stereo", "2") + param ("bypass", "1");
    std::string manyAttributes;
    // Attributes a0 to a4089, each with an empty value.
    for (int i = 0; i < 4090; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";

    // Each blob is accepted but carries more than the eight values: many children, many
    // attributes, a 100 kB unknown attribute, an extra attribute on a PARAM, or a lower-case root.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] {
        { "the root and 1016 empty children", rawBlob ("<STATE>" + repeated ("<a/>", 1016) + "</STATE>") },
        { "seven PARAMs and 1016 empty children", rawBlob ("<STATE>" + sevenParams + repeated ("<a/>", 1016) + "</STATE>") },
        { "4090 attributes on the root", rawBlob ("<STATE" + manyAttributes + ">" + param ("air", "3") + "</STATE>") },
        { "an unknown attribute of 100 kB", rawBlob (stateText (param ("air", "1.5") + "<NOTE text=\"" + std::string (100000, 'x') + "\"/>")) },
        { "attributes on a PARAM", rawBlob (stateText ("<PARAM id=\"air\" value=\"0\" extra=\"1\"/>")) },
        { "a root in lower case", rawBlob ("<state>" + sevenParams + "</state>") },
    };

    for (const auto& c : cases)
    {
        KelvaroProcessor p;
        setParam (p, "air", -1.5f);
        setParam (p, "stereo", 1.0f);
        ASSERT_TRUE (p.readState (c.blob.getData(), (int) c.blob.getSize())) << c.what;
        const auto saved = stateOf (p);

        // The same bytes as a processor that was only ever set to these values. (Each value
        // above survives the parameters' normalisation exactly.)
        KelvaroProcessor same;
        // Copies each parameter's plain value, whatever readState left it at, into a processor
        // that never read a blob.
        for (auto* parameter : p.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
            setParam (same, id.toRawUTF8(), plain (p, id.toRawUTF8()));
        }
        // The save after reading must match the save from plain settings.
        EXPECT_EQ (saved.toString(), stateOf (same).toString()) << c.what;

        KelvaroProcessor reloaded;
        // The save must itself load and restore every value exactly.
        EXPECT_TRUE (reloaded.readState (saved.getData(), (int) saved.getSize())) << c.what;
        for (auto* parameter : p.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
            EXPECT_EQ (plain (reloaded, id.toRawUTF8()), plain (p, id.toRawUTF8())) << c.what << ": " << id;
        }
    }
}

TEST (KelvaroProcessor, StatesOverTheSizeLimitAreRefusedOnTheirLength)
{
    // A valid state padded with a comment to the given size in bytes.
    const auto paddedTo = [] (std::size_t size)
    {
        const auto start = stateText ("<PARAM id=\"air\" value=\"1.5\"/><!--");
        const std::string end = "--></STATE>";
        // The text is size − 8 bytes. With rawBlob's 8-byte header and no closing zero, the blob
        // is then exactly size bytes long. size must exceed 8 plus both fixed parts.
        const auto text = start + std::string (size - 8 - start.size() - end.size(), ' ') + end;
        return rawBlob (text);
    };

    KelvaroProcessor p;
    setParam (p, "air", -1.5f);
    const auto before = stateOf (p);

    // One byte over the limit is refused although the text is well-formed, and setStateInformation
    // then leaves the state untouched.
    const auto over = paddedTo (stateblob::maxBlobBytes + 1);
    EXPECT_FALSE (p.readState (over.getData(), (int) over.getSize()));
    p.setStateInformation (over.getData(), (int) over.getSize());
    EXPECT_EQ (stateOf (p), before);

    // A blob of exactly maxBlobBytes is accepted.
    const auto atTheLimit = paddedTo (stateblob::maxBlobBytes);
    ASSERT_EQ (atTheLimit.getSize(), stateblob::maxBlobBytes);
    EXPECT_TRUE (p.readState (atTheLimit.getData(), (int) atTheLimit.getSize()));
    EXPECT_EQ (plain (p, "air"), 1.5f);
}

TEST (KelvaroProcessor, ANaNKeepsTheLastFiniteValueAndAnInfinityIsClamped)
{
    Prepared p;
    // All eight parameters are moved off their defaults.
    const std::pair<const char*, float> values[] { { "weight", 1.5f }, { "body", -2.25f }, { "box", 3.0f }, { "voice", -3.0f },
                                                   { "bite", 1.5f }, { "air", -0.75f }, { "stereo", 2.0f }, { "bypass", 1.0f } };
    for (const auto& [id, v] : values)
        setParam (p.processor, id, v);

    // Through the host's call, with listeners, and through the bare setValue a wrapper may use.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN sent through either call leaves both the plain and the normalised value as they were.
    for (const auto& [id, v] : values)
    {
        auto* parameter = p.processor.apvts.getParameter (id);
        const auto normalised = parameter->getValue();
        parameter->setValueNotifyingHost (nan);
        EXPECT_EQ (plain (p.processor, id), v) << id;
        EXPECT_EQ (parameter->getValue(), normalised) << id;
        parameter->setValue (nan);
        EXPECT_EQ (parameter->getValue(), normalised) << id;
    }

    // An infinity, like any value beyond 0 to 1, is clamped to the nearer end of the range, the
    // switch's included: from either end, through either call.
    const auto infinity = std::numeric_limits<float>::infinity();
    // Pairs of the value sent and the normalised value expected after it.
    const std::pair<float, float> beyond[] { { infinity, 1.0f }, { -infinity, 0.0f }, { 1.5f, 1.0f }, { -0.5f, 0.0f } };
    for (const auto& [id, v] : values)
    {
        auto* parameter = p.processor.apvts.getParameter (id);
        for (const auto& [sent, clamped] : beyond)
        {
            for (const auto start : { 0.0f, 1.0f })
            {
                for (const auto notifying : { true, false })
                {
                    SCOPED_TRACE (testing::Message() << id << ": " << sent << " after " << start << (notifying ? ", notifying" : ", bare"));
                    parameter->setValueNotifyingHost (start);
                    if (notifying)
                        parameter->setValueNotifyingHost (sent);
                    else
                        parameter->setValue (sent);
                    EXPECT_EQ (parameter->getValue(), clamped);
                    if (notifying)
                    {
                        // Only the notifying call is checked against the plain value; for example
                        // air sent +inf clamps to 1, which is +3 dB.
                        EXPECT_EQ (plain (p.processor, id), parameter->convertFrom0to1 (clamped));
                    }
                }
            }
        }
    }

    for (const auto& [id, v] : values)
        setParam (p.processor, id, v);
    // Bypass is turned off so this block is really equalised, with every band at its setting.
    setParam (p.processor, "bypass", 0.0f);
    auto block = noiseBuffer (2, 512, 3);
    p.run (block);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < block.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (block.getSample (c, n))) << c << ", " << n;

    const auto saved = stateOf (p.processor);
    KelvaroProcessor reloaded;
    // After all those calls the save must still load, with weight back at its restored 1.5.
    EXPECT_TRUE (reloaded.readState (saved.getData(), (int) saved.getSize()));
    EXPECT_EQ (plain (reloaded, "weight"), 1.5f);
}

TEST (KelvaroProcessor, PlaybackClockFollowsThePlayHead)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    auto withSamples = [] (int64_t s) { Info i; i.setTimeInSamples (s); return i; };
    // A position with both times: 5.0 s, and 48000 samples that would give 1.0 s at 48 kHz. The
    // result shows which of the two is used.
    auto withBoth = [] { Info i; i.setTimeInSeconds (5.0); i.setTimeInSamples (48000); return i; };

    Prepared p;
    FixedPlayHead head;
    p.processor.setPlayHead (&head);
    juce::AudioBuffer<float> block (2, 64);

    head.position = withSamples (96000);
    p.run (block);
    EXPECT_TRUE (p.processor.positionValid.load());
    // Only samples are given: 96000 / 48000 = 2.0 s.
    EXPECT_EQ (p.processor.transportSeconds.load(), 2.0);

    head.position = withBoth();
    p.run (block);
    // With both times present, the seconds field wins.
    EXPECT_EQ (p.processor.transportSeconds.load(), 5.0);

    // A position holding neither time still counts as valid, and the last time is kept.
    head.position = Info {};
    p.run (block);
    EXPECT_TRUE (p.processor.positionValid.load());
    EXPECT_EQ (p.processor.transportSeconds.load(), 5.0);

    // An empty Optional means no position at all.
    head.position = {};
    p.run (block);
    EXPECT_FALSE (p.processor.positionValid.load());

    // With no playhead the position is invalid, but the last time is kept.
    p.processor.setPlayHead (nullptr);
    head.position = withSamples (1);
    p.run (block);
    EXPECT_FALSE (p.processor.positionValid.load());
    EXPECT_EQ (p.processor.transportSeconds.load(), 5.0);
    // Five blocks of 64 samples are counted, whatever the playhead reported.
    EXPECT_EQ (p.processor.samplesProcessed.load(), 5 * 64);
}

TEST (KelvaroProcessor, EmptyBlocksOnlyMoveTheClock)
{
    Prepared p;
    setParam (p.processor, "voice", 3.0f);
    auto b = noiseBuffer (2, 256, 1);
    p.run (b);
    const float level = p.processor.outputLevel.load();
    ASSERT_GT (level, 0.0f);

    FixedPlayHead head;
    head.position = juce::AudioPlayHead::PositionInfo {};
    head.position->setTimeInSeconds (1.25);
    p.processor.setPlayHead (&head);

    // A block with no samples still reads the playhead's 1.25 s, but it adds nothing to the sample
    // count and leaves the level alone.
    juce::AudioBuffer<float> noSamples (2, 0);
    p.run (noSamples);
    EXPECT_EQ (p.processor.samplesProcessed.load(), 256);
    EXPECT_EQ (p.processor.transportSeconds.load(), 1.25);
    EXPECT_EQ (p.processor.outputLevel.load(), level);

    const auto phase = p.processor.engine.subBlockPhase;
    // Zero channels but 512 samples: the count advances by 512, while the level and the engine's
    // subBlockPhase stay put.
    juce::AudioBuffer<float> noChannels (0, 512);
    p.run (noChannels);
    EXPECT_EQ (p.processor.samplesProcessed.load(), 256 + 512);
    EXPECT_EQ (p.processor.outputLevel.load(), level);
    EXPECT_EQ (p.processor.engine.subBlockPhase, phase);
}

TEST (KelvaroProcessor, OutputLevelIsMeasuredOnTheOutput)
{
    struct Case
    {
        const char* what;
        int channels;
        std::vector<std::pair<const char*, float>> settings;
        bool passesDry;
    };
    const Case cases[] {
        { "mono, equalised", 1, { { "box", 2.0f } }, false },
        { "stereo, flat", 2, {}, true },
        { "stereo, bypassed", 2, { { "bite", 3.0f }, { "bypass", 1.0f } }, true },
        { "stereo, equalised", 2, { { "weight", 3.0f }, { "air", 3.0f } }, false },
    };
    for (const auto& c : cases)
    {
        Prepared p (c.channels);
        for (const auto& [id, value] : c.settings)
            setParam (p.processor, id, value);
        p.processor.prepareToPlay (48000.0, 512);

        auto b = noiseBuffer (c.channels, 512, 3);
        const auto in = b;
        p.run (b);
        // Flat and bypassed cases must leave the samples bit-identical.
        EXPECT_EQ (sameSamples (b, in), c.passesDry) << c.what;

        // sqrt of the mean of the channels' squared RMS levels, taken on what came out.
        float sumOfSquares = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            sumOfSquares += b.getRMSLevel (ch, 0, 512) * b.getRMSLevel (ch, 0, 512);
        EXPECT_TRUE (withinOneUlp (std::sqrt (sumOfSquares / (float) c.channels), p.processor.outputLevel.load())) << c.what;
        // Uniform noise in ±0.5 has an RMS near 1/√12 ≈ 0.289, so a level above 0.1 shows that
        // real output was measured.
        EXPECT_GT (p.processor.outputLevel.load(), 0.1f) << c.what;
    }
}

TEST (KelvaroProcessor, MonoLayoutEqualisesWithEveryBandWhateverTheStereoMode)
{
    juce::AudioBuffer<float> results[3];
    for (int mode = 0; mode < 3; ++mode)
    {
        Prepared p (1);
        // A mono layout leaves the engine's stereo flag false.
        EXPECT_FALSE (p.processor.engine.stereo);
        setParam (p.processor, "box", 2.0f);
        setParam (p.processor, "stereo", (float) mode);
        p.processor.prepareToPlay (48000.0, 512);
        results[mode] = noiseBuffer (1, 512, 5);
        p.run (results[mode]);
    }
    EXPECT_FALSE (sameSamples (results[0], noiseBuffer (1, 512, 5)));
    // Both, Mid and Side give identical output in mono, and that output differs from the input.
    EXPECT_TRUE (sameSamples (results[0], results[1]));
    EXPECT_TRUE (sameSamples (results[0], results[2]));
}

TEST (KelvaroProcessor, BypassedProcessingFadesExactlyLikeTheBypassParameter)
{
    Prepared viaParam, viaHost;
    for (auto* p : { &viaParam.processor, &viaHost.processor })
    {
        setParam (*p, "body", 2.0f);
        setParam (*p, "air", -3.0f);
        p->prepareToPlay (48000.0, 512);
    }
    // Only viaParam uses the bypass parameter. viaHost keeps it off and is driven through
    // processBlockBypassed instead.
    setParam (viaParam.processor, "bypass", 1.0f);

    // Four blocks of 400 samples, fresh noise each time, must match bit for bit through the whole
    // fade. After those 1600 samples, viaHost's dryMix has reached 1.0.
    for (int block = 0; block < 4; ++block)
    {
        auto a = noiseBuffer (2, 400, 10u + (unsigned) block), b = a;
        viaParam.run (a);
        viaHost.processor.processBlockBypassed (b, viaHost.midi);
        EXPECT_TRUE (sameSamples (a, b)) << block;
    }
    EXPECT_EQ (viaHost.processor.engine.dryMix, 1.0);

    // With the parameter off, ordinary processing fades back.
    auto c = noiseBuffer (2, 1000, 20);
    // One 1000-sample block of ordinary processing brings dryMix back to 0.0.
    viaHost.run (c);
    EXPECT_EQ (viaHost.processor.engine.dryMix, 0.0);
}

TEST (KelvaroProcessor, OneChannelBufferTakesTheMonoPathAndOnlyTwoChannelsAreEqualised)
{
    // The stereo layout given a one-channel buffer takes the mono path.
    Prepared p;
    setParam (p.processor, "voice", 3.0f);
    setParam (p.processor, "stereo", 2.0f);
    p.processor.prepareToPlay (48000.0, 512);
    auto one = noiseBuffer (1, 256, 6);
    const auto in = one;
    p.run (one);
    EXPECT_TRUE (sameSamples (one, in)); // "Side" on a single channel: the mid cascade is flat

    // A third channel is left as it came but still counts in the level.
    Prepared q;
    setParam (q.processor, "voice", 3.0f);
    q.processor.prepareToPlay (48000.0, 512);
    auto three = noiseBuffer (3, 256, 7);
    const auto threeIn = three;
    q.run (three);
    // Only the first two channels are changed.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NE (std::memcmp (three.getReadPointer (ch), threeIn.getReadPointer (ch), 256 * sizeof (float)), 0) << ch;
    EXPECT_EQ (std::memcmp (three.getReadPointer (2), threeIn.getReadPointer (2), 256 * sizeof (float)), 0);
    float sumOfSquares = 0.0f;
    for (int ch = 0; ch < 3; ++ch)
        sumOfSquares += three.getRMSLevel (ch, 0, 256) * three.getRMSLevel (ch, 0, 256);
    EXPECT_TRUE (withinOneUlp (std::sqrt (sumOfSquares / 3.0f), q.processor.outputLevel.load()));
}

// Checks the guard itself: make_unique allocates and lock_guard takes the mutex, so both counters
// must rise. Without that, the zero counts in the next test would show nothing.
TEST (AudioThreadGuard, SeesAllocationsAndLocks)
{
    testsupport::AudioThreadGuard guard;
    auto v = std::make_unique<std::vector<int>> (100);
    std::mutex m;
    {
        const std::lock_guard<std::mutex> lock (m);
    }
    EXPECT_GT (guard.allocations(), 0);
    EXPECT_GT (guard.locks(), 0);
}

TEST (KelvaroProcessor, ProcessingAllocatesNothingAndTakesNoLock)
{
    Prepared p;
    auto b = noiseBuffer (2, 512, 7);
    juce::AudioBuffer<float> noChannels (0, 64);
    FixedPlayHead head;
    head.position = juce::AudioPlayHead::PositionInfo {};
    p.processor.setPlayHead (&head);

    const std::pair<const char*, float> moves[] { { "weight", 3.0f }, { "stereo", 1.0f }, { "air", -2.0f },
                                                  { "bypass", 1.0f }, { "stereo", 2.0f }, { "bypass", 0.0f } };
    // Each parameter is changed before the guard exists, so only processing is counted. The moves
    // cover stereo mode changes and bypass in both directions. Each pass runs ordinary, bypassed
    // and zero-channel blocks with a playhead set.
    for (const auto& [id, value] : moves)
    {
        setParam (p.processor, id, value);
        testsupport::AudioThreadGuard guard;
        for (int i = 0; i < 8; ++i)
        {
            p.run (b);
            p.processor.processBlockBypassed (b, p.midi);
        }
        p.run (noChannels);
        EXPECT_EQ (guard.allocations(), 0) << id;
        EXPECT_EQ (guard.locks(), 0) << id;
    }
}
