// The CLAP layer compiled into the test, so that the processor behind an instance can be reached:
// what an editor does to the parameters, what the processor reports, and the framework's message
// loop are seen from the host's side.

#include "support/ClapTestHost.h"

#include "processor/KelvaroProcessor.h"
#include "support/AudioThreadGuard.h"
#include "support/NullProcessor.h"
#include "targets/clap/ClapEventQueue.h"
#include "targets/clap/ClapParameters.h"
#include "targets/clap/ClapPlugin.h"

#include <gtest/gtest.h>

// Last: Xlib defines None and Bool as macros.
#include "support/ParentWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace claptest;

namespace
{
// Descriptor handed to each ClapPlugin these tests create; apart from the version, ids and names
// it leaves the strings empty and the feature list null.
const clap_plugin_descriptor testDescriptor {
    CLAP_VERSION, "test.layer", "Layer", "Marrowind", "", "", "", "0.0.0", "", nullptr
};

// Owns one plugin instance built against a TestHost and calls init on it at once. It lets a test
// reach the CLAP struct the host sees, the KelvaroProcessor behind it, a parameter by ID, and the
// params extension. The host must outlive the instance, or destroy() must be called first.
class Layer
{
public:
    explicit Layer (TestHost& h)
        : instance (std::make_unique<clapwrap::ClapPlugin> (*h.get(), testDescriptor))
    {
        // A failed init is recorded as a non-fatal failure, so the test goes on with the instance
        // as it is.
        EXPECT_TRUE (plugin()->init (plugin()));
    }

    [[nodiscard]] const clap_plugin* plugin() const { return instance->getClapPlugin(); }
    // The reference cast throws std::bad_cast if the wrapped processor is not a KelvaroProcessor.
    [[nodiscard]] KelvaroProcessor& processor() const { return dynamic_cast<KelvaroProcessor&> (instance->getProcessor()); }
    // Linear search by parameter ID: each parameter must carry an ID, or the reference cast throws
    // std::bad_cast.
    [[nodiscard]] juce::AudioProcessorParameter& parameter (const char* id) const
    {
        for (auto* p : processor().getParameters())
            if (dynamic_cast<juce::AudioProcessorParameterWithID&> (*p).getParameterID() == id)
                return *p;

        // An unknown ID throws with the ID as its message, so the failing test names the parameter
        // it asked for.
        throw std::runtime_error (id);
    }

    // Looked up through the plugin's get_extension on each call, not cached.
    [[nodiscard]] const clap_plugin_params& params() const { return *extensionOf<clap_plugin_params> (plugin(), CLAP_EXT_PARAMS); }

    // Runs the params extension's flush with the host's input list (null for none) and the test
    // list's clap_output_events.
    void flush (const clap_input_events* in, OutputEvents& out) const { params().flush (plugin(), in, out.get()); }

    // Destroys the plugin instance; plugin(), processor() and the rest dereference the reset
    // pointer afterwards, so only the host can be checked after this.
    void destroy() { instance.reset(); }

    /** One stereo block of silence, run on the host's audio thread. */
    void process (uint32_t frames, const InputEvents* in, OutputEvents* out, const clap_event_transport* transport = nullptr)
    {
        // assign reallocates only when frames exceeds the capacity already held. After one
        // 512-frame block, later 512-frame blocks reuse the storage, which the allocation test's
        // warm-up depends on.
        buffers[0].assign (frames, 0.0f);
        buffers[1].assign (frames, 0.0f);
        float* channels[2] { buffers[0].data(), buffers[1].data() };
        // One stereo port whose buffers serve as input and output, so processing runs in place; no
        // 64-bit data, latency 0, constant mask 0.
        clap_audio_buffer io { channels, nullptr, 2, 0, 0 };

        auto p = makeProcess (io, io, frames);
        p.transport = transport;
        // A null list is passed to the plugin as null rather than as an empty list.
        p.in_events = in != nullptr ? in->get() : nullptr;
        p.out_events = out != nullptr ? out->get() : nullptr;
        // Every block is expected to ask to continue.
        EXPECT_EQ (plugin()->process (plugin(), &p), CLAP_PROCESS_CONTINUE);
    }

private:
    std::unique_ptr<clapwrap::ClapPlugin> instance;
    // One buffer per channel, kept between calls so that process() allocates only when a block
    // grows.
    std::vector<float> buffers[2];
};

// Checks an event the plugin pushed to the host: its type, its parameter's hashed ID and the live
// flag. Only value events carry a number to compare; gesture begin and end events carry none.
void expectEvent (const OutputEvents::Event& e, uint16_t type, const char* id, double value = 0.0)
{
    EXPECT_EQ (e.type, type);
    EXPECT_EQ (e.paramId, hashParameterId (id));
    EXPECT_EQ (e.flags & CLAP_EVENT_IS_LIVE, CLAP_EVENT_IS_LIVE);

    if (type == CLAP_EVENT_PARAM_VALUE)
    {
        EXPECT_DOUBLE_EQ (e.value, value);
    }
}

// What an editor's parameter attachment does for one drag.
void drag (juce::AudioProcessorParameter& parameter, std::initializer_list<float> normalisedValues)
{
    // The gesture is opened before the first value and closed after the last, so the host hears
    // begin, values, end in that order.
    parameter.beginChangeGesture();

    for (auto v : normalisedValues)
        parameter.setValueNotifyingHost (v);

    parameter.endChangeGesture();
}

/** The state a processor saves with the given parameters set (normalised values). */
std::vector<uint8_t> savedState (std::initializer_list<std::pair<const char*, float>> normalisedValues)
{
    KelvaroProcessor other;

    for (const auto& [id, value] : normalisedValues)
        other.apvts.getParameter (id)->setValueNotifyingHost (value);

    juce::MemoryBlock blob;
    other.getStateInformation (blob);
    // Copies the blob's bytes into a vector that InputStream can serve.
    return { static_cast<const uint8_t*> (blob.getData()), static_cast<const uint8_t*> (blob.getData()) + blob.getSize() };
}

// Runs the host's event loop for this plugin until the flag is set and returns what
// runEventLoopUntil reports.
bool runUntil (TestHost& host, const clap_plugin* plugin, const std::atomic<bool>& flag)
{
    return host.runEventLoopUntil (plugin, [&] { return flag.load(); });
}
} // namespace

