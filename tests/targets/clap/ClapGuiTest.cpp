// The built .clap's editor, embedded in an X11 window that the test makes, as a host embeds it.
// The host's event loop (its descriptors or its timer) is what makes the editor paint.

#include "support/ClapTestHost.h"
#include "support/FaceOnScreen.h"
#include "support/FreshXServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include "support/ParentWindow.h"
#include "support/XErrors.h"

#include <cmath>
#include <functional>
#include <memory>

using namespace claptest;

namespace
{
[[nodiscard]] std::pair<uint32_t, uint32_t> sizeOf (const Instance& instance)
{
    uint32_t w = 0, h = 0;
    EXPECT_TRUE (instance.gui()->get_size (instance.get(), &w, &h));
    return { w, h };
}

bool embed (const Instance& instance, const ParentWindow& parent)
{
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    return instance.gui()->create (instance.get(), CLAP_WINDOW_API_X11, false)
        && instance.gui()->set_parent (instance.get(), &window);
}

/** The host collecting the plug-in's output events: by a flush, or by a block of silence on its
    audio thread once processing. */
void collect (const Instance& instance, TestHost& host, OutputEvents& out, bool byProcess)
{
    if (! byProcess)
    {
        instance.flush (InputEvents {}, out);
        return;
    }

    float samples[2][64] {};
    float* channels[2] { samples[0], samples[1] };
    clap_audio_buffer buffer { channels, nullptr, 2, 0, 0 };
    auto process = makeProcess (buffer, buffer, 64);
    process.out_events = out.get();
    host.onAudioThread ([&] { EXPECT_EQ (instance->process (instance.get(), &process), CLAP_PROCESS_CONTINUE); });
}

struct LoopCase
{
    bool fdSupport;
    bool timerSupport;
};

class ClapGui : public ::testing::TestWithParam<LoopCase>
{
protected:
    void SetUp() override
    {
        if (parent.display == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";

        host = std::make_unique<TestHost> (HostOptions { GetParam().timerSupport, GetParam().fdSupport, true, false, {} });
        module = std::make_unique<PluginModule> (KELVARO_CLAP_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
    }

    void TearDown() override
    {
        module.reset();
        host.reset();
    }

    void run (const Instance& instance, int ms = 300) { host->runEventLoop (instance.get(), std::chrono::milliseconds (ms)); }

    bool runUntil (const Instance& instance, const std::function<bool()>& done)
    {
        return host->runEventLoopUntil (instance.get(), done);
    }

    ParentWindow parent;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<PluginModule> module;
};
} // namespace

TEST_P (ClapGui, OffersAnEmbeddedX11Editor)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();

    EXPECT_TRUE (gui->is_api_supported (instance.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (instance.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (instance.get(), "win32", false));
    EXPECT_FALSE (gui->is_api_supported (instance.get(), "wayland", false));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (instance.get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_FALSE (gui->create (instance.get(), CLAP_WINDOW_API_X11, true));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->get_size (instance.get(), &w, &h)); // nothing created yet
}

TEST_P (ClapGui, EmbedsShowsPaintsFromTheHostLoopAndGoes)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();

    ASSERT_TRUE (embed (instance, parent));
    EXPECT_FALSE (gui->create (instance.get(), CLAP_WINDOW_API_X11, false)); // one editor at a time

    const auto [w, h] = sizeOf (instance);
    EXPECT_GT (w, 0u);
    EXPECT_GT (h, 0u);

    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    const auto editorWindow = children[0];
    EXPECT_NE (parent.attributes (editorWindow).map_state, IsViewable);

    ASSERT_TRUE (gui->show (instance.get()));
    EXPECT_TRUE (runUntil (instance, [&] {
        return parent.attributes (editorWindow).map_state == IsViewable && parent.paintedFraction (editorWindow) > 0.95;
    }));

    auto a = parent.attributes (editorWindow);
    EXPECT_EQ (a.map_state, IsViewable);
    EXPECT_EQ (static_cast<uint32_t> (a.width), w);
    EXPECT_EQ (static_cast<uint32_t> (a.height), h);
    EXPECT_GT (parent.paintedFraction (editorWindow), 0.95);

    if (GetParam().fdSupport)
        EXPECT_GE (host->fds.size(), 2u); // the message queue and the X display
    else
        EXPECT_EQ (host->timers.size(), 1u);

    // A change from the host repaints only when the host's loop runs.
    const auto before = parent.pixels (editorWindow);
    instance.set ({ { "weight", 3.0 } });
    EXPECT_EQ (parent.pixels (editorWindow), before);
    EXPECT_TRUE (runUntil (instance, [&] { return parent.pixels (editorWindow) != before; }));

    ASSERT_TRUE (gui->hide (instance.get()));
    EXPECT_TRUE (runUntil (instance, [&] { return parent.attributes (editorWindow).map_state != IsViewable; }));
    ASSERT_TRUE (gui->show (instance.get()));
    EXPECT_TRUE (runUntil (instance, [&] { return parent.attributes (editorWindow).map_state == IsViewable; }));

    gui->destroy (instance.get());
    EXPECT_TRUE (parent.children().empty());
    uint32_t ignored = 0;
    EXPECT_FALSE (gui->get_size (instance.get(), &ignored, &ignored));

    // And again: a second editor for the same instance.
    ASSERT_TRUE (embed (instance, parent));
    ASSERT_TRUE (gui->show (instance.get()));
    ASSERT_EQ (parent.children().size(), 1u);
    EXPECT_TRUE (runUntil (instance, [&] { return parent.paintedFraction (parent.children()[0]) > 0.95; }));
    gui->destroy (instance.get());
}

TEST_P (ClapGui, SizesFollowTheEditorsLimitsAndTheHostsScale)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();
    ASSERT_TRUE (embed (instance, parent));
    ASSERT_TRUE (gui->show (instance.get()));
    run (instance, 100);

