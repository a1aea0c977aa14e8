// The built .clap, loaded with dlopen and driven through the interface as a host drives it. The
// audio it makes is compared with the processor of the shared code run in-process.

#include "support/ClapTestHost.h"

#include "processor/KelvaroProcessor.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>

using namespace claptest;

namespace
{
// valuesOf reads exactly these eight IDs and no others, so a parameter missing from this list
// would go unchecked in every comparison of whole value sets below.
const std::vector<std::string> parameterIds { "weight", "body", "box", "voice", "bite", "air", "stereo", "bypass" };

/** Every parameter's plain value, by ID. */
std::map<std::string, double> valuesOf (const Instance& instance)
{
    // A std::map keyed by ID, so two value sets compare with == key by key, and savedValues can be
    // compared directly with what an instance reports.
    std::map<std::string, double> all;

    for (const auto& id : parameterIds)
        all[id] = instance.value (id);

    return all;
}

// Each test gets a freshly loaded module and its own TestHost. A fatal assertion in SetUp skips
// the test body, so no test runs against a module that failed to load or has no factory.
class ClapPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // KELVARO_CLAP_PATH is the path of the built module, defined at build time. When the load
        // fails, getError supplies the text printed with the failure.
        module = std::make_unique<PluginModule> (KELVARO_CLAP_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        ASSERT_NE (module->getFactory(), nullptr);
    }

    // The module is released in TearDown, which runs before the fixture's members are destroyed.
    // host is declared after module, so it is destroyed first; resetting the module here unloads
    // it while host still exists.
    void TearDown() override { module.reset(); }

    std::unique_ptr<PluginModule> module;
    TestHost host;
};

// The same seed always gives the same samples, so the plugin render and the in-process render get
// identical input. Values lie in [-0.5, 0.5).
std::vector<float> noise (uint32_t seed, size_t length)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> samples (length);

    for (auto& s : samples)
        s = distribution (generator);

    return samples;
}

// Finds a parameter of the in-process processor by its string ID. A misspelt ID in a table throws,
// so the test errors instead of silently setting nothing.
juce::RangedAudioParameter& parameterOf (juce::AudioProcessor& processor, const std::string& id)
{
    // Only ranged parameters carry a parameter ID and convertTo0to1, so the dynamic_cast skips any
    // other kind.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == juce::String (id))
            return *ranged;

    throw std::runtime_error ("no parameter " + id);
}
} // namespace

//==============================================================================
TEST_F (ClapPlugin, EntryAndFactoryDescribeOnePlugin)
{
    // The entry must report the exact interface version. Asking for an unknown factory ID, even
    // one that looks like the plugin factory's, must return null rather than some fallback.
    const auto* entry = module->getEntry();
    EXPECT_EQ (entry->clap_version.major, 1u);
    EXPECT_EQ (entry->clap_version.minor, 2u);
    EXPECT_EQ (entry->clap_version.revision, 7u);
    EXPECT_EQ (entry->get_factory ("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ (entry->get_factory ("clap.plugin-factory-nope"), nullptr);

    const auto* factory = module->getFactory();
    // There is exactly one plugin. Index 1 is one past the end and must give null.
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, "example.marrowind.kelvaro-vlb-350");
    EXPECT_STREQ (d->name, "Kelvaro VLB-350");
    EXPECT_STREQ (d->vendor, "Marrowind");
    EXPECT_STREQ (d->version, "0.1.1");
    EXPECT_STREQ (d->url, "https://marrowind.example");
    EXPECT_STREQ (d->description, "A master-bus EQ with six gentle faders, each moving one broad region by up to 3 dB.");
    // features is a null-terminated array: a single feature, then the terminator at index 1.
    ASSERT_NE (d->features, nullptr);
    EXPECT_STREQ (d->features[0], "audio-effect");
    EXPECT_EQ (d->features[1], nullptr);
}

TEST_F (ClapPlugin, CreatesOnlyItsOwnIdForAValidHost)
{
    const auto* factory = module->getFactory();
    // Creation is refused for a foreign ID, an empty ID and a null host. Only after these checks
    // is a real instance made through Instance.
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "example.marrowind.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.get(), ""), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, KELVARO_CLAP_ID), nullptr);

    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    EXPECT_STREQ (instance->desc->id, KELVARO_CLAP_ID);
    EXPECT_EQ (instance->get_extension (instance.get(), "clap.no-such-extension"), nullptr);

    // Every extension the plugin offers, including both track-info IDs, must answer with a
    // non-null table.
    for (const auto* id : { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL,
                            CLAP_EXT_RENDER, CLAP_EXT_TRACK_INFO, CLAP_EXT_TRACK_INFO_COMPAT, CLAP_EXT_NOTE_PORTS,
                            CLAP_EXT_NOTE_NAME, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_GUI })
        EXPECT_NE (instance->get_extension (instance.get(), id), nullptr) << id;
}

//==============================================================================
TEST_F (ClapPlugin, ParametersCarryHashedIdsRangesAndFlags)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    const auto& params = instance.params();

    struct Expected { const char* id; const char* name; double min, max, def; uint32_t flags; };
    const Expected table[] {
        { "weight", "Weight", -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "body",   "Body",   -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "box",    "Box",    -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "voice",  "Voice",  -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "bite",   "Bite",   -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "air",    "Air",    -3, 3, 0, CLAP_PARAM_IS_AUTOMATABLE },
        { "stereo", "Stereo",  0, 2, 0, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM },
        { "bypass", "Bypass",  0, 1, 0, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED },
    };

    // The count must equal the number of table rows. The loop then covers every parameter, and
    // index std::size (table) is the first index out of range.
    ASSERT_EQ (params.count (instance.get()), std::size (table));

    for (uint32_t i = 0; i < std::size (table); ++i)
    {
        const auto& e = table[i];
        clap_param_info info {};
        ASSERT_TRUE (params.get_info (instance.get(), i, &info));

        // Each clap_id is the 32-bit hash of the string ID. It is checked against the test helper
        // and against juce::String::hashCode cast to unsigned, so those two must agree for every
        // ID.
        EXPECT_EQ (info.id, hashParameterId (e.id)) << e.id;
        EXPECT_EQ (info.id, static_cast<uint32_t> (juce::String (e.id).hashCode())) << e.id;
        EXPECT_STREQ (info.name, e.name);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, e.min) << e.id;
        EXPECT_EQ (info.max_value, e.max) << e.id;
        EXPECT_EQ (info.default_value, e.def) << e.id;
        EXPECT_LE (info.min_value, info.default_value);
        EXPECT_LE (info.default_value, info.max_value);
        EXPECT_EQ (info.flags, e.flags) << e.id;
        // No parameter carries the bypass flag, not even the one named "bypass".
        EXPECT_EQ (info.flags & CLAP_PARAM_IS_BYPASS, 0u) << e.id;
        EXPECT_EQ (instance.value (e.id), e.def);
    }

    clap_param_info info {};
    // An index equal to the count is out of range, and "gain" is not a parameter of this plugin,
    // so get_value fails for its hashed ID.
    EXPECT_FALSE (params.get_info (instance.get(), static_cast<uint32_t> (std::size (table)), &info));
    double v = 0;
    EXPECT_FALSE (params.get_value (instance.get(), hashParameterId ("gain"), &v));
}