//============================================================================== editor changes
TEST (ClapLayer, EditorGesturesReachTheHostThroughFlush)
{
    TestHost host;
    Layer layer (host);

    // Normalised 0.75 and 1.0 are heard as 1.5 and 3.0, which fits a linear weight range of -3 to
    // 3.
    drag (layer.parameter ("weight"), { 0.75f, 1.0f });
    layer.parameter ("stereo").setValueNotifyingHost (0.5f); // a click outside any gesture
    // While inactive, an edit asks the host to flush; the values wait in the plugin until it does.
    EXPECT_GT (host.requestFlushCount, 0);

    OutputEvents out;
    // The drag comes out as begin, two values and end, followed by stereo's lone value with no
    // gesture around it (0.5 of a 0 to 2 range gives 1.0).
    layer.flush (nullptr, out);

    ASSERT_EQ (out.events.size(), 5u);
    expectEvent (out.events[0], CLAP_EVENT_PARAM_GESTURE_BEGIN, "weight");
    expectEvent (out.events[1], CLAP_EVENT_PARAM_VALUE, "weight", 1.5);
    expectEvent (out.events[2], CLAP_EVENT_PARAM_VALUE, "weight", 3.0);
    expectEvent (out.events[3], CLAP_EVENT_PARAM_GESTURE_END, "weight");
    expectEvent (out.events[4], CLAP_EVENT_PARAM_VALUE, "stereo", 1.0);

    OutputEvents again;
    // What a flush delivers is gone from the plugin, so a second flush finds nothing.
    layer.flush (nullptr, again);
    EXPECT_TRUE (again.events.empty());
}

TEST (ClapLayer, EditorChangesLeaveWithTheNextBlockWhileActive)
{
    TestHost host;
    Layer layer (host);
    // Activation alone does not start processing; start_processing runs below on the audio thread.
    ASSERT_TRUE (layer.plugin()->activate (layer.plugin(), 48000.0, 1, 512));

    // Normalised 0.0 on air is heard as -3.0, the bottom of its range.
    drag (layer.parameter ("air"), { 0.0f });

    OutputEvents out;
    // start_processing and process must run on the host's audio thread.
    host.onAudioThread ([&]
    {
        ASSERT_TRUE (layer.plugin()->start_processing (layer.plugin()));
        layer.process (256, nullptr, &out);
    });

    ASSERT_EQ (out.events.size(), 3u);
    expectEvent (out.events[0], CLAP_EVENT_PARAM_GESTURE_BEGIN, "air");
    expectEvent (out.events[1], CLAP_EVENT_PARAM_VALUE, "air", -3.0);
    expectEvent (out.events[2], CLAP_EVENT_PARAM_GESTURE_END, "air");

    // Editor changes waiting before the block are placed at its first sample.
    for (const auto& e : out.events)
        EXPECT_EQ (e.time, 0u);
}

TEST (ClapLayer, FlushWhileActiveButNotProcessingCarriesChangesBothWays)
{
    // A host whose transport stopped keeps the instance active and flushes on its audio thread.
    TestHost host;
    Layer layer (host);
    const auto* plugin = layer.plugin();
    // Starting and then stopping processing leaves the instance active but not processing, the
    // state a stopped transport leaves.
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
    host.onAudioThread ([&]
    {
        ASSERT_TRUE (plugin->start_processing (plugin));
        plugin->stop_processing (plugin);
    });

    drag (layer.parameter ("body"), { 1.0f });
    // One drag with a single value gives three flush requests, one each for begin, value and end.
    EXPECT_EQ (host.requestFlushCount, 3);

    InputEvents in;
    // 2.5 is a plain value for bite, set directly by the host, not normalised.
    in.addParamValue (0, hashParameterId ("bite"), 2.5);
    OutputEvents out;
    // In this state flush runs on the audio thread: it applies the host's changes to the processor
    // and hands over the editor's gesture in the same call.
    host.onAudioThread ([&] { layer.flush (in.get(), out); });

    EXPECT_FLOAT_EQ (layer.processor().apvts.getRawParameterValue ("bite")->load(), 2.5f);
    ASSERT_EQ (out.events.size(), 3u);
    expectEvent (out.events[1], CLAP_EVENT_PARAM_VALUE, "body", 3.0);
    // The flush itself requests no further flush.
    EXPECT_EQ (host.requestFlushCount, 3);
}

TEST (ClapLayer, AFullHostListGetsEachParametersNewestValueAndTheGesturesEndLater)
{
    TestHost host;
    Layer layer (host);

    // Three values in one gesture; on voice's range 0.25, 0.5 and 0.75 are heard as -1.5, 0.0 and
    // 1.5.
    drag (layer.parameter ("voice"), { 0.25f, 0.5f, 0.75f });
    layer.parameter ("stereo").setValueNotifyingHost (1.0f);

    // A host list that takes two events and refuses the rest.
    OutputEvents firstTwo (2);
    layer.flush (nullptr, firstTwo);
    ASSERT_EQ (firstTwo.events.size(), 2u);
    expectEvent (firstTwo.events[0], CLAP_EVENT_PARAM_GESTURE_BEGIN, "voice");
    // The list fills with the gesture's begin and the first value; the rest stay owed in the
    // plugin.
    expectEvent (firstTwo.events[1], CLAP_EVENT_PARAM_VALUE, "voice", -1.5);

    // Of the values refused meanwhile, the newest of each parameter; the gesture the host saw
    // begin ends after its parameter's last value.
    OutputEvents rest;
    layer.flush (nullptr, rest);
    ASSERT_EQ (rest.events.size(), 3u);
    // The 0.0 value was overtaken by 1.5 and is never sent, and stereo's 1.0 is heard as 2.0.
    expectEvent (rest.events[0], CLAP_EVENT_PARAM_VALUE, "voice", 1.5);
    expectEvent (rest.events[1], CLAP_EVENT_PARAM_GESTURE_END, "voice");
    expectEvent (rest.events[2], CLAP_EVENT_PARAM_VALUE, "stereo", 2.0);

    OutputEvents again;
    layer.flush (nullptr, again);
    EXPECT_TRUE (again.events.empty());
}

