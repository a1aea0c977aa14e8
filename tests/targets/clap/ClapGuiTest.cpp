// The built .clap's editor, embedded in an X11 window that the test makes, as a host embeds it.
// The host's event loop (its descriptors or its timer) is what makes the editor paint.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace claptest;

namespace
{
constexpr unsigned long background = 0xff00ff;

// Without a window manager the framework's X calls raise errors (BadAtom for WM_STATE); the
// default handler would end the process, so the host forgives them, as the framework's own
// applications do.
int forgiveXErrors (Display*, XErrorEvent*)
{
    return 0;
}

// Right after a test, Xvfb may refuse a new connection for a moment (EAGAIN): ask again.
Display* openDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return nullptr;
}

class ParentWindow
{
public:
    ParentWindow() : display (openDisplay())
    {
        if (display == nullptr)
            return;

        XSetErrorHandler (forgiveXErrors);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1000, 0, 0, background);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~ParentWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    ParentWindow (const ParentWindow&) = delete;
    ParentWindow& operator= (const ParentWindow&) = delete;

    [[nodiscard]] std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
        {
            result.assign (list, list + count);
            XFree (list);
        }

        return result;
    }

    [[nodiscard]] XWindowAttributes attributes (Window w) const
    {
        XWindowAttributes a {};
        XGetWindowAttributes (display, w, &a);
        return a;
    }

    /** The window's pixels as the screen shows them; empty when it cannot be read. */
    [[nodiscard]] std::vector<unsigned long> pixels (Window w) const
    {
        XSync (display, False);
        const auto a = attributes (w);
        std::vector<unsigned long> result;

        if (a.map_state != IsViewable)
            return result;

        if (auto* image = XGetImage (display, w, 0, 0, static_cast<unsigned> (a.width), static_cast<unsigned> (a.height), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    result.push_back (XGetPixel (image, x, y) & 0xffffff);

            XDestroyImage (image);
        }

        return result;
    }

    [[nodiscard]] double paintedFraction (Window w) const
    {
        const auto p = pixels (w);

        if (p.empty())
            return 0.0;

        return static_cast<double> (std::count_if (p.begin(), p.end(), [] (auto v) { return v != background; })) / static_cast<double> (p.size());
    }

    Display* const display;
    Window window = 0;
};

class Instance
{
public:
    Instance (const PluginModule& module, TestHost& host)
        : plugin (module.getFactory()->create_plugin (module.getFactory(), host.get(), KELVARO_CLAP_ID))
    {
        if (plugin != nullptr && plugin->init (plugin))
            gui = extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI);
    }

    ~Instance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    [[nodiscard]] std::pair<uint32_t, uint32_t> size() const
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui->get_size (plugin, &w, &h));
        return { w, h };
    }

    bool embed (const ParentWindow& parent) const
    {
        clap_window window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.window;
        return gui->create (plugin, CLAP_WINDOW_API_X11, false) && gui->set_parent (plugin, &window);
    }

    void setWeight (double value) const
    {
        InputEvents in;
        in.addParamValue (0, hashParameterId ("weight"), value);
        OutputEvents out;
        extensionOf<clap_plugin_params> (plugin, CLAP_EXT_PARAMS)->flush (plugin, in.get(), out.get());
    }

    const clap_plugin* plugin = nullptr;
    const clap_plugin_gui* gui = nullptr;
};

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

    void run (const Instance& instance, int ms = 300) { host->runEventLoop (instance.plugin, std::chrono::milliseconds (ms)); }

    ParentWindow parent;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<PluginModule> module;
};
} // namespace

TEST_P (ClapGui, OffersAnEmbeddedX11Editor)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui, nullptr);
    const auto* gui = instance.gui;

    EXPECT_TRUE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, "win32", false));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, "wayland", false));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (instance.plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_FALSE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, true));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->get_size (instance.plugin, &w, &h)); // nothing created yet
}