    const auto [w, h] = sizeOf (instance);
    const auto resizable = gui->can_resize (instance.get());

    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (instance.get(), &hints));
    EXPECT_EQ (hints.can_resize_horizontally, resizable);
    EXPECT_EQ (hints.can_resize_vertically, resizable);

    auto aw = w + 37, ah = h + 23;

    if (resizable)
    {
        ASSERT_TRUE (gui->adjust_size (instance.get(), &aw, &ah));
        ASSERT_TRUE (gui->set_size (instance.get(), aw, ah));
        EXPECT_EQ (sizeOf (instance), std::make_pair (aw, ah));

        const auto child = parent.children().at (0);
        runUntil (instance, [&] {
            const auto a = parent.attributes (child);
            return static_cast<uint32_t> (a.width) == aw && static_cast<uint32_t> (a.height) == ah;
        });
        EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).width), aw);
        EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).height), ah);

        uint32_t tinyW = 1, tinyH = 1;
        ASSERT_TRUE (gui->adjust_size (instance.get(), &tinyW, &tinyH));
        EXPECT_GE (tinyW, 1u);
        EXPECT_GE (tinyH, 1u);
        EXPECT_TRUE (gui->set_size (instance.get(), tinyW, tinyH));
        ASSERT_TRUE (gui->set_size (instance.get(), w, h));
    }
    else
    {
        EXPECT_FALSE (gui->adjust_size (instance.get(), &aw, &ah));
        EXPECT_FALSE (gui->set_size (instance.get(), w + 37, h + 23));
        EXPECT_TRUE (gui->set_size (instance.get(), w, h));
    }

    // The host's scale replaces the display's (1 under Xvfb): twice the pixels.
    ASSERT_TRUE (gui->set_scale (instance.get(), 2.0));
    EXPECT_EQ (sizeOf (instance), std::make_pair (2 * w, 2 * h));
    const auto child = parent.children().at (0);
    const auto scaledWidth = 2 * w;
    runUntil (instance, [&] {
        return static_cast<uint32_t> (parent.attributes (child).width) == scaledWidth && parent.paintedFraction (child) > 0.95;
    });
    EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).width), 2 * w);
    EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).height), 2 * h);
    EXPECT_GT (parent.paintedFraction (child), 0.95);

    EXPECT_FALSE (gui->set_scale (instance.get(), 0.0));
    EXPECT_FALSE (gui->set_scale (instance.get(), std::nan ("")));
    ASSERT_TRUE (gui->set_scale (instance.get(), 1.0));
    EXPECT_EQ (sizeOf (instance), std::make_pair (w, h));
}