// Whatever a host refuses (every gesture, or everything while its list is full) holds back nothing
// else: each edit reaches it as a value, through flush and through process, and the gestures it
// took open and close in pairs.
TEST (ClapLayer, EveryEditReachesAHostThatRefusesEvents)
{
    // One editor edit: the parameter and the normalised values of a single drag.
    struct Edit
    {
        const char* id;
        std::initializer_list<float> values; // normalised, in one gesture as an attachment makes it
    };

    // Bypass and stereo each change twice, weight moves through five values in one gesture and
    // then once more, and air moves once.
    const Edit edits[] {
        { "bypass", { 1.0f } }, { "bypass", { 0.0f } }, { "stereo", { 1.0f } }, { "stereo", { 0.5f } },
        { "weight", { 0.55f, 0.6f, 0.7f, 0.8f, 0.85f } }, { "air", { 0.1f } }, { "weight", { 0.3f } },
    };

    // Each kind of host list from the support code: a name, a capacity per collection and whether
    // it takes gesture events.
    for (const auto& kind : hostListKinds)
    {
        // The same edits are collected by flush while inactive and by process while processing.
        for (const auto byProcess : { false, true })
        {
            SCOPED_TRACE (std::string (kind.name) + (byProcess ? " by process" : " by flush"));
            TestHost host;
            Layer layer (host);
            const auto* plugin = layer.plugin();

            if (byProcess)
            {
                // Collecting by process needs an active instance that has started processing on
                // the audio thread.
                ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
                host.onAudioThread ([&] { ASSERT_TRUE (plugin->start_processing (plugin)); });
            }

            HeardEvents heard;
            // Counts collections across all edits, so the list's capacity changes from one
            // collection to the next.
            int collection = 0;

            // Of any three collections in a row one takes all; four move the full list around
            // the edits, so that a gesture's begin also lands on a list that takes it.
            const auto collect = [&]
            {
                for (int i = 0; i < 4; ++i)
                {
                    // A new list for each collection, sized by the kind's capacity for this
                    // collection number.
                    OutputEvents out (kind.capacity (collection++), kind.takesGestures);

                    if (byProcess)
                        host.onAudioThread ([&] { layer.process (64, nullptr, &out); });
                    else
                        layer.flush (nullptr, out);

                    // HeardEvents keeps, per parameter, the newest value and the count of values,
                    // and tracks open gestures and faults across collections.
                    heard.take (out.events);
                }
            };

            const auto hostValue = [&] (const char* id)
            {
                // A NaN start compares unequal to everything, so a failed get_value cannot match a
                // heard value.
                double value = std::nan ("");
                EXPECT_TRUE (layer.params().get_value (plugin, hashParameterId (id), &value));
                return value;
            };

            for (const auto& edit : edits)
            {
                SCOPED_TRACE (edit.id);
                // Read before the drag, so the check below needs at least one new value for this
                // very edit.
                const auto countBefore = heard.valueCounts[hashParameterId (edit.id)];
                drag (layer.parameter (edit.id), edit.values);
                collect();

                EXPECT_GT (heard.valueCounts[hashParameterId (edit.id)], countBefore);
                // The last value the host heard must equal the value the plugin reports for that
                // parameter now.
                EXPECT_EQ (heard.lastValues[hashParameterId (edit.id)], hostValue (edit.id));
            }

            EXPECT_EQ (heard.faults, std::vector<std::string> {});
            EXPECT_TRUE (heard.openGestures.empty());
            // Gestures are heard only from lists that take them, and lists that take them hear at
            // least one.
            EXPECT_EQ (heard.gestures > 0, kind.takesGestures);
        }
    }
}

// A host that collects nothing for a long time (its transport stopped and no flush served) still
// ends on each parameter's newest value, with every gesture it saw begin closed.
TEST (ClapLayer, MoreEditsThanFitBetweenTwoCollectionsEndOnEachParametersNewestValue)
{
    const char* const ids[] { "weight", "air", "stereo", "bypass" };
    // 1000 drags cycle through the four IDs, so each parameter gets 250.
    constexpr int drags = 1000; // three events each: far more than the editor's queue holds

    for (const auto byProcess : { false, true })
    {
        SCOPED_TRACE (byProcess ? "by process" : "by flush");
        TestHost host;
        Layer layer (host);
        const auto* plugin = layer.plugin();
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
        host.onAudioThread ([&] { ASSERT_TRUE (plugin->start_processing (plugin)); });

        for (int i = 0; i < drags; ++i)
            drag (layer.parameter (ids[i % 4]), { static_cast<float> ((i * 7) % 101) / 100.0f });

        OutputEvents out;

        // One collection on the audio thread, into a default-constructed list, after every drag
        // has been made.
        if (byProcess)
            host.onAudioThread ([&] { layer.process (64, nullptr, &out); });
        else
            host.onAudioThread ([&] { layer.flush (nullptr, out); });

        HeardEvents heard;
        heard.take (out.events);
        EXPECT_EQ (heard.faults, std::vector<std::string> {});
        EXPECT_TRUE (heard.openGestures.empty());

        for (const auto* id : ids)
        {
            SCOPED_TRACE (id);
            double value = std::nan ("");
            EXPECT_TRUE (layer.params().get_value (plugin, hashParameterId (id), &value));
            // However much was overtaken, the last value heard for each parameter is the plugin's
            // current one.
            EXPECT_EQ (heard.lastValues[hashParameterId (id)], value);
        }
    }
}

TEST (ClapLayer, HostChangesReachTheProcessorButAreNotEchoed)
{
    TestHost host;
    Layer layer (host);
    ASSERT_TRUE (layer.plugin()->activate (layer.plugin(), 48000.0, 1, 512));

    InputEvents in;
    // Host values are plain and placed at samples 10 and 20 within the 64-frame block.
    in.addParamValue (10, hashParameterId ("bite"), -1.5);
    in.addParamValue (20, hashParameterId ("bypass"), 1.0);
    OutputEvents out;

    host.onAudioThread ([&] { layer.process (64, &in, &out); });

    // Changes that come from the host are applied, not sent back to it.
    EXPECT_TRUE (out.events.empty());
    EXPECT_FLOAT_EQ (layer.processor().apvts.getRawParameterValue ("bite")->load(), -1.5f);
    EXPECT_FLOAT_EQ (layer.processor().apvts.getRawParameterValue ("bypass")->load(), 1.0f);
    // They also ask for no flush, since nothing is owed to the host.
    EXPECT_EQ (host.requestFlushCount, 0);
}