TEST_P (ClapGui, EmbedsShowsPaintsFromTheHostLoopAndGoes)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui, nullptr);
    const auto* gui = instance.gui;

    ASSERT_TRUE (instance.embed (parent));
    EXPECT_FALSE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, false)); // one editor at a time

    const auto [w, h] = instance.size();
    EXPECT_GT (w, 0u);
    EXPECT_GT (h, 0u);

    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    const auto editorWindow = children[0];
    EXPECT_NE (parent.attributes (editorWindow).map_state, IsViewable);

    ASSERT_TRUE (gui->show (instance.plugin));
    run (instance);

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
    instance.setWeight (3.0);
    EXPECT_EQ (parent.pixels (editorWindow), before);
    run (instance);
    EXPECT_NE (parent.pixels (editorWindow), before);

    ASSERT_TRUE (gui->hide (instance.plugin));
    run (instance, 100);
    EXPECT_NE (parent.attributes (editorWindow).map_state, IsViewable);
    ASSERT_TRUE (gui->show (instance.plugin));
    run (instance, 100);
    EXPECT_EQ (parent.attributes (editorWindow).map_state, IsViewable);

    gui->destroy (instance.plugin);
    EXPECT_TRUE (parent.children().empty());
    uint32_t ignored = 0;
    EXPECT_FALSE (gui->get_size (instance.plugin, &ignored, &ignored));

    // And again: a second editor for the same instance.
    ASSERT_TRUE (instance.embed (parent));
    ASSERT_TRUE (gui->show (instance.plugin));
    run (instance);
    ASSERT_EQ (parent.children().size(), 1u);
    EXPECT_GT (parent.paintedFraction (parent.children()[0]), 0.95);
    gui->destroy (instance.plugin);
}

TEST_P (ClapGui, SizesFollowTheEditorsLimitsAndTheHostsScale)
{
    Instance instance (*module, *host);
    ASSERT_NE (instance.gui, nullptr);
    const auto* gui = instance.gui;
    ASSERT_TRUE (instance.embed (parent));
    ASSERT_TRUE (gui->show (instance.plugin));
    run (instance, 100);

    const auto [w, h] = instance.size();
    const auto resizable = gui->can_resize (instance.plugin);

    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (instance.plugin, &hints));
    EXPECT_EQ (hints.can_resize_horizontally, resizable);
    EXPECT_EQ (hints.can_resize_vertically, resizable);

    auto aw = w + 37, ah = h + 23;

    if (resizable)
    {
        ASSERT_TRUE (gui->adjust_size (instance.plugin, &aw, &ah));
        ASSERT_TRUE (gui->set_size (instance.plugin, aw, ah));
        EXPECT_EQ (instance.size(), std::make_pair (aw, ah));
        run (instance, 100);

        const auto child = parent.children().at (0);
        EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).width), aw);
        EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).height), ah);

        uint32_t tinyW = 1, tinyH = 1;
        ASSERT_TRUE (gui->adjust_size (instance.plugin, &tinyW, &tinyH));
        EXPECT_GE (tinyW, 1u);
        EXPECT_GE (tinyH, 1u);
        EXPECT_TRUE (gui->set_size (instance.plugin, tinyW, tinyH));
        ASSERT_TRUE (gui->set_size (instance.plugin, w, h));
    }
    else
    {
        EXPECT_FALSE (gui->adjust_size (instance.plugin, &aw, &ah));
        EXPECT_FALSE (gui->set_size (instance.plugin, w + 37, h + 23));
        EXPECT_TRUE (gui->set_size (instance.plugin, w, h));
    }

    // The host's scale replaces the display's (1 under Xvfb): twice the pixels.
    ASSERT_TRUE (gui->set_scale (instance.plugin, 2.0));
    EXPECT_EQ (instance.size(), std::make_pair (2 * w, 2 * h));
    run (instance);
    const auto child = parent.children().at (0);
    EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).width), 2 * w);
    EXPECT_EQ (static_cast<uint32_t> (parent.attributes (child).height), 2 * h);
    EXPECT_GT (parent.paintedFraction (child), 0.95);

    EXPECT_FALSE (gui->set_scale (instance.plugin, 0.0));
    EXPECT_FALSE (gui->set_scale (instance.plugin, std::nan ("")));
    ASSERT_TRUE (gui->set_scale (instance.plugin, 1.0));
    EXPECT_EQ (instance.size(), std::make_pair (w, h));
}

TEST_P (ClapGui, DestroyingThePluginTakesItsWindowAndLoopAway)
{
    {
        Instance instance (*module, *host);
        ASSERT_NE (instance.gui, nullptr);
        ASSERT_TRUE (instance.embed (parent));
        ASSERT_TRUE (instance.gui->show (instance.plugin));
        run (instance, 100);
        ASSERT_EQ (parent.children().size(), 1u);
    }

    EXPECT_TRUE (parent.children().empty());
    EXPECT_TRUE (host->fds.empty());
    EXPECT_TRUE (host->timers.empty());
}

INSTANTIATE_TEST_SUITE_P (HostLoops, ClapGui,
                          ::testing::Values (LoopCase { true, false }, LoopCase { false, true }),
                          [] (const auto& info) { return info.param.fdSupport ? std::string ("Descriptors") : std::string ("Timer"); });