TEST_F (ClapPlugin, ValueTextsAreTheParametersOwnAndRoundTrip)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    const auto& params = instance.params();

    struct Case { const char* id; double value; const char* text; };
    // The dB texts always have two decimals, and only positive values get a "+" sign. 0.004 prints
    // as "0.00 dB", which parses back to 0. That is not the value sent, but it prints the same
    // text, which is all the round trip checks.
    const Case table[] {
        { "weight", 1.5, "+1.50 dB" }, { "air", 0.0, "0.00 dB" }, { "body", -3.0, "-3.00 dB" },
        { "box", 3.0, "+3.00 dB" }, { "voice", -0.25, "-0.25 dB" }, { "bite", 0.004, "0.00 dB" },
        { "stereo", 0, "Both" }, { "stereo", 1, "Mid" }, { "stereo", 2, "Side" },
        { "bypass", 0, "Off" }, { "bypass", 1, "On" },
    };

    for (const auto& c : table)
    {
        const auto id = hashParameterId (c.id);
        char text[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (params.value_to_text (instance.get(), id, c.value, text, sizeof (text))) << c.id;
        EXPECT_STREQ (text, c.text) << c.id << " " << c.value;

        // parsed starts as NaN. A text_to_value that reported success without writing would leave
        // NaN, and the next value_to_text would then not reproduce the text.
        double parsed = std::nan ("");
        ASSERT_TRUE (params.text_to_value (instance.get(), id, text, &parsed)) << text;

        char again[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (params.value_to_text (instance.get(), id, parsed, again, sizeof (again)));
        EXPECT_STREQ (again, text);
    }

    // A small buffer gets a cut but terminated text.
    char small[4] { 'x', 'x', 'x', 'x' };
    // With four bytes, "+1.50 dB" is cut to three characters plus a terminator. The prefilled 'x's
    // show that the terminator was actually written.
    ASSERT_TRUE (params.value_to_text (instance.get(), hashParameterId ("weight"), 1.5, small, sizeof (small)));
    EXPECT_STREQ (small, "+1.");

    double parsed = 0;
    EXPECT_TRUE (params.text_to_value (instance.get(), hashParameterId ("weight"), "-2.5", &parsed));
    EXPECT_DOUBLE_EQ (parsed, -2.5);
    // Enum names parse without regard to case: "side" gives 2, the index of "Side".
    EXPECT_TRUE (params.text_to_value (instance.get(), hashParameterId ("stereo"), "side", &parsed));
    EXPECT_EQ (parsed, 2.0);

    // Empty text, blank text, a word and a unit with no number are all refused for a dB parameter.
    for (const auto* bad : { "", "   ", "loud", "dB" })
        EXPECT_FALSE (params.text_to_value (instance.get(), hashParameterId ("weight"), bad, &parsed)) << bad;

    // An unknown enum name is refused. An unknown parameter is refused both ways, parsing and
    // printing.
    EXPECT_FALSE (params.text_to_value (instance.get(), hashParameterId ("stereo"), "Wide", &parsed));
    EXPECT_FALSE (params.text_to_value (instance.get(), hashParameterId ("gain"), "1", &parsed));
    EXPECT_FALSE (params.value_to_text (instance.get(), hashParameterId ("gain"), 1, small, sizeof (small)));
}

TEST_F (ClapPlugin, PortsLatencyTailRenderAndNotes)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());

    // extensionOf fetches the named extension's table, typed as the given struct.
    const auto* ports = extensionOf<clap_plugin_audio_ports> (instance.get(), CLAP_EXT_AUDIO_PORTS);

    for (const auto isInput : { true, false })
    {
        // The check runs for both directions. Each has exactly one stereo main port, and index 1
        // is past it.
        ASSERT_EQ (ports->count (instance.get(), isInput), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (instance.get(), 0, isInput, &info));
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.flags, CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ (info.in_place_pair, 0u);
        EXPECT_FALSE (ports->get (instance.get(), 1, isInput, &info));
    }

    EXPECT_EQ (extensionOf<clap_plugin_latency> (instance.get(), CLAP_EXT_LATENCY)->get (instance.get()), 0u);
    EXPECT_EQ (extensionOf<clap_plugin_tail> (instance.get(), CLAP_EXT_TAIL)->get (instance.get()), 0u);

    const auto* render = extensionOf<clap_plugin_render> (instance.get(), CLAP_EXT_RENDER);
    // Not hard realtime. Both defined render modes are accepted, and any value that is neither
    // mode is refused.
    EXPECT_FALSE (render->has_hard_realtime_requirement (instance.get()));
    EXPECT_TRUE (render->set (instance.get(), CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (instance.get(), CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render->set (instance.get(), 7));

    const auto* notePorts = extensionOf<clap_plugin_note_ports> (instance.get(), CLAP_EXT_NOTE_PORTS);
    // Both note extensions answer, but report no ports in either direction and no note names.
    EXPECT_EQ (notePorts->count (instance.get(), true), 0u);
    EXPECT_EQ (notePorts->count (instance.get(), false), 0u);
    EXPECT_EQ (extensionOf<clap_plugin_note_name> (instance.get(), CLAP_EXT_NOTE_NAME)->count (instance.get()), 0u);
}

//==============================================================================
namespace
{
// A host parameter change at an absolute sample of the stream, carrying the plain value.
struct Change
{
    uint32_t sample;
    const char* id;
    double value;
};

// One render setup: the sample rate, the channel count, and whether input and output share the
// same buffers.
struct ProcessCase
{
    double rate;
    uint32_t channels;
    bool inPlace;
};

// Host blocks of awkward sizes, one sample long among them.
const uint32_t blockSizes[] { 1, 7, 1, 64, 333, 1, 5, 517, 128, 1023, 2, 1, 250 };

// The changes must stay in ascending sample order, because renderInProcess walks them with a
// single cursor. Two changes share sample 150, and the bite changes one sample apart test changes
// on neighbouring samples.
const Change changes[] {
    { 0, "weight", 2.5 }, { 100, "air", -3.0 }, { 150, "body", 1.25 }, { 150, "box", -0.75 },
    { 1000, "stereo", 2 }, { 2500, "bypass", 1 }, { 2600, "voice", 3.0 }, { 4000, "bypass", 0 },
    { 5000, "stereo", 1 }, { 7001, "bite", -2.0 }, { 7002, "bite", 2.0 },
};

// One pass through blockSizes covers 2333 samples. After three passes (6999 samples), the fourth
// pass reaches 8056 before the 1023 block, and that block is cut to 944 to end exactly at 9000.
constexpr uint32_t streamLength = 9000;

// Runs on the host's audio thread. It feeds the input in blocks cut by blockSizes, each block
// carrying the changes that fall inside it, and copies each block's output into place.
// outputEvents adds up every event the plugin emits.
std::vector<std::vector<float>> renderWithPlugin (const clap_plugin* plugin, TestHost& host, const ProcessCase& c,
                                                  const std::vector<std::vector<float>>& input, size_t& outputEvents)
{
    std::vector<std::vector<float>> output (c.channels, std::vector<float> (streamLength));

    host.onAudioThread ([&]
    {
        ASSERT_TRUE (plugin->start_processing (plugin));

        std::vector<std::vector<float>> inBlock (c.channels), outBlock (c.channels);
        std::vector<float*> inPtrs (c.channels), outPtrs (c.channels);
        uint32_t position = 0;

        for (size_t b = 0; position < streamLength; ++b)
        {
            // std::min trims the last block to what is left of the stream, for example 944 instead
            // of 1023.
            const auto length = std::min (blockSizes[b % std::size (blockSizes)], streamLength - position);

            for (uint32_t ch = 0; ch < c.channels; ++ch)
            {
                inBlock[ch].assign (input[ch].begin() + position, input[ch].begin() + position + length);
                // Output starts as 123.0f, so any sample the plugin leaves unwritten shows up as a
                // mismatch with the in-process render.
                outBlock[ch].assign (length, 123.0f);
                inPtrs[ch] = inBlock[ch].data();
                // In place, the output pointers are the input buffers, so the plugin reads and
                // writes the same memory.
                outPtrs[ch] = c.inPlace ? inBlock[ch].data() : outBlock[ch].data();
            }

            InputEvents events;

            // A change is sent with its offset from the block start. The 333-sample block starts
            // at 73, so both changes at sample 150 go into it at offset 77.
            for (const auto& change : changes)
                if (change.sample >= position && change.sample < position + length)
                    events.addParamValue (change.sample - position, hashParameterId (change.id), change.value);

            // 32-bit data only, no 64-bit pointers, with zero latency and a zero constant mask.
            clap_audio_buffer in { inPtrs.data(), nullptr, c.channels, 0, 0 };
            clap_audio_buffer out { outPtrs.data(), nullptr, c.channels, 0, 0 };
            OutputEvents outEvents;

            auto process = makeProcess (in, out, length);
            // steady_time counts samples from the start of the stream, matching position.
            process.steady_time = position;
            process.in_events = events.get();
            process.out_events = outEvents.get();

            // Every block must ask to continue. A failing assertion returns from the lambda early
            // and ends the render.
            ASSERT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
            outputEvents += outEvents.events.size();

            for (uint32_t ch = 0; ch < c.channels; ++ch)
                std::copy (outPtrs[ch], outPtrs[ch] + length, output[ch].begin() + position);

            position += length;
        }

        // Processing stops on the same audio thread where it started.
        plugin->stop_processing (plugin);
    });

    return output;
}

// Runs the shared processor on the same input. The stream is cut at the same block edges and, in
// addition, at each change's sample, and the parameter is set between pieces. A change therefore
// takes effect from exactly its sample, which the plugin must match bit for bit.
std::vector<std::vector<float>> renderInProcess (const ProcessCase& c, const std::vector<std::vector<float>>& input)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // 4096 is well above any piece, since the largest block is 1023 samples.
    processor->setRateAndBufferSizeDetails (c.rate, 4096);
    processor->prepareToPlay (c.rate, 4096);

    // The output starts as a copy of the input and is processed in place, piece by piece.
    auto output = input;
    juce::MidiBuffer midi;
    std::vector<float*> pointers (c.channels);
    uint32_t position = 0;
    size_t next = 0;

    // Processes from position up to end. An empty range returns at once, so the second change at
    // sample 150 renders nothing before it is applied.
    const auto renderTo = [&] (uint32_t end)
    {
        if (end <= position)
            return;

        for (uint32_t ch = 0; ch < c.channels; ++ch)
            pointers[ch] = output[ch].data();

        // The buffer refers to the existing channel data, offset by position, so the processor
        // writes straight into output without copying.
        juce::AudioBuffer<float> buffer (pointers.data(), static_cast<int> (c.channels), static_cast<int> (position),
                                         static_cast<int> (end - position));
        processor->processBlock (buffer, midi);
        position = end;
    };

    // The same pieces the host's blocks and the changes make.
    uint32_t blockStart = 0;

    for (size_t b = 0; blockStart < streamLength; ++b)
    {
        const auto blockEnd = std::min (blockStart + blockSizes[b % std::size (blockSizes)], streamLength);

        // Every change before this block's end is applied at its own sample, splitting the block.
        // The change at sample 0 renders nothing first.
        for (; next < std::size (changes) && changes[next].sample < blockEnd; ++next)
        {
            renderTo (changes[next].sample);
            auto& parameter = parameterOf (*processor, changes[next].id);
            // setValueNotifyingHost takes a normalised value, so the plain value goes through the
            // parameter's own range, after narrowing to float.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (changes[next].value)));
        }

        // Then the rest of the block, after the last change inside it.
        renderTo (blockEnd);
        blockStart = blockEnd;
    }

    return output;
}
} // namespace