// The framework hands a NaN given to setValueNotifyingHost (a VST3 host's automation path, or any
// code that sets a parameter) to the parameter's listeners even though the parameter kept its
// last finite value. A CLAP host hears no NaN and no change; a real edit after it still goes out.
TEST (ClapLayer, ANaNSetOnAParameterNeverReachesTheHost)
{
    TestHost host;
    Layer layer (host);
    // All eight of the processor's parameters.
    const char* const ids[] { "weight", "body", "box", "voice", "bite", "air", "stereo", "bypass" };

    for (const auto* id : ids)
    {
        SCOPED_TRACE (id);
        auto& parameter = layer.parameter (id);
        // A NaN inside a gesture and a NaN outside one; the flush below may still carry gesture
        // events, but no value.
        drag (parameter, { std::numeric_limits<float>::quiet_NaN() });
        parameter.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        OutputEvents out;
        layer.flush (nullptr, out);
        // The plain value stays at 0.0 for each of these parameters here.
        EXPECT_EQ (layer.processor().apvts.getRawParameterValue (id)->load(), 0.0f);
        for (const auto& e : out.events)
            EXPECT_NE (e.type, CLAP_EVENT_PARAM_VALUE) << "value " << e.value;

        // A finite edit after the NaNs is heard alone, since the earlier gesture's events were
        // taken by the previous flush.
        parameter.setValueNotifyingHost (1.0f);
        OutputEvents after;
        layer.flush (nullptr, after);
        ASSERT_EQ (after.events.size(), 1u);
        expectEvent (after.events[0], CLAP_EVENT_PARAM_VALUE, id, layer.processor().apvts.getRawParameterValue (id)->load());
    }
}

// An infinity set on a parameter is clamped to the end of its range: the host hears that end.
TEST (ClapLayer, AnInfinitySetOnAParameterReachesTheHostClamped)
{
    TestHost host;
    Layer layer (host);
    const char* const ids[] { "weight", "body", "box", "voice", "bite", "air", "stereo", "bypass" };
    const auto infinity = std::numeric_limits<float>::infinity();

    for (const auto* id : ids)
    {
        for (const auto sent : { infinity, -infinity })
        {
            SCOPED_TRACE (std::string (id) + (sent > 0 ? " +infinity" : " -infinity"));
            auto& parameter = layer.parameter (id);
            // Sets mid-range and drains the list first, so the infinity below is a change and is
            // the only event owed.
            parameter.setValueNotifyingHost (0.5f);
            OutputEvents before;
            layer.flush (nullptr, before);

            parameter.setValueNotifyingHost (sent);
            OutputEvents out;
            layer.flush (nullptr, out);
            ASSERT_EQ (out.events.size(), 1u);
            const auto& range = dynamic_cast<juce::RangedAudioParameter&> (parameter).getNormalisableRange();
            // +infinity is heard as the range's end and -infinity as its start, both in plain
            // units.
            expectEvent (out.events[0], CLAP_EVENT_PARAM_VALUE, id, sent > 0 ? range.end : range.start);
        }
    }
}

TEST (ClapLayer, LoadingStateSendsOneRescanInsteadOfChanges)
{
    TestHost host;
    Layer layer (host);

    // Weight saved at normalised 1.0, read through a stream made with a second argument of 5.
    InputStream stream (savedState ({ { "weight", 1.0f } }), 5);
    ASSERT_TRUE (extensionOf<clap_plugin_state> (layer.plugin(), CLAP_EXT_STATE)->load (layer.plugin(), stream.get()));

    // The loaded normalised 1.0 gives plain 3.0 for weight.
    EXPECT_FLOAT_EQ (layer.processor().apvts.getRawParameterValue ("weight")->load(), 3.0f);
    // One rescan of values only, not one value event per parameter.
    EXPECT_EQ (host.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });

    OutputEvents out;
    layer.flush (nullptr, out);
    // The load leaves nothing for a flush to send.
    EXPECT_TRUE (out.events.empty());
}

TEST (ClapLayer, EditorChangesQueuedBeforeAStateLoadNeverReachTheHost)
{
    for (const auto active : { false, true })
    {
        SCOPED_TRACE (active ? "active" : "inactive");
        TestHost host;
        Layer layer (host);
        const auto* plugin = layer.plugin();

        if (active)
        {
            ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
            host.onAudioThread ([&] { ASSERT_TRUE (plugin->start_processing (plugin)); });
        }

        // What the host collects next: from a block while active, else from a flush.
        const auto collect = [&]
        {
            OutputEvents out;

            if (active)
                host.onAudioThread ([&] { layer.process (64, nullptr, &out); });
            else
                layer.flush (nullptr, out);

            return out.events;
        };

        // A NaN start, so a failed get_value cannot pass as a matching value.
        const auto hostValue = [&] (const char* id)
        {
            double value = std::nan ("");
            EXPECT_TRUE (layer.params().get_value (plugin, hashParameterId (id), &value));
            return value;
        };

        // The editor moves two controls; the host has not collected the changes when it loads a state.
        drag (layer.parameter ("weight"), { 0.0f, 0.25f });
        // A lone stereo edit, also left uncollected when the state is loaded.
        layer.parameter ("stereo").setValueNotifyingHost (1.0f);

        InputStream stream (savedState ({ { "weight", 1.0f } }));
        ASSERT_TRUE (extensionOf<clap_plugin_state> (plugin, CLAP_EXT_STATE)->load (plugin, stream.get()));
        EXPECT_EQ (host.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });

        // The gesture still closes, but no old value follows the loaded ones.
        const auto events = collect();
        // The two events are weight's gesture begin and end; stereo's queued value is dropped with
        // weight's.
        EXPECT_EQ (events.size(), 2u);

        for (const auto& e : events)
            EXPECT_NE (e.type, CLAP_EVENT_PARAM_VALUE) << e.paramId << " " << e.value;

        // The host reads the loaded values: weight's saved 3.0, and stereo at 0.0, not the 2.0 its
        // dropped edit would give.
        EXPECT_EQ (hostValue ("weight"), 3.0);
        EXPECT_EQ (hostValue ("stereo"), 0.0);

        // Changes after the load travel as before.
        drag (layer.parameter ("air"), { 1.0f });
        const auto later = collect();
        ASSERT_EQ (later.size(), 3u);
        // A later drag yields begin, value and end again; normalised 1.0 on air is 3.0.
        expectEvent (later[1], CLAP_EVENT_PARAM_VALUE, "air", 3.0);
    }
}