TEST_P (ClapGui, DestroyingThePluginTakesItsWindowAndLoopAway)
{
    {
        Instance instance (*module, *host);
        ASSERT_NE (instance.gui(), nullptr);
        ASSERT_TRUE (embed (instance, parent));
        ASSERT_TRUE (instance.gui()->show (instance.get()));
        run (instance, 100);
        ASSERT_EQ (parent.children().size(), 1u);
    }

    EXPECT_TRUE (parent.children().empty());
    EXPECT_TRUE (host->fds.empty());
    EXPECT_TRUE (host->timers.empty());
}

// The product's face: its design size and limits, the host's scale, letterboxing, and repaints of
// only what moved.
TEST_P (ClapGui, TheFaceOpensAtItsDesignSizeScalesAndRepaintsWhatMoves)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();
    ASSERT_TRUE (embed (instance, parent));
    testsupport::forgivenXErrors = 0;
    ASSERT_TRUE (gui->show (instance.get()));
    run (instance);

    EXPECT_EQ (sizeOf (instance), std::make_pair (520u, 416u));
    EXPECT_TRUE (gui->can_resize (instance.get()));
    uint32_t w = 1, h = 1;
    ASSERT_TRUE (gui->adjust_size (instance.get(), &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (520u, 416u)) << "never below the design size";

    const auto child = parent.children().at (0);
    const auto pixel = [&] (int x, int y)
    {
        const auto p = parent.pixels (child);
        const auto width = parent.attributes (child).width;
        return p.at (static_cast<size_t> (y * width + x));
    };
    const auto isPlate = [] (unsigned long c) { return testsupport::isPlate (static_cast<uint32_t> (c)); };
    const auto isDark = [] (unsigned long c) { return testsupport::isDark (static_cast<uint32_t> (c)); };

    // The equaliser's light plate between the dark tape deck and CD player, wherever the scale puts it.
    EXPECT_TRUE (runUntil (instance, [&] { return isPlate (pixel (60, 250)); }));
    EXPECT_TRUE (isDark (pixel (200, 50)));
    EXPECT_TRUE (isDark (pixel (200, 390)));

    // A host change repaints the Weight fader's column and the curve's window, nothing else.
    const auto before = parent.pixels (child);
    instance.set ({ { "weight", 3.0 } });
    int inCap = 0, inWindow = 0, elsewhere = 0;
    runUntil (instance, [&] {
        const auto after = parent.pixels (child);
        inCap = inWindow = elsewhere = 0;
        for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        {
            if (after[i] == before[i])
                continue;
            const auto x = static_cast<int> (i % 520), y = static_cast<int> (i / 520);
            if (x >= 88 && x < 140 && y >= 165 && y < 300)
                ++inCap;
            else if (x >= 93 && x < 388 && y >= 132 && y < 161)
                ++inWindow;
            else
                ++elsewhere;
        }
        return after.size() != before.size() || (inCap > 100 && inWindow > 20) || elsewhere > 0;
    });
    ASSERT_EQ (parent.pixels (child).size(), before.size());
    EXPECT_GT (inCap, 100);
    EXPECT_GT (inWindow, 20);
    EXPECT_EQ (elsewhere, 0);

    // Twice the pixels at the host's scale 2, the face drawn to fill them.
    ASSERT_TRUE (gui->set_scale (instance.get(), 2.0));
    EXPECT_EQ (sizeOf (instance), std::make_pair (1040u, 832u));
    EXPECT_TRUE (runUntil (instance, [&] { return isPlate (pixel (120, 500)); }));
    EXPECT_TRUE (isDark (pixel (400, 100)));
    EXPECT_TRUE (isDark (pixel (400, 780)));
    ASSERT_TRUE (gui->set_scale (instance.get(), 1.0));

    // A wide window letterboxes the face: the kit's background on both sides.
    uint32_t wideW = 1000, wideH = 500;
    ASSERT_TRUE (gui->adjust_size (instance.get(), &wideW, &wideH));
    ASSERT_TRUE (gui->set_size (instance.get(), wideW, wideH));
    EXPECT_EQ (sizeOf (instance), std::make_pair (wideW, wideH));
    runUntil (instance, [&] { return pixel (10, static_cast<int> (wideH) / 2) == 0x1f1d1bu; });
    const auto faceWidth = static_cast<int> (std::lround (520.0 * wideH / 416.0));
    const auto margin = (static_cast<int> (wideW) - faceWidth) / 2;
    ASSERT_GT (margin, 20);
    EXPECT_EQ (pixel (margin / 2, static_cast<int> (wideH) / 2), 0x1f1d1bu);
    EXPECT_EQ (pixel (static_cast<int> (wideW) - margin / 2, static_cast<int> (wideH) / 2), 0x1f1d1bu);
    EXPECT_TRUE (isPlate (pixel (margin + 60 * faceWidth / 520, 250 * static_cast<int> (wideH) / 416)));

    gui->destroy (instance.get());
    run (instance, 100);
    EXPECT_EQ (testsupport::forgivenXErrors, 0);
}

