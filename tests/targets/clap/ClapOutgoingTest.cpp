// The outgoing events alone: changes reported as the editor and the processor report them, taken
// by host lists that refuse now and then, with any number of changes between two collections and
// with reports from other threads during the collections.

#include "support/AudioThreadGuard.h"
#include "support/ClapTestHost.h"
#include "support/NullProcessor.h"
#include "targets/clap/ClapOutgoingEvents.h"
#include "targets/clap/ClapParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using namespace claptest;

namespace
{
class ThreeParameters final : public testsupport::NullProcessor
{
public:
    ThreeParameters()
    {
        addParameter (new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 10.0f), 0.0f));
        addParameter (new juce::AudioParameterFloat ({ "tilt", 1 }, "Tilt", juce::NormalisableRange<float> (-5.0f, 5.0f), 0.0f));
        addParameter (new juce::AudioParameterFloat ({ "width", 1 }, "Width", juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f));
    }
};

constexpr int parameterCount = 3;

struct Outgoing
{
    ThreeParameters processor;
    clapwrap::ParameterMap map { processor };
    clapwrap::OutgoingEvents events { map };

    // What an editor's parameter attachment reports for one drag.
    void drag (int index, std::initializer_list<float> values, bool end = true)
    {
        events.gestureBegan (index);

        for (auto v : values)
            events.valueChanged (index, v);

        if (end)
            events.gestureEnded (index);
    }

    [[nodiscard]] double plain (int index, float normalised) const { return map.toPlain (static_cast<uint32_t> (index), normalised); }
    [[nodiscard]] clap_id id (int index) const { return map.idAt (static_cast<uint32_t> (index)); }

    /** Four collections in a row, as a host of this kind makes them; at least one takes all. */
    void collect (const HostLists& kind, HeardEvents& heard, int& collection)
    {
        for (int i = 0; i < 4; ++i)
        {
            OutputEvents out (kind.capacity (collection++), kind.takesGestures);
            events.send (out.get());
            heard.take (out.events);
        }
    }
};

struct Expected
{
    uint16_t type;
    int index;
    float normalised;
};

void expectEvents (const Outgoing& o, const std::vector<OutputEvents::Event>& events, std::initializer_list<Expected> expected)
{
    ASSERT_EQ (events.size(), expected.size());
    auto e = events.begin();

    for (const auto& x : expected)
    {
        EXPECT_EQ (e->type, x.type);
        EXPECT_EQ (e->paramId, o.id (x.index));
        EXPECT_EQ (e->flags & CLAP_EVENT_IS_LIVE, CLAP_EVENT_IS_LIVE);

        if (x.type == CLAP_EVENT_PARAM_VALUE)
        {
            EXPECT_DOUBLE_EQ (e->value, o.plain (x.index, x.normalised));
        }

        ++e;
    }
}

constexpr auto begin = CLAP_EVENT_PARAM_GESTURE_BEGIN;
constexpr auto value = CLAP_EVENT_PARAM_VALUE;
constexpr auto end = CLAP_EVENT_PARAM_GESTURE_END;
} // namespace

TEST (ClapOutgoing, WhileTheQueueHasRoomEveryChangeGoesOutInOrder)
{
    Outgoing o;
    o.drag (0, { 0.25f, 0.5f });
    o.events.valueChanged (2, 0.75f);
    o.drag (1, { 1.0f });
    o.events.valueChanged (3, 0.5f);  // no such parameter
    o.events.gestureBegan (-1);

    OutputEvents out;
    o.events.send (out.get());
    expectEvents (o, out.events, { { begin, 0, 0 }, { value, 0, 0.25f }, { value, 0, 0.5f }, { end, 0, 0 },
                                   { value, 2, 0.75f }, { begin, 1, 0 }, { value, 1, 1.0f }, { end, 1, 0 } });

    OutputEvents again;
    o.events.send (again.get());
    EXPECT_TRUE (again.events.empty());

    // Without a list nothing is taken: it all waits for one.
    o.events.valueChanged (1, 0.5f);
    o.events.send (nullptr);
    o.events.send (again.get());
    expectEvents (o, again.events, { { value, 1, 0.5f } });
}