//============================================================================== processor reports
TEST (ClapLayer, ProcessorReportsReachTheHostOnItsMainThread)
{
    TestHost host;
    Layer layer (host);
    auto& processor = layer.processor();

    // A non-parameter change only asks for a main-thread callback; mark_dirty waits until
    // on_main_thread runs.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged (true));
    EXPECT_EQ (host.requestCallbackCount, 1);
    EXPECT_EQ (host.markDirtyCount, 0);
    layer.plugin()->on_main_thread (layer.plugin());
    EXPECT_EQ (host.markDirtyCount, 1);

    // Renamed parameters: the host must read their info again, not only their values.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withParameterInfoChanged (true));
    layer.plugin()->on_main_thread (layer.plugin());
    // The earlier report asked for no rescan, so this is the only one, and it covers values, text
    // and info.
    EXPECT_EQ (host.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO });
}

TEST (ClapLayer, TheHostHearsOfANewLatencyOnlyWhileActivating)
{
    TestHost host;
    Layer layer (host);
    auto& processor = layer.processor();
    const auto* plugin = layer.plugin();
    // Reads the latency the plugin reports through its latency extension.
    const auto latency = [&] { return extensionOf<clap_plugin_latency> (plugin, CLAP_EXT_LATENCY)->get (plugin); };

    // Changed while inactive: nothing now, told while being activated.
    processor.setLatencySamples (64);
    plugin->on_main_thread (plugin);
    EXPECT_EQ (host.latencyChangedCount, 0);
    EXPECT_EQ (host.requestRestartCount, 0);
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
    EXPECT_EQ (host.latencyChangedCount, 1);
    EXPECT_EQ (latency(), 64u);
    // Deactivating makes the next latency change an inactive one again.
    plugin->deactivate (plugin);

    // Changed inside activation (a processor setting it in prepareToPlay), its callback served
    // afterwards: already told, no restart.
    processor.setLatencySamples (32);
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
    plugin->on_main_thread (plugin);
    // The activation told the host (a second time); serving the callback afterwards adds no
    // restart.
    EXPECT_EQ (host.latencyChangedCount, 2);
    EXPECT_EQ (host.requestRestartCount, 0);

    // The framework's default report claims a latency change; unchanged, it restarts nothing.
    processor.updateHostDisplay();
    plugin->on_main_thread (plugin);
    // A default report with an unchanged latency requests no restart.
    EXPECT_EQ (host.requestRestartCount, 0);

    // Really changed while active: a restart, and the news with the next activation.
    processor.setLatencySamples (0);
    plugin->on_main_thread (plugin);
    // While active the host is asked for a restart, but not told of the new latency yet.
    EXPECT_EQ (host.requestRestartCount, 1);
    EXPECT_EQ (host.latencyChangedCount, 2);
    plugin->deactivate (plugin);
    ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
    // The new latency is told with the next activation, and the extension reports 0.
    EXPECT_EQ (host.latencyChangedCount, 3);
    EXPECT_EQ (latency(), 0u);
}

TEST (ClapLayer, TrackInfoIsReadAtInitAndOnChange)
{
    // A host with track info and the name "Master".
    TestHost host ({ true, false, true, true, "Master" });
    Layer layer (host);
    // Init reads the track info once.
    EXPECT_EQ (host.trackInfoReads, 1);

    extensionOf<clap_plugin_track_info> (layer.plugin(), CLAP_EXT_TRACK_INFO)->changed (layer.plugin());
    // Each changed() call reads it again.
    EXPECT_EQ (host.trackInfoReads, 2);
}

//============================================================================== audio thread
TEST (ClapLayer, ProcessAllocatesNothingAndLocksOnlyInTheFrameworksNotifications)
{
    TestHost host;
    Layer layer (host);
    // Activated for blocks of up to 1024 frames, so 512 is within the limit.
    ASSERT_TRUE (layer.plugin()->activate (layer.plugin(), 48000.0, 1, 1024));

    InputEvents changes;

    for (uint32_t t = 0; t < 512; t += 37)
        changes.addParamValue (t, hashParameterId (t % 2 == 0 ? "body" : "stereo"), t % 2 == 0 ? -3.0 + t / 100.0 : (t / 37) % 3);

    clap_event_transport transport {};
    transport.flags = CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TEMPO
                      | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = 120.0;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    OutputEvents out;
    // Reserved ahead, so pushing events inside the guarded block does not grow the vector.
    out.events.reserve (4096);
    // Sizes the block buffers and runs the first block before any guard counts.
    host.onAudioThread ([&] { layer.process (512, &changes, &out, &transport); }); // warm-up

    for (int block = 0; block < 20; ++block)
    {
        // An editor change on the main thread, waiting to go out with the block.
        drag (layer.parameter ("weight"), { static_cast<float> (block) / 20.0f });

        host.onAudioThread ([&]
        {
            {
                // The guard counts allocations and locks on this thread during the first block,
                // which carries only the editor's change out.
                testsupport::AudioThreadGuard guard;
                layer.process (512, nullptr, &out, &transport);
                EXPECT_EQ (guard.allocations(), 0);
                EXPECT_EQ (guard.locks(), 0);
            }

            // Host changes go to the processor through the framework's listener calls, which
            // take the parameters' listener locks (uncontended); nothing is allocated.
            testsupport::AudioThreadGuard guard;
            layer.process (512, &changes, &out, &transport);
            EXPECT_EQ (guard.allocations(), 0);
        });
    }

    // Twenty drags, three events each, gives 60; the host's changes add nothing.
    EXPECT_EQ (out.events.size(), 60u);

    // A host list that refuses: what is owed waits in place, and is paid without allocating either.
    OutputEvents full (0), noGestures (SIZE_MAX, false);
    noGestures.events.reserve (64);
    drag (layer.parameter ("box"), { 0.75f });

    host.onAudioThread ([&]
    {
        testsupport::AudioThreadGuard guard;
        layer.process (512, nullptr, &full, &transport);
        // The first block pushes nothing into a full list and keeps the drag owed; the second
        // delivers it, and neither allocates nor locks.
        layer.process (512, nullptr, &noGestures, &transport);
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 0);
    });

    ASSERT_EQ (noGestures.events.size(), 1u);
    // Of the owed begin, value and end, only the value reaches a list without gestures: box's 0.75
    // is heard as 1.5.
    expectEvent (noGestures.events[0], CLAP_EVENT_PARAM_VALUE, "box", 1.5);
}