// Opening, showing at two sizes and closing the editor again and again holds on to nothing.
TEST_P (ClapGui, OpeningAndClosingTheEditorLeaksNothing)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();

    const auto cycle = [&]
    {
        ASSERT_TRUE (embed (instance, parent));
        ASSERT_TRUE (gui->show (instance.get()));
        run (instance, 60);
        ASSERT_TRUE (gui->set_size (instance.get(), 780, 624));
        run (instance, 60);
        ASSERT_TRUE (gui->set_size (instance.get(), 520, 416));
        run (instance, 60);
        gui->destroy (instance.get());
        run (instance, 30);
        ASSERT_TRUE (parent.children().empty());
    };

    testsupport::forgivenXErrors = 0;
    for (int i = 0; i < 3; ++i)
        cycle(); // fills the framework's caches (fonts, glyphs, images) once
    const auto settled = testsupport::heapInUse();
    for (int i = 0; i < 10; ++i)
        cycle();
    const auto grown = static_cast<long> (testsupport::heapInUse()) - static_cast<long> (settled);

    // One editor holds megabytes of decoded art; ten leaked ones would show.
    EXPECT_LT (grown, 256 * 1024) << "bytes";
    EXPECT_EQ (testsupport::forgivenXErrors, 0);
}

// With the editor open, neither a host's parameter change nor a state load comes back to the
// host as a change or a gesture, and a loaded state is what the face and the processor hold.
TEST_P (ClapGui, TheEditorNeverSpeaksForTheUser)
{
    const std::vector<std::pair<std::string, double>> stored {
        { "weight", 1.5 }, { "body", -0.75 }, { "box", 0.0 }, { "voice", 2.25 }, { "bite", -3.0 }, { "air", 3.0 }, { "stereo", 2.0 }, { "bypass", 1.0 },
    };

    std::vector<uint8_t> state;
    {
        Instance source (*module, *host);
        ASSERT_NE (source.get(), nullptr);
        EXPECT_TRUE (source.set (stored).empty());
        state = source.save();
        ASSERT_FALSE (state.empty());
    }

    const auto expectStored = [&] (const Instance& instance)
    {
        for (const auto& [id, value] : stored)
            EXPECT_NEAR (instance.value (id), value, 1e-6) << id;
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Instance instance (*module, *host);
        ASSERT_NE (instance.gui(), nullptr);
        host->requestFlushCount = 0;

        // The editor opened before the project's state arrives, or right after it.
        if (round % 2 == 0)
        {
            ASSERT_TRUE (embed (instance, parent));
            ASSERT_TRUE (instance.gui()->show (instance.get()));
            ASSERT_TRUE (instance.load (state));
        }
        else
        {
            ASSERT_TRUE (instance.load (state));
            ASSERT_TRUE (embed (instance, parent));
            ASSERT_TRUE (instance.gui()->show (instance.get()));
        }

        run (instance, round == 0 ? 300 : 80); // a chance for a change the editor should not send
        expectStored (instance);
        EXPECT_TRUE (instance.set ({}).empty()) << "nothing to send back";
        EXPECT_EQ (host->requestFlushCount, 0);

        if (round == 0)
        {
            // The host moves a fader and the selector; the face follows without answering.
            EXPECT_TRUE (instance.set ({ { "air", -1.0 }, { "stereo", 1.0 }, { "bypass", 0.0 } }).empty());
            run (instance, 200); // as above: nothing is awaited
            EXPECT_TRUE (instance.set ({}).empty());
            EXPECT_EQ (host->requestFlushCount, 0);
            EXPECT_NEAR (instance.value ("stereo"), 1.0, 1e-9);
            EXPECT_NEAR (instance.value ("air"), -1.0, 1e-6);
        }

        instance.gui()->destroy (instance.get());
    }
}