// The same fixture, parameterised with the render setups listed at INSTANTIATE_TEST_SUITE_P.
class ClapPluginProcess : public ClapPlugin, public ::testing::WithParamInterface<ProcessCase>
{
};

TEST_P (ClapPluginProcess, OutputEqualsTheProcessorInProcessBitForBit)
{
    const auto c = GetParam();
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    // Minimum one frame and maximum 4096, so every block up to 1023 frames lies within bounds.
    ASSERT_TRUE (instance->activate (instance.get(), c.rate, 1, 4096));

    std::vector<std::vector<float>> input;

    // Seeds 17 and 18 give each channel different noise.
    for (uint32_t ch = 0; ch < c.channels; ++ch)
        input.push_back (noise (17 + ch, streamLength));

    size_t outputEvents = 0;
    const auto viaClap = renderWithPlugin (instance.get(), host, c, input, outputEvents);
    const auto inProcess = renderInProcess (c, input);

    // Changes that came from the host are not sent back to it.
    EXPECT_EQ (outputEvents, 0u);

    for (uint32_t ch = 0; ch < c.channels; ++ch)
    {
        // memcmp compares bit patterns, not float values: 0.0 and -0.0 count as different, and
        // identical NaNs count as equal. mismatch.first points at the first differing sample.
        const auto mismatch = std::mismatch (viaClap[ch].begin(), viaClap[ch].end(), inProcess[ch].begin(),
                                             [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; });
        EXPECT_EQ (mismatch.first, viaClap[ch].end()) << "channel " << ch << " differs first at sample "
                                                      << (mismatch.first - viaClap[ch].begin());

        // The equaliser did act: the comparison is not of two copies of the input.
        EXPECT_NE (viaClap[ch], input[ch]);
    }

    instance->deactivate (instance.get());
}