TEST (ClapLayer, ThePlayHeadFollowsThePiecesOfABlock)
{
    TestHost host;
    Layer layer (host);
    ASSERT_TRUE (layer.plugin()->activate (layer.plugin(), 48000.0, 1, 1024));
    auto& processor = layer.processor();

    clap_event_transport transport {};
    transport.flags = CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
    // Song position is fixed point in CLAP_SECTIME_FACTOR units: two seconds.
    transport.song_pos_seconds = 2 * CLAP_SECTIME_FACTOR;

    // Parameter events split the block. The processor keeps the position of the last piece it ran,
    // which moves by the frames before it only while playing.
    struct Case { bool playing; std::vector<uint32_t> eventTimes; double expectedSeconds; };
    const Case table[] {
        { true, {}, 2.0 },
        { true, { 120 }, 2.0 + 120.0 / 48000.0 },
        { true, { 120, 300 }, 2.0 + 300.0 / 48000.0 },
        { false, { 120, 300 }, 2.0 },
    };

    for (const auto& c : table)
    {
        // Sets or clears only the playing flag, keeping the seconds timeline flag.
        transport.flags = (transport.flags & ~CLAP_TRANSPORT_IS_PLAYING) | (c.playing ? CLAP_TRANSPORT_IS_PLAYING : 0u);
        InputEvents in;

        for (auto t : c.eventTimes)
            in.addParamValue (t, hashParameterId ("box"), 0.5);

        // Each block is 480 frames, with no output list.
        host.onAudioThread ([&] { layer.process (480, &in, nullptr, &transport); });
        EXPECT_TRUE (processor.positionValid.load());
        EXPECT_DOUBLE_EQ (processor.transportSeconds.load(), c.expectedSeconds);
    }

    // A transport event inside the block moves the position from its sample on.
    InputEvents jump;
    auto later = transport;
    later.flags |= CLAP_TRANSPORT_IS_PLAYING;
    later.song_pos_seconds = 10 * CLAP_SECTIME_FACTOR;
    // From sample 200 the position restarts at 10 s; the piece after the event at 300 gives 10 +
    // 100 / 48000.
    jump.addTransport (200, later);
    jump.addParamValue (300, hashParameterId ("box"), 0.0);
    host.onAudioThread ([&] { layer.process (480, &jump, nullptr, &transport); });
    EXPECT_DOUBLE_EQ (processor.transportSeconds.load(), 10.0 + 100.0 / 48000.0);

    // A block without transport leaves the processor with no valid position.
    host.onAudioThread ([&] { layer.process (480, nullptr, nullptr, nullptr); });
    EXPECT_FALSE (processor.positionValid.load());
}

//============================================================================== message loop
TEST (ClapLayer, TheHostsDescriptorsCarryTheMessageLoop)
{
    // A host with descriptor support but no timers: the framework's loop registers descriptors
    // only.
    TestHost host ({ false, true, true, false, {} });
    Layer layer (host);
    EXPECT_FALSE (host.fds.empty());
    EXPECT_TRUE (host.timers.empty());

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    // Posted messages wait until the host's loop serves the plugin.
    EXPECT_FALSE (ran);
    EXPECT_TRUE (runUntil (host, layer.plugin(), ran));

    layer.destroy();
    // Destroying the instance unregisters its descriptors from the host.
    EXPECT_TRUE (host.fds.empty());
}

TEST (ClapLayer, AHostTimerCarriesTheMessageLoop)
{
    // A host with timer support only: one timer at the loop's own period.
    TestHost host ({ true, false, true, false, {} });
    Layer layer (host);
    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_EQ (host.timers[0].periodMs, clapwrap::MessageLoop::timerPeriodMs);

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (runUntil (host, layer.plugin(), ran));

    layer.destroy();
    // Destroying the instance unregisters the timer.
    EXPECT_TRUE (host.timers.empty());
}

TEST (ClapLayer, TheLoopMovesToTheNextInstancesHost)
{
    TestHost first ({ false, true, true, false, {} });
    TestHost second ({ false, true, true, false, {} });
    Layer a (first);
    Layer b (second);
    EXPECT_FALSE (first.fds.empty());
    // Only the first instance's host carries the loop while that instance lives.
    EXPECT_TRUE (second.fds.empty());

    a.destroy();
    EXPECT_TRUE (first.fds.empty());
    // With the first instance gone, the loop moves to the remaining instance's host.
    EXPECT_FALSE (second.fds.empty());

    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (runUntil (second, b.plugin(), ran));
}

TEST (ClapLayer, WithoutHostLoopTheFrameworksOwnThreadDispatches)
{
    // A host with neither timers nor descriptors: the framework runs its own message thread.
    TestHost host ({ false, false, true, false, {} });

    {
        Layer layer (host);
        // This thread is no longer the message thread while that instance lives.
        EXPECT_FALSE (juce::MessageManager::getInstance()->isThisTheMessageThread());

        std::atomic<bool> ran { false };
        juce::MessageManager::callAsync ([&] { ran = true; });

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        // Waits up to 20 seconds, polling every 5 ms, for the framework's thread to run the
        // message.
        while (! ran && std::chrono::steady_clock::now() < deadline)
            juce::Thread::sleep (5);

        EXPECT_TRUE (ran);
    }

    // With the last such instance gone, the main thread has the messages again.
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
}

TEST (ClapLayer, MessagesStillFlowAfterTheFrameworksOwnThreadHasGone)
{
    {
        TestHost bare ({ false, false, true, false, {} });
        // An instance that runs its own message thread, created and destroyed before the
        // host-driven one.
        Layer selfDriven (bare);
    }

    TestHost host;
    Layer layer (host);
    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (runUntil (host, layer.plugin(), ran));
}