// The queue holds 1024 events; past them, the host hears each parameter once more in parameter
// order: one gesture around its newest value.
TEST (ClapOutgoing, PastTheQueuesRoomOneGestureAroundEachParametersNewestValue)
{
    Outgoing o;

    for (int i = 0; i < 341; ++i)
        o.drag (1, { static_cast<float> (i) / 341.0f });

    o.drag (0, { 0.125f, 0.25f }); // the queue takes its begin only
    o.events.valueChanged (2, 0.5f);
    o.drag (2, { 0.625f, 0.75f });
    o.drag (1, { 1.0f });

    OutputEvents out;
    o.events.send (out.get());
    ASSERT_EQ (out.events.size(), 1024u + 8u);
    const std::vector<OutputEvents::Event> queued (out.events.begin() + 1020, out.events.begin() + 1024);
    expectEvents (o, queued, { { begin, 1, 0 }, { value, 1, 340.0f / 341.0f }, { end, 1, 0 }, { begin, 0, 0 } });
    const std::vector<OutputEvents::Event> caughtUp (out.events.begin() + 1024, out.events.end());
    expectEvents (o, caughtUp, { { value, 0, 0.25f }, { end, 0, 0 },
                                 { begin, 1, 0 }, { value, 1, 1.0f }, { end, 1, 0 },
                                 { begin, 2, 0 }, { value, 2, 0.75f }, { end, 2, 0 } });

    // What the queue refused is not sent again when it has room.
    OutputEvents again;
    o.events.send (again.get());
    EXPECT_TRUE (again.events.empty());
}

// Any number of changes between two collections, to any kind of host list: each parameter ends
// on its newest value, and every gesture the host took closes.
TEST (ClapOutgoing, AnyNumberOfChangesEndOnEachParametersNewestValueWithGesturesClosed)
{
    struct Case
    {
        const char* name;
        int drags;
        bool lastLeftOpen; // the last drag still going on at the collection
    };

    const Case cases[] {
        { "a few", 5, false }, { "a few, the last going on", 5, true },
        { "just past the queue", 300, false }, { "just past the queue, the last going on", 300, true },
        { "many times the queue", 5000, false }, { "many times the queue, the last going on", 5000, true },
    };

    // Of a list that is full now and then, the first may take nothing, one event or all.
    std::vector<std::pair<const HostLists*, int>> lists; // with the collection to start from

    for (const auto& kind : hostListKinds)
        for (int first = 0; first < (kind.fullNowAndThen ? 3 : 1); ++first)
            lists.emplace_back (&kind, first);

    for (const auto& c : cases)
    {
        for (const auto& [kind, firstCollection] : lists)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + kind->name + ", from collection " + std::to_string (firstCollection));
            Outgoing o;
            std::array<float, parameterCount> newest {};
            HeardEvents heard;
            int collection = firstCollection;

            // One to three values a drag, every parameter in turn.
            for (int i = 0; i < c.drags; ++i)
            {
                const auto index = i % parameterCount;
                const auto values = 1 + (i / parameterCount) % 3;
                const auto last = i == c.drags - 1;
                o.events.gestureBegan (index);

                for (int v = 0; v < values; ++v)
                    o.events.valueChanged (index, newest[static_cast<size_t> (index)] = static_cast<float> ((i * 7 + v * 3) % 97) / 96.0f);

                if (! (last && c.lastLeftOpen))
                    o.events.gestureEnded (index);
            }

            o.collect (*kind, heard, collection);
            const auto lastIndex = (c.drags - 1) % parameterCount;

            for (int index = 0; index < parameterCount; ++index)
                EXPECT_DOUBLE_EQ (heard.lastValues[o.id (index)], o.plain (index, newest[static_cast<size_t> (index)])) << index;

            // Only the drag still going on may hold a gesture open: the one the host took, if it did.
            const std::set<clap_id> lastOpen { o.id (lastIndex) };

            if (c.lastLeftOpen)
            {
                if (kind->takesGestures && ! kind->fullNowAndThen)
                {
                    EXPECT_EQ (heard.openGestures, lastOpen);
                }
                else
                {
                    EXPECT_TRUE (heard.openGestures.empty() || heard.openGestures == lastOpen);
                }

                o.events.gestureEnded (lastIndex);
                o.collect (*kind, heard, collection);
            }

            EXPECT_EQ (heard.faults, std::vector<std::string> {});
            EXPECT_TRUE (heard.openGestures.empty());
            EXPECT_EQ (heard.gestures > 0, kind->takesGestures && kind->capacity (firstCollection) > 0);

            OutputEvents nothingMore;
            o.events.send (nothingMore.get());
            EXPECT_TRUE (nothingMore.events.empty());
        }
    }
}