// Three rates, mono and stereo, and both in-place and separate buffers.
INSTANTIATE_TEST_SUITE_P (RatesLayoutsAndBuffers, ClapPluginProcess,
                          ::testing::Values (ProcessCase { 44100.0, 2, false }, ProcessCase { 48000.0, 2, true },
                                             ProcessCase { 96000.0, 2, false }, ProcessCase { 48000.0, 1, false },
                                             ProcessCase { 44100.0, 1, true }));

TEST_F (ClapPlugin, ActivationFollowsTheInterfacesOrder)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());

    // Sixteen zeroed frames per channel, with one buffer passed as both input and output.
    float samples[2][16] {};
    float* channels[2] { samples[0], samples[1] };
    clap_audio_buffer buffer { channels, nullptr, 2, 0, 0 };
    auto process = makeProcess (buffer, buffer, 16);

    // Not active: nothing to process with.
    host.onAudioThread ([&] { EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_ERROR); });

    // A zero rate and a zero maximum frame count are refused. A second activate while already
    // active is refused as well, even with valid arguments.
    EXPECT_FALSE (instance->activate (instance.get(), 0.0, 1, 512));
    EXPECT_FALSE (instance->activate (instance.get(), 48000.0, 1, 0));
    ASSERT_TRUE (instance->activate (instance.get(), 48000.0, 1, 512));
    EXPECT_FALSE (instance->activate (instance.get(), 44100.0, 1, 512));

    host.onAudioThread ([&]
    {
        EXPECT_TRUE (instance->start_processing (instance.get()));
        EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_CONTINUE);

        float* missing[2] { samples[0], nullptr };
        clap_audio_buffer broken { missing, nullptr, 2, 0, 0 };
        process.audio_outputs = &broken;
        // A null channel pointer makes process fail. The buffer is restored afterwards, so later
        // process calls use valid data.
        EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_ERROR);
        process.audio_outputs = &buffer;

        instance->stop_processing (instance.get());
        instance->reset (instance.get());
    });

    instance->deactivate (instance.get());
    // After deactivation the instance can activate again, with a new rate and new frame bounds.
    ASSERT_TRUE (instance->activate (instance.get(), 96000.0, 32, 64));
    host.onAudioThread ([&]
    {
        EXPECT_TRUE (instance->start_processing (instance.get()));
        EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_CONTINUE);
        instance->stop_processing (instance.get());
    });

    // Destroyed while active: the instance deactivates itself.
}