//============================================================================== editor size
TEST (ClapLayer, AnEditorThatResizesItselfAsksTheHost)
{
    TestHost host;
    Layer layer (host);
    const auto* gui = extensionOf<clap_plugin_gui> (layer.plugin(), CLAP_EXT_GUI);
    // An embedded X11 editor, not a floating one.
    ASSERT_TRUE (gui->create (layer.plugin(), CLAP_WINDOW_API_X11, false));

    auto* editor = layer.processor().getActiveEditor();
    ASSERT_NE (editor, nullptr);
    const auto w = static_cast<uint32_t> (editor->getWidth());
    const auto h = static_cast<uint32_t> (editor->getHeight());

    // The host's own resizing is not sent back to it.
    ASSERT_TRUE (gui->set_scale (layer.plugin(), 1.0));
    // Setting the editor's own size at scale 1 does not send it back as a request.
    gui->set_size (layer.plugin(), w, h);
    EXPECT_TRUE (host.resizeRequests.empty());

    editor->setSize (editor->getWidth() + 20, editor->getHeight() + 10);
    ASSERT_EQ (host.resizeRequests.size(), 1u);
    // At scale 1 host pixels equal editor units, so the request is the new size itself.
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (w + 20, h + 10));

    ASSERT_TRUE (gui->set_scale (layer.plugin(), 2.0));
    editor->setSize (editor->getWidth() - 20, editor->getHeight() - 10);
    ASSERT_EQ (host.resizeRequests.size(), 2u);
    // At scale 2 the editor's return to w by h is asked for as 2w by 2h host pixels.
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (2 * w, 2 * h));

    gui->destroy (layer.plugin());
    // Destroying the gui removes the processor's editor.
    EXPECT_EQ (layer.processor().getActiveEditor(), nullptr);
}

TEST (ClapLayer, AResizeTheHostRefusesIsTakenBack)
{
    TestHost host;
    // Every resize request is refused until this is set again.
    host.acceptResize = false;
    Layer layer (host);
    const auto* plugin = layer.plugin();
    const auto* gui = extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI);
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));

    auto* editor = layer.processor().getActiveEditor();
    ASSERT_NE (editor, nullptr);

    using Size = std::pair<uint32_t, uint32_t>;
    // Converts editor units to host pixels at the scale of 2 set above.
    const auto hostPixels = [] (int width, int height) { return Size (static_cast<uint32_t> (2 * width), static_cast<uint32_t> (2 * height)); };
    const auto editorSize = [&] { return std::make_pair (editor->getWidth(), editor->getHeight()); };
    const auto pluginSize = [&]
    {
        Size size;
        EXPECT_TRUE (gui->get_size (plugin, &size.first, &size.second));
        return size;
    };

    // Until the host has asked for a size, the editor sizes itself freely: the host reads it.
    editor->setSize (editor->getWidth() + 4, editor->getHeight() + 2);
    EXPECT_TRUE (host.resizeRequests.empty());
    const auto w = editor->getWidth();
    const auto h = editor->getHeight();
    EXPECT_EQ (pluginSize(), hostPixels (w, h));

    // Refused: the editor goes back to the size the host holds, without asking again.
    editor->setSize (w + 20, h + 10);
    ASSERT_EQ (host.resizeRequests.size(), 1u);
    EXPECT_EQ (host.resizeRequests.back(), hostPixels (w + 20, h + 10));
    EXPECT_EQ (editorSize(), std::make_pair (w, h));
    EXPECT_EQ (pluginSize(), hostPixels (w, h));

    // Accepted, the new size is what the host holds: a later refusal goes back to it.
    host.acceptResize = true;
    editor->setSize (w + 20, h + 10);
    host.acceptResize = false;
    editor->setSize (w + 40, h + 30);
    // Three requests: the first refusal, the accepted w + 20, and the refused w + 40.
    EXPECT_EQ (host.resizeRequests.size(), 3u);
    EXPECT_EQ (editorSize(), std::make_pair (w + 20, h + 10));
    EXPECT_EQ (pluginSize(), hostPixels (w + 20, h + 10));

    gui->destroy (plugin);
}

//============================================================================== X events
namespace
{
// Counts mouse-down events on the component it listens to.
struct PressCounter final : public juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// A host loop kind for the parameterised X tests: its name and which of timers or descriptors the
// host offers.
struct HostLoop
{
    const char* name;
    bool timerSupport;
    bool fdSupport;
};

// Lets GoogleTest print the parameter by its name.
void PrintTo (const HostLoop& loop, std::ostream* os)
{
    *os << loop.name;
}

class ClapLayerDisplay : public ::testing::TestWithParam<HostLoop> {};
} // namespace

// The host sees the display's descriptor readable only for what Xlib has not read yet.
TEST_P (ClapLayerDisplay, EventsXlibHasAlreadyReadAreHandledWithoutNewTraffic)
{
    // Opens a display and a parent window; the display is null when no X server is reachable.
    ParentWindow parent;

    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display: run under xvfb-run";

    // The host offers timers or descriptors as the parameter says.
    TestHost host ({ GetParam().timerSupport, GetParam().fdSupport, true, false, {} });
    Layer layer (host);
    const auto* plugin = layer.plugin();
    const auto* gui = extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI);

    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    // Waits through the host's loop until the editor's window is the parent's one viewable child.
    ASSERT_TRUE (host.runEventLoopUntil (plugin, [&] {
        const auto shown = parent.children();
        return shown.size() == 1 && parent.attributes (shown[0]).map_state == IsViewable;
    })) << "the editor's window is not shown";

    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    PressCounter counter;
    auto* editor = layer.processor().getActiveEditor();
    // The true argument also reports clicks on the editor's nested children.
    editor->addMouseListener (&counter, true);

    // Read ahead by a framework call that asks the server something inside a dispatch, as
    // painting does: handled within the same call from the host.
    juce::MessageManager::callAsync ([&]
    {
        parent.sendClick (children[0], 5, 5);
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    });
    host.dispatchOnce (plugin);
    // The one dispatchOnce call handles the click already read.
    EXPECT_EQ (counter.presses, 1);

    // Read ahead by one of the host's gui calls: handled at the host's next pass.
    parent.sendClick (children[0], 5, 5);
    // A gui call from the host makes Xlib read the click; the next pass must still handle it.
    ASSERT_TRUE (gui->show (plugin));
    host.dispatchOnce (plugin);
    EXPECT_EQ (counter.presses, 2);

    editor->removeMouseListener (&counter);
    gui->destroy (plugin);
}