TEST (ClapOutgoing, AStateLoadDropsTheValuesReportedBeforeIt)
{
    for (const auto drags : { 2, 1000 })
    {
        SCOPED_TRACE (drags);
        Outgoing o;

        // A value refused before the load stays unsent after it too.
        o.events.valueChanged (2, 0.25f);
        OutputEvents full (0);
        o.events.send (full.get());

        for (int i = 0; i < drags; ++i)
            o.drag (i % 2, { 0.5f, 0.75f });

        o.events.stateLoaded();
        o.events.valueChanged (1, 1.0f);

        OutputEvents out;
        o.events.send (out.get());
        HeardEvents heard;
        heard.take (out.events);

        EXPECT_EQ (heard.valueCounts, (std::map<clap_id, int> { { o.id (1), 1 } }));
        EXPECT_DOUBLE_EQ (heard.lastValues[o.id (1)], o.plain (1, 1.0f));
        EXPECT_EQ (heard.faults, std::vector<std::string> {});
        EXPECT_TRUE (heard.openGestures.empty());
        EXPECT_GT (heard.gestures, 0);
    }
}

TEST (ClapOutgoing, CatchingUpAllocatesAndLocksNothing)
{
    Outgoing o;

    for (int i = 0; i < 2000; ++i)
        o.drag (i % parameterCount, { static_cast<float> (i % 10) / 10.0f });

    OutputEvents first, refusing (0), rest;
    first.events.reserve (2048);
    rest.events.reserve (64);

    {
        testsupport::AudioThreadGuard guard;
        o.events.send (first.get());
        o.drag (0, { 0.5f });
        o.events.send (refusing.get());
        o.events.send (rest.get());
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 0);
    }

    // The begin the host refused is dropped with its end; the value follows.
    expectEvents (o, rest.events, { { value, 0, 0.5f } });
}

// A gesture whose begin the full queue refused, and whose value and end the queue takes while the
// host collects: its end comes out of the queue before the catch-up sends the begin, and the
// host's gesture must still close.
TEST (ClapOutgoing, AGestureWhoseEndOvertakesItsRefusedBeginStillCloses)
{
    Outgoing o;

    for (int i = 0; i < 1024; ++i)
        o.events.valueChanged (1, static_cast<float> (i) / 1024.0f);
    o.events.gestureBegan (0); // refused: the queue is full

    // Reported once the host has taken two events, so that the queue has room for both.
    OutputEvents out;
    out.onTaken = [&]
    {
        if (out.events.size() == 2)
        {
            o.events.valueChanged (0, 0.5f);
            o.events.gestureEnded (0);
        }
    };
    o.events.send (out.get());

    HeardEvents heard;
    heard.take (out.events);
    EXPECT_TRUE (heard.openGestures.empty());
    EXPECT_DOUBLE_EQ (heard.lastValues[o.id (0)], o.plain (0, 0.5f));
    EXPECT_EQ (heard.faults, std::vector<std::string> {});
}

// The editor reports on the message thread and the processor may on the audio thread, while the
// host collects on its own: whatever interleaving, each parameter ends on its newest value and
// the gestures the host took close.
TEST (ClapOutgoing, ReportsFromOtherThreadsDuringCollectionsEndOnTheNewest)
{
    for (const auto& kind : hostListKinds)
    {
        SCOPED_TRACE (kind.name);
        Outgoing o;
        constexpr int drags = 20000;
        std::atomic<int> producing { 2 };

        // Parameters 0 and 1 from one thread, 2 from another; each drag's value is new.
        const auto finalValue = [] (int i) { return static_cast<float> (i % 1000) / 1000.0f; };
        std::thread editor ([&]
        {
            for (int i = 0; i < drags; ++i)
                o.drag (i % 2, { finalValue (i) / 2.0f, finalValue (i) });

            --producing;
        });
        std::thread processor ([&]
        {
            for (int i = 0; i < drags; ++i)
                o.drag (2, { finalValue (i) });

            --producing;
        });

        HeardEvents heard;
        int collection = 0;

        while (producing.load() > 0)
            o.collect (kind, heard, collection);

        editor.join();
        processor.join();
        o.collect (kind, heard, collection);

        EXPECT_DOUBLE_EQ (heard.lastValues[o.id (0)], o.plain (0, finalValue (drags - 2)));
        EXPECT_DOUBLE_EQ (heard.lastValues[o.id (1)], o.plain (1, finalValue (drags - 1)));
        EXPECT_DOUBLE_EQ (heard.lastValues[o.id (2)], o.plain (2, finalValue (drags - 1)));
        EXPECT_EQ (heard.faults, std::vector<std::string> {});
        EXPECT_TRUE (heard.openGestures.empty());
    }
}