TEST_F (ClapPlugin, AHostsNewAudioThreadHasTheModulesThreadLocalsReady)
{
    // Thread-local storage that a dlopened module keeps apart is allocated when a thread first
    // touches it: on the audio thread, in its first process().
    void* handle = dlopen (KELVARO_CLAP_PATH, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD returns a handle only because the fixture has already loaded the module. It
    // never loads a second copy.
    ASSERT_NE (handle, nullptr);

    void* block = nullptr;
    std::thread ([&] {
        // Asked from a brand-new thread that has run none of the module's code, dlinfo gives this
        // thread's block of the module's thread-locals, or null if none is allocated yet. A
        // non-null block shows the storage exists before any first process() call.
        if (dlinfo (handle, RTLD_DI_TLS_DATA, &block) != 0)
            block = nullptr;
    }).join();

    // dlclose drops the reference that the NOLOAD open added; the fixture's own load stays in
    // place.
    dlclose (handle);
    EXPECT_NE (block, nullptr);
}

// While inactive, flush applies the values directly. None of them is echoed to the output list,
// because all came from the host.
TEST_F (ClapPlugin, FlushWhileInactiveSetsValuesWithoutEcho)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());

    InputEvents in;
    in.addParamValue (0, hashParameterId ("weight"), 1.25);
    in.addParamValue (0, hashParameterId ("stereo"), 2);
    in.addParamValue (0, hashParameterId ("bypass"), 1);
    in.addParamValue (0, hashParameterId ("air"), 9.0);        // clamped to the range
    in.addParamValue (0, hashParameterId ("nothing"), 1.0);    // unknown: ignored
    OutputEvents out;
    instance.flush (in, out);

    // Exact comparisons: each value in range comes back as sent, and the out-of-range 9.0 comes
    // back as the top of the range.
    EXPECT_EQ (instance.value ("weight"), 1.25);
    EXPECT_EQ (instance.value ("stereo"), 2.0);
    EXPECT_EQ (instance.value ("bypass"), 1.0);
    EXPECT_EQ (instance.value ("air"), 3.0);
    EXPECT_TRUE (out.events.empty());

    // A flush with no lists at all is harmless.
    instance.params().flush (instance.get(), nullptr, nullptr);
}

//==============================================================================
namespace
{
// All values go in at time 0 in one flush, and whatever the plugin outputs is discarded.
void setValues (const Instance& instance, const std::map<std::string, double>& values)
{
    InputEvents in;

    for (const auto& [id, value] : values)
        in.addParamValue (0, hashParameterId (id), value);

    OutputEvents out;
    instance.flush (in, out);
}

// Every parameter is set away from its default, and voice and air sit at the ends of their range,
// so a load that kept the defaults cannot pass.
const std::map<std::string, double> savedValues {
    { "weight", 2.0 }, { "body", -1.5 }, { "box", 0.25 }, { "voice", -3.0 },
    { "bite", 1.0 }, { "air", 3.0 }, { "stereo", 2.0 }, { "bypass", 1.0 },
};

// What an instance set to savedValues saves.
std::vector<uint8_t> stateWithSavedValues (const PluginModule& module, TestHost& host)
{
    // The helper returns a value, so it cannot use ASSERT_*. It returns an empty blob instead, and
    // callers stop with ASSERT_FALSE (blob.empty()).
    Instance source (module, host);
    if (! source.ok())
        return {};

    setValues (source, savedValues);
    return source.save();
}

// The framework's blob header around a text shorter than 256 bytes, without a closing zero.
std::vector<uint8_t> withText (const std::string& text)
{
    // Four magic bytes, then one length byte and three zero bytes forming a little-endian 32-bit
    // length below 256, then the text with no closing zero. For example, a 40-byte text gives 40,
    // 0, 0, 0.
    const auto bytes = std::string ("VC2!") + static_cast<char> (text.size()) + std::string (3, '\0') + text;
    return { bytes.begin(), bytes.end() };
}
} // namespace