// Runs the X tests once with descriptors and once with a timer, named after the kind.
INSTANTIATE_TEST_SUITE_P (HostLoops, ClapLayerDisplay,
                          ::testing::Values (HostLoop { "Descriptors", false, true }, HostLoop { "Timer", true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

//============================================================================== parameter map
namespace
{
// A processor built only from framework parameter types, the last one inside a group named "Main"
// with the separator "|".
class GenericProcessor final : public testsupport::NullProcessor
{
public:
    GenericProcessor()
    {
        // Integer 1 to 16, default 4.
        addParameter (new juce::AudioParameterInt ({ "steps", 1 }, "Steps", 1, 16, 4));
        // Float 0 to 10, default 2.5.
        addParameter (new juce::AudioParameterFloat ({ "fine", 1 }, "Fine", juce::NormalisableRange<float> (0.0f, 10.0f), 2.5f));

        auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("main", "Main", "|");
        // Two choices with index 1 as the default.
        group->addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Shape",
                                                                        juce::StringArray { "Sine", "Square" }, 1));
        addParameterGroup (std::move (group));
    }

    const juce::String getName() const override { return "Generic"; }
};
} // namespace

TEST (ClapLayerParameters, DomainsFollowTheFrameworksParameterTypes)
{
    GenericProcessor processor;
    // The map is built from the processor's parameters in order, the grouped one last.
    clapwrap::ParameterMap map (processor);
    ASSERT_EQ (map.size(), 3u);

    // Expected info per parameter in map order: ID, range, default, flags and module path.
    struct Expected { const char* id; double min, max, def; uint32_t flags; const char* module; };
    const Expected table[] {
        { "steps", 1, 16, 4, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED, "" },
        { "fine", 0, 10, 2.5, CLAP_PARAM_IS_AUTOMATABLE, "" },
        { "shape", 0, 1, 1, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM, "Main" },
    };

    for (uint32_t i = 0; i < map.size(); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (map.fillInfo (i, info));
        EXPECT_EQ (info.id, hashParameterId (table[i].id));
        // indexOf is the inverse of the IDs fillInfo reports.
        EXPECT_EQ (map.indexOf (info.id), static_cast<int> (i));
        EXPECT_EQ (info.min_value, table[i].min);
        EXPECT_EQ (info.max_value, table[i].max);
        EXPECT_DOUBLE_EQ (info.default_value, table[i].def);
        EXPECT_EQ (info.flags, table[i].flags) << table[i].id;
        EXPECT_STREQ (info.module, table[i].module);
    }

    // Stepped values stay whole and in range.
    EXPECT_EQ (map.toPlain (0, map.toNormalised (0, 7.4)), 7.0);
    EXPECT_EQ (map.toPlain (0, map.toNormalised (0, 99.0)), 16.0);

    double plain = 0;
    // Text in steps is read as its number.
    EXPECT_TRUE (map.textToValue (0, "12", plain));
    EXPECT_EQ (plain, 12.0);
    // Choice text matches regardless of case, "square" giving index 1, and an index given as a
    // number is also accepted.
    EXPECT_TRUE (map.textToValue (2, "square", plain));
    EXPECT_EQ (plain, 1.0);
    EXPECT_TRUE (map.textToValue (2, "0", plain));
    EXPECT_EQ (plain, 0.0);
    // An ID no parameter hashes to gives -1.
    EXPECT_EQ (map.indexOf (hashParameterId ("absent")), -1);
}

TEST (ClapLayerParameters, IdsHashCodePointsAndTextsStayWholeCharacters)
{
    // An ID with two-byte UTF-8 characters: the CLAP ID is the framework string's hashCode, cast
    // to 32 bits.
    const auto id = juce::String (juce::CharPointer_UTF8 ("gr\xc3\xb6\xc3\x9f" "e"));
    EXPECT_EQ (clapwrap::ParameterMap::idForParameterId (id), static_cast<uint32_t> (id.hashCode()));
    EXPECT_EQ (clapwrap::ParameterMap::idForParameterId ("weight"), hashParameterId ("weight"));

    struct Case { size_t capacity; const char* expected; };
    // Capacity counts the terminator. 3 holds "Gr"; 4 still holds "Gr", as the next character
    // needs two bytes plus the terminator; 5 adds it, and 6 does not add the next two-byte one.
    const Case table[] { { 1, "" }, { 3, "Gr" }, { 4, "Gr" }, { 5, "Gr\xc3\xb6" }, { 6, "Gr\xc3\xb6" }, { 64, "Gr\xc3\xb6\xc3\x9f" "e" } };

    for (const auto& c : table)
    {
        char buffer[64];
        // Filled with 'x', so a missing terminator would make the comparison fail.
        std::memset (buffer, 'x', sizeof (buffer));
        clapwrap::ParameterMap::copyText (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f" "e")), buffer, c.capacity);
        EXPECT_STREQ (buffer, c.expected) << c.capacity;
    }
}

//============================================================================== event queue
TEST (ClapLayerEventQueue, EveryPushArrivesOnceFromManyThreads)
{
    // 4 producers push 20000 distinct values each through a queue of 256, retrying with a yield
    // while it is full.
    clapwrap::EventQueue<uint32_t, 256> queue;
    constexpr uint32_t producers = 4, perProducer = 20000;
    // One counter per value, indexed by the value itself.
    std::vector<int> seen (producers * perProducer, 0);
    std::atomic<int> finished { 0 };

    std::vector<std::thread> threads;

    for (uint32_t p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            for (uint32_t i = 0; i < perProducer; ++i)
                while (! queue.push (p * perProducer + i))
                    std::this_thread::yield();

            ++finished;
        });

    uint32_t item = 0;
    size_t received = 0;

    // The test thread consumes until all 80000 values have arrived.
    while (received < seen.size())
    {
        if (queue.pop (item))
        {
            ++seen[item];
            ++received;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    for (auto& t : threads)
        t.join();

    EXPECT_FALSE (queue.pop (item));
    // Every value is seen exactly once: none is lost or duplicated.
    EXPECT_EQ (std::count (seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t> (seen.size()));
}

TEST (ClapLayerEventQueue, AFullQueueRefusesAndKeepsOrder)
{
    // A queue of four: the fifth push is refused, and the refused value never comes out.
    clapwrap::EventQueue<int, 4> queue;

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.push (i));

    EXPECT_FALSE (queue.push (99));

    int v = -1;
    ASSERT_TRUE (queue.pop (v));
    EXPECT_EQ (v, 0);
    // A pop frees a slot for the next push, and the values still come out in push order, 1 to 4.
    EXPECT_TRUE (queue.push (4));

    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_TRUE (queue.pop (v));
        EXPECT_EQ (v, expected);
    }

    EXPECT_FALSE (queue.pop (v));
}