TEST_P (ClapGui, FollowsTheDocumentedCallOrder)
{
    // create, set_scale, can_resize, the size (set from a previous session when resizable, else
    // asked), set_parent, show: the window the host made room for is the one that shows.
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    const auto* gui = instance.gui();
    const auto* plugin = instance.get();

    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));
    auto [w, h] = sizeOf (instance);

    if (gui->can_resize (plugin))
    {
        w += 40;
        h += 30;
        ASSERT_TRUE (gui->adjust_size (plugin, &w, &h));
        ASSERT_TRUE (gui->set_size (plugin, w, h));
    }

    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));

    EXPECT_EQ (sizeOf (instance), std::make_pair (w, h));
    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    EXPECT_TRUE (runUntil (instance, [&] {
        return parent.attributes (children[0]).map_state == IsViewable && parent.paintedFraction (children[0]) > 0.95;
    }));
    const auto a = parent.attributes (children[0]);
    EXPECT_EQ (static_cast<uint32_t> (a.width), w);
    EXPECT_EQ (static_cast<uint32_t> (a.height), h);
    EXPECT_GT (parent.paintedFraction (children[0]), 0.95);

    ASSERT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    EXPECT_TRUE (parent.children().empty());
}

TEST_P (ClapGui, AnInstanceCanBeDestroyedFromAnyState)
{
    struct Case
    {
        const char* state;
        bool init, activate, startProcessing, createEditor, showEditor;
    };

    const Case table[] {
        { "created", false, false, false, false, false },
        { "initialised", true, false, false, false, false },
        { "active", true, true, false, false, false },
        { "processing", true, true, true, false, false },
        { "with an editor", true, false, false, true, false },
        { "with an editor shown", true, false, false, true, true },
        { "processing with an editor shown", true, true, true, true, true },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.state);
        const auto* factory = module->getFactory();
        const auto* plugin = factory->create_plugin (factory, host->get(), KELVARO_CLAP_ID);
        ASSERT_NE (plugin, nullptr);

        if (c.init)
        {
            ASSERT_TRUE (plugin->init (plugin));
        }

        if (c.activate)
        {
            ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
        }

        if (c.startProcessing)
        {
            float samples[2][64] {};
            float* channels[2] { samples[0], samples[1] };
            clap_audio_buffer buffer { channels, nullptr, 2, 0, 0 };
            auto process = makeProcess (buffer, buffer, 64);

            host->onAudioThread ([&]
            {
                ASSERT_TRUE (plugin->start_processing (plugin));
                EXPECT_EQ (plugin->process (plugin, &process), CLAP_PROCESS_CONTINUE);
            });
        }

        if (c.createEditor)
        {
            const auto* gui = extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI);
            ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));

            if (c.showEditor)
            {
                clap_window window {};
                window.api = CLAP_WINDOW_API_X11;
                window.x11 = parent.window;
                ASSERT_TRUE (gui->set_parent (plugin, &window));
                ASSERT_TRUE (gui->show (plugin));
                host->runEventLoop (plugin, std::chrono::milliseconds (50));
                EXPECT_EQ (parent.children().size(), 1u);
            }
        }

        plugin->destroy (plugin);

        EXPECT_TRUE (parent.children().empty());
        EXPECT_TRUE (host->fds.empty());
        EXPECT_TRUE (host->timers.empty());
    }

    // The module is as good as new.
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui(), nullptr);
    ASSERT_TRUE (embed (instance, parent));
    ASSERT_TRUE (instance.gui()->show (instance.get()));
    ASSERT_EQ (parent.children().size(), 1u);
    EXPECT_TRUE (runUntil (instance, [&] { return parent.paintedFraction (parent.children()[0]) > 0.95; }));
}

// Edits made in the face (a click on ON, a click on a word of the selector, a fader drag and its
// glide) reach a host whatever it refuses: every gesture, or everything while its list is full.
class ClapGuiEdits : public ClapGui {};