// A CLAP host's value that is not finite plays by the parameters' one rule: a NaN leaves the last
// value, an infinity is clamped to its end of the range like any value beyond it.
TEST_F (ClapPlugin, AHostsValuesThatAreNotFiniteAreClampedOrLeftAsTheParametersRuleHas)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    const std::map<std::string, std::pair<double, double>> ranges {
        { "weight", { -3.0, 3.0 } }, { "body", { -3.0, 3.0 } }, { "box", { -3.0, 3.0 } }, { "voice", { -3.0, 3.0 } },
        { "bite", { -3.0, 3.0 } }, { "air", { -3.0, 3.0 } }, { "stereo", { 0.0, 2.0 } }, { "bypass", { 0.0, 1.0 } },
    };

    for (const auto& [id, range] : ranges)
    {
        SCOPED_TRACE (id);
        Instance instance (*module, host);
        ASSERT_TRUE (instance.ok());

        // One above the lower end, for example -2 for the dB parameters and 1 for stereo and
        // bypass. This lies inside every range and away from both ends, so "left as it was" cannot
        // be mistaken for "clamped".
        const auto before = range.first + 1.0;
        const struct
        {
            double sent, expected;
        } cases[] { { std::nan (""), before }, { infinity, range.second }, { -infinity, range.first } };

        for (const auto& c : cases)
        {
            // Every case first resets the value to before, so no case's result carries into the
            // next.
            setValues (instance, { { id, before } });
            setValues (instance, { { id, c.sent } });
            EXPECT_EQ (instance.value (id), c.expected) << "sent " << c.sent;
        }
    }
}

TEST_F (ClapPlugin, StateIsTheProcessorsBlobThroughShortWritesAndReads)
{
    std::vector<uint8_t> blob;

    {
        Instance instance (*module, host);
        ASSERT_TRUE (instance.ok());
        setValues (instance, savedValues);

        // The short-writing stream of the test's title, so save must keep writing until the whole
        // blob has gone out.
        OutputStream stream (3);
        ASSERT_TRUE (instance.state().save (instance.get(), stream.get()));
        blob = stream.data;
    }

    // The framework's blob: magic, length, the XML text, a closing zero.
    ASSERT_GT (blob.size(), 9u);
    // The four magic bytes are compared as a byte vector, without decoding them.
    EXPECT_EQ (std::vector<uint8_t> (blob.begin(), blob.begin() + 4), (std::vector<uint8_t> { 0x56, 0x43, 0x32, 0x21 }));
    // The length is little-endian in bytes 4 to 7 and counts only the text. The total is 8 header
    // bytes plus the text plus one closing zero, so a length of 300 means 309 bytes.
    const auto length = static_cast<uint32_t> (blob[4] | (blob[5] << 8) | (blob[6] << 16) | (blob[7] << 24));
    EXPECT_EQ (length + 9u, blob.size());
    EXPECT_EQ (blob.back(), 0);

    // Exactly what the processor itself writes for the same values.
    {
        // The in-process processor, set to the same values, must write identical bytes. The
        // plugin's save must therefore be the processor's own getStateInformation output.
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

        for (const auto& [id, value] : savedValues)
        {
            auto& parameter = parameterOf (*processor, id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (value)));
        }

        juce::MemoryBlock own;
        processor->getStateInformation (own);
        EXPECT_EQ (blob, std::vector<uint8_t> (static_cast<const uint8_t*> (own.getData()),
                                               static_cast<const uint8_t*> (own.getData()) + own.getSize()));
    }

    Instance fresh (*module, host);
    ASSERT_TRUE (fresh.ok());
    // Rescans are counted before the load, so the check after it finds exactly one new rescan, and
    // that one asks for values.
    const auto rescansBefore = host.rescans.size();
    // One byte per read, so load must keep reading until it has the whole blob.
    InputStream oneByteAtATime (blob, 1);
    ASSERT_TRUE (fresh.state().load (fresh.get(), oneByteAtATime.get()));

    EXPECT_EQ (valuesOf (fresh), savedValues);
    // Saving right after the load reproduces the exact blob that was loaded.
    EXPECT_EQ (fresh.save(), blob);
    ASSERT_EQ (host.rescans.size(), rescansBefore + 1);
    EXPECT_EQ (host.rescans.back(), CLAP_PARAM_RESCAN_VALUES);
}

TEST_F (ClapPlugin, DamagedStateIsRefusedAndChangesNothing)
{
    // The blob comes from a separate instance, so this instance keeps its defaults until a load
    // succeeds.
    const auto blob = stateWithSavedValues (*module, host);
    ASSERT_FALSE (blob.empty());

    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    const auto before = valuesOf (instance);

    // Each bad input must be refused and must leave every value as it was before the call.
    const auto refuses = [&] (std::vector<uint8_t> bytes, size_t chunk, size_t failAfter, const std::string& what)
    {
        InputStream stream (std::move (bytes), chunk, failAfter);
        EXPECT_FALSE (instance.state().load (instance.get(), stream.get())) << what;
        EXPECT_EQ (valuesOf (instance), before) << what;
    };

    // Every cut short of the XML's end.
    for (size_t length = 0; length + 1 < blob.size(); ++length)
        refuses ({ blob.begin(), blob.begin() + static_cast<std::ptrdiff_t> (length) }, 7, SIZE_MAX,
                 "truncated to " + std::to_string (length));

    // 300 floats reinterpreted as their 1200 raw bytes.
    auto garbage = noise (5, 300);
    std::vector<uint8_t> garbageBytes (reinterpret_cast<const uint8_t*> (garbage.data()),
                                       reinterpret_cast<const uint8_t*> (garbage.data()) + 1200);
    refuses (garbageBytes, SIZE_MAX, SIZE_MAX, "garbage");

    auto otherMagic = blob;
    // Flipping every bit of the first byte breaks the magic number.
    otherMagic[0] ^= 0xff;
    refuses (otherMagic, SIZE_MAX, SIZE_MAX, "another magic number");

    auto zeroLength = blob;
    // All four length bytes are set to zero.
    std::fill (zeroLength.begin() + 4, zeroLength.begin() + 8, 0);
    refuses (zeroLength, SIZE_MAX, SIZE_MAX, "a length of 0");

    const std::string foreignXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OTHER><PARAM id=\"weight\" value=\"1.0\"/></OTHER>";
    // The XML is under 256 bytes, so one byte holds its length. A closing zero follows, as in a
    // real blob.
    std::vector<uint8_t> foreign { 0x56, 0x43, 0x32, 0x21, static_cast<uint8_t> (foreignXml.size()), 0, 0, 0 };
    foreign.insert (foreign.end(), foreignXml.begin(), foreignXml.end());
    foreign.push_back (0);
    refuses (foreign, SIZE_MAX, SIZE_MAX, "another root element");

    // Reads come in chunks of 16, and the stream fails after 40 bytes, well inside the blob.
    refuses (blob, 16, 40, "a stream that fails part way");

    // What the framework's own reader gets wrong: the processor refuses these, and so does the host.
    const auto stateWith = [&] (const std::string& params) { return withText ("<STATE>" + params + "</STATE>"); };
    refuses (withText ("<S>\xE9"), SIZE_MAX, SIZE_MAX, "text ending in a UTF-8 lead byte");
    refuses (stateWith ("<PARAM id=\"weight\" value=\"nan\"/>"), SIZE_MAX, SIZE_MAX, "a NaN value");
    refuses (stateWith ("<PARAM id=\"weight\" value=\"nan0\"/>"), SIZE_MAX, SIZE_MAX, "a nan0 value");
    refuses (stateWith ("<PARAM id=\"weight\"Xvalue=\"1.0\"/>"), SIZE_MAX, SIZE_MAX, "one changed byte");
    refuses (stateWith ("<PARAM id=\"weight\" value=\"1.0\"/><?a?>x</STAT"), SIZE_MAX, SIZE_MAX, "mismatched tags");

    // The whole blob without its closing zero still carries all of the XML.
    InputStream withoutZero ({ blob.begin(), blob.end() - 1 });
    // The length field counts the text alone, so dropping the trailing zero still leaves every
    // counted byte, and the load succeeds.
    EXPECT_TRUE (instance.state().load (instance.get(), withoutZero.get()));
    EXPECT_EQ (valuesOf (instance), savedValues);
}

TEST_F (ClapPlugin, StateTakesWhatTheProcessorTakes)
{
    const auto blob = stateWithSavedValues (*module, host);
    ASSERT_FALSE (blob.empty());

    // A complete document whose length field runs past the end of the data.
    auto longLength = blob;
    // Byte 5 is the second length byte. Setting it to 0x10 turns a length of 300 (0x012C) into
    // 0x102C, which is 4140 and far past the data, yet the complete text still loads.
    longLength[5] = 0x10;

    // A processing instruction followed by text inside the root: the framework's reader would
    // never return from it.
    const std::string text = "<STATE><?a?>x<PARAM id=\"weight\" value=\"2.0\"/></STATE>";
    // The text sits in the same header that withText writes for other tests, with no closing zero.
    const auto instruction = withText (text);

    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());

    InputStream longStream (longLength);
    EXPECT_TRUE (instance.state().load (instance.get(), longStream.get()));
    EXPECT_EQ (valuesOf (instance), savedValues);

    InputStream instructionStream (instruction);
    EXPECT_TRUE (instance.state().load (instance.get(), instructionStream.get()));
    // The PARAM after the instruction and the text is still read.
    EXPECT_EQ (instance.value ("weight"), 2.0);
}