TEST_P (ClapGuiEdits, EveryEditInTheFaceReachesTheHost)
{
    struct Point
    {
        int x, y;
    };

    // Design pixels of the face at its design size: ON, the selector's words, the Weight fader.
    constexpr Point onButton { 452, 302 }, wordSide { 493, 174 }, wordMid { 454, 157 };
    constexpr int weightX = 114, weightPress = 200, weightRelease = 210;

    for (const auto& kind : hostListKinds)
    {
        for (const auto byProcess : { false, true })
        {
            SCOPED_TRACE (std::string (kind.name) + (byProcess ? " by process" : " by flush"));
            Instance instance (*module, *host);
            ASSERT_NE (instance.gui(), nullptr);
            ASSERT_TRUE (embed (instance, parent));
            ASSERT_TRUE (instance.gui()->show (instance.get()));
            const auto children = parent.children();
            ASSERT_EQ (children.size(), 1u);
            const auto window = children[0];
            ASSERT_TRUE (runUntil (instance, [&] { return parent.paintedFraction (window) > 0.95; }));
            ASSERT_EQ (sizeOf (instance), std::make_pair (520u, 416u));

            if (byProcess)
            {
                ASSERT_TRUE (instance->activate (instance.get(), 48000.0, 1, 64));
                host->onAudioThread ([&] { ASSERT_TRUE (instance->start_processing (instance.get())); });
            }

            HeardEvents heard;
            int collection = 0;

            const auto collectOnce = [&]
            {
                OutputEvents out (kind.capacity (collection++), kind.takesGestures);
                collect (instance, *host, out, byProcess);
                heard.take (out.events);
            };

            // The host's loop runs the face (its clicks and the fader's glide) and the host
            // collects between its passes, as it does when the plug-in asks for a flush.
            const auto runUntilValue = [&] (const char* id, const std::function<bool (double)>& done)
            {
                return runUntil (instance, [&] {
                    collectOnce();
                    return done (instance.value (id));
                });
            };

            // Three collections in a row, with the face standing still: one of them takes all.
            const auto expectHeard = [&] (const char* id, int countBefore)
            {
                for (int i = 0; i < 3; ++i)
                    collectOnce();

                const auto paramId = hashParameterId (id);
                EXPECT_GT (heard.valueCounts[paramId], countBefore) << id;
                EXPECT_EQ (heard.lastValues[paramId], instance.value (id)) << id;
            };

            const auto click = [&] (const char* id, Point at, double expected)
            {
                const auto before = heard.valueCounts[hashParameterId (id)];
                parent.sendClick (window, at.x, at.y);
                EXPECT_TRUE (runUntilValue (id, [&] (double v) { return v == expected; })) << id << " " << instance.value (id);
                expectHeard (id, before);
            };

            click ("bypass", onButton, 1.0);
            click ("bypass", onButton, 0.0);
            click ("stereo", wordSide, 2.0);
            click ("stereo", wordMid, 1.0);

            // The press sets a target high on the travel; the cap glides there after the release.
            const auto weightBefore = heard.valueCounts[hashParameterId ("weight")];
            parent.sendDrag (window, weightX, weightPress, weightRelease, 5);
            double last = instance.value ("weight");
            int still = 0;
            EXPECT_TRUE (runUntilValue ("weight", [&] (double v) {
                still = v == last ? still + 1 : 0;
                last = v;
                return v > 1.0 && still >= 10;
            })) << instance.value ("weight");
            expectHeard ("weight", weightBefore);

            EXPECT_EQ (heard.faults, std::vector<std::string> {});
            EXPECT_TRUE (heard.openGestures.empty());
            EXPECT_EQ (heard.gestures > 0, kind.takesGestures);

            instance.gui()->destroy (instance.get());
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostLoop, ClapGuiEdits, ::testing::Values (LoopCase { true, false }),
                          [] (const auto&) { return std::string ("Descriptors"); });

INSTANTIATE_TEST_SUITE_P (HostLoops, ClapGui,
                          ::testing::Values (LoopCase { true, false }, LoopCase { false, true }),
                          [] (const auto& info) { return info.param.fdSupport ? std::string ("Descriptors") : std::string ("Timer"); });

// A host without a window manager that keeps Xlib's default error handler, which ends the process
// on any X error: it opens, resizes and closes the editor and lives on. On a fresh X server each
// time, since atoms that anything made before would live on in the server.
TEST (ClapGuiBareDisplay, AHostWithoutAWindowManagerSurvivesTheEditor)
{
    const auto run = testsupport::runOnFreshXServer ({ KELVARO_BARE_DISPLAY_HOST });
    ASSERT_TRUE (run.started) << "no Xvfb";
    EXPECT_TRUE (run.exitedNormally) << run.output;
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "opened\nresized\nclosed\n");
}