TEST_F (ClapPlugin, StateOverTheSizeLimitIsRefusedWithoutReadingOn)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());
    setValues (instance, { { "air", -1.5 } });
    const auto before = valuesOf (instance);

    // A state the processor would take, padded with a comment to the given size.
    const auto paddedTo = [] (size_t size)
    {
        const std::string start = "<STATE><PARAM id=\"air\" value=\"1.5\"/><!--";
        const std::string end = "--></STATE>";
        // The spaces make the whole blob exactly size bytes. For size 100: 8 header bytes, a
        // 40-byte start and an 11-byte end leave 41 spaces. There is no closing zero.
        const auto text = start + std::string (size - 8 - start.size() - end.size(), ' ') + end;
        std::vector<uint8_t> blob { 0x56, 0x43, 0x32, 0x21 };
        // Four little-endian bytes of the text length.
        for (int i = 0; i < 4; ++i)
            blob.push_back (static_cast<uint8_t> (text.size() >> (8 * i)));
        blob.insert (blob.end(), text.begin(), text.end());
        return blob;
    };

    // One byte over the limit, read 1000 bytes at a time.
    InputStream over (paddedTo (stateblob::maxBlobBytes + 1), 1000);
    EXPECT_FALSE (instance.state().load (instance.get(), over.get()));
    EXPECT_EQ (valuesOf (instance), before);

    // A host stream that never ends: the layer stops one byte past the limit.
    struct EndlessStream
    {
        size_t handedOut = 0;
        // Every read fills up to 1000 spaces and reports that many bytes. It never reports the end
        // of the stream, so only the size limit can stop the load.
        clap_istream stream { this, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
                              {
                                  auto& self = *static_cast<EndlessStream*> (s->ctx);
                                  const auto n = static_cast<size_t> (std::min<uint64_t> (size, 1000));
                                  std::memset (buffer, ' ', n);
                                  self.handedOut += n;
                                  return static_cast<int64_t> (n);
                              } };
    } endless;
    EXPECT_FALSE (instance.state().load (instance.get(), &endless.stream));
    // The layer must stop once past the limit rather than keep reading.
    EXPECT_LE (endless.handedOut, stateblob::maxBlobBytes + 1);
    EXPECT_EQ (valuesOf (instance), before);

    // A blob of exactly the limit is accepted, and its value applied.
    InputStream atTheLimit (paddedTo (stateblob::maxBlobBytes), 1000);
    EXPECT_TRUE (instance.state().load (instance.get(), atTheLimit.get()));
    EXPECT_EQ (instance.value ("air"), 1.5);
}

TEST_F (ClapPlugin, SaveFailsWhenTheHostStreamFails)
{
    Instance instance (*module, host);
    ASSERT_TRUE (instance.ok());

    // A write that reports an error (-1) and one that reports no progress (0) must both make save
    // fail.
    for (const auto failure : { int64_t { -1 }, int64_t { 0 } })
    {
        OutputStream stream (SIZE_MAX, failure);
        EXPECT_FALSE (instance.state().save (instance.get(), stream.get())) << failure;
    }
}

TEST_F (ClapPlugin, InstancesKeepTheirOwnValues)
{
    Instance first (*module, host);
    Instance second (*module, host);
    ASSERT_TRUE (first.ok());
    ASSERT_TRUE (second.ok());

    // Both instances come from the same module, yet each keeps its own value.
    setValues (first, { { "weight", 3.0 } });
    setValues (second, { { "weight", -2.0 } });
    EXPECT_EQ (first.value ("weight"), 3.0);
    EXPECT_EQ (second.value ("weight"), -2.0);
}

TEST_F (ClapPlugin, AHostWithoutAnEventLoopHearsOfTheEditorButCannotCreateIt)
{
    // A scanner's host offers nothing and records what the gui extension answers for the instances
    // it makes later, which do run a loop: the answer must not depend on the scanning host.
    const struct
    {
        const char* name;
        HostOptions options;
        // Whether the host's log should receive exactly one error that explains the refusal.
        bool hearsWhy;
    } hosts[] {
        { "a scanner's host, with no extension at all", { false, false, false, false, {}, false, false }, false },
        { "a host with a log but no event loop", { false, false, true, false, {}, true, true }, true },
        { "a host with neither log nor event loop", { false, false, true, false, {}, false, true }, false },
    };

    for (const auto& h : hosts)
    {
        SCOPED_TRACE (h.name);
        TestHost bareHost (h.options);
        Instance instance (*module, bareHost);
        ASSERT_TRUE (instance.ok());

        const auto* gui = extensionOf<clap_plugin_gui> (instance.get(), CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        // Embedded X11 is supported and floating is not; the preferred API matches this.
        EXPECT_TRUE (gui->is_api_supported (instance.get(), CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui->is_api_supported (instance.get(), CLAP_WINDOW_API_X11, true));

        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (gui->get_preferred_api (instance.get(), &api, &floating));
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);

        // The refusal comes where the editor would need the loop, and says why where it can.
        EXPECT_FALSE (gui->create (instance.get(), CLAP_WINDOW_API_X11, false));
        const auto logged = bareHost.logged();
        if (h.hearsWhy)
        {
            ASSERT_EQ (logged.size(), 1u);
            EXPECT_EQ (logged[0].severity, CLAP_LOG_ERROR);
            // The message names timer support as the reason for the refusal.
            EXPECT_NE (logged[0].message.find ("timer support"), std::string::npos) << logged[0].message;
        }
        else
        {
            EXPECT_TRUE (logged.empty());
        }

        // Without an editor the instance still activates and processes: mono, 64 frames, with an
        // impulse at sample 0.
        ASSERT_TRUE (instance->activate (instance.get(), 48000.0, 1, 64));
        float samples[64] {};
        samples[0] = 1.0f;
        float* channel[1] { samples };
        clap_audio_buffer buffer { channel, nullptr, 1, 0, 0 };
        auto process = makeProcess (buffer, buffer, 64);

        bareHost.onAudioThread ([&] { EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_CONTINUE); });
        EXPECT_EQ (samples[0], 1.0f); // all bands at 0 dB: the identity
    }
}
