// The built Standalone program run as a user runs it: it opens its window, a click on the window's
// close box ends it with exit code 0, and it keeps the processor's state in its settings file.

#include "processor/KelvaroProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const char* const windowTitle = "Kelvaro VLB-350";
constexpr auto startDeadline = std::chrono::seconds (30);
constexpr auto quitDeadline = std::chrono::seconds (10);
constexpr auto pollInterval = std::chrono::milliseconds (50);

// A window may vanish between listing and asking about it; that error is expected and harmless.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class XConnection
{
public:
    XConnection()
    {
        XSetErrorHandler (&ignoreXError);
        display = XOpenDisplay (nullptr);

        // JUCE 7 looks up the window-manager atoms with only-if-exists at start-up. On a bare
        // Xvfb nobody has made them yet, so the program would not recognise WM_DELETE_WINDOW;
        // make them as a window manager would have.
        if (display != nullptr)
            for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE" })
                XInternAtom (display, name, False);
    }

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    [[nodiscard]] Display* get() const noexcept { return display; }

    // A mapped window of the given process anywhere below the root whose title is exactly the
    // given text; other tests may have windows on the same display.
    [[nodiscard]] std::optional<Window> findMappedWindow (const std::string& title, pid_t owner) const
    {
        XSync (display, False);
        return search (DefaultRootWindow (display), title, owner);
    }

    void askToClose (Window window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

private:
    [[nodiscard]] std::optional<Window> search (Window parent, const std::string& title, pid_t owner) const
    {
        Window root = 0, parentOut = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
            return std::nullopt;

        std::optional<Window> found;
        for (unsigned int i = 0; i < count && ! found; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && titleOf (children[i]) == title && processOf (children[i]) == owner)
                found = children[i];
            else
                found = search (children[i], title, owner);
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    [[nodiscard]] pid_t processOf (Window window) const
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                &type, &format, &items, &after, &data)
                == Success
            && data != nullptr && format == 32 && items == 1)
            pid = (pid_t) *reinterpret_cast<const unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return pid;
    }

    // JUCE writes the title as UTF-8 into WM_NAME (other toolkits into _NET_WM_NAME), which
    // XFetchName does not read; take the text of either, whatever its type.
    [[nodiscard]] std::string titleOf (Window window) const
    {
        for (const auto* property : { "_NET_WM_NAME", "WM_NAME" })
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            std::string title;
            if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1024, False,
                                    AnyPropertyType, &type, &format, &items, &after, &data)
                    == Success
                && data != nullptr && format == 8)
                title.assign (reinterpret_cast<const char*> (data), items);
            if (data != nullptr)
                XFree (data);
            if (! title.empty())
                return title;
        }
        return {};
    }

    Display* display = nullptr;
};

// The program with its own HOME, so its settings file goes to a disposable folder. Killed if a
// test leaves it running.
class ChildProgram
{
public:
    ChildProgram (const char* path, const juce::File& home)
    {
        std::vector<std::string> variables;
        for (auto** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0)
                variables.emplace_back (*e);
        variables.push_back ("HOME=" + home.getFullPathName().toStdString());

        std::vector<char*> envp;
        for (auto& v : variables)
            envp.push_back (v.data());
        envp.push_back (nullptr);

        std::string program (path);
        char* argv[] { program.data(), nullptr };
        if (posix_spawn (&pid, path, nullptr, nullptr, argv, envp.data()) != 0)
            pid = -1;
    }

    ~ChildProgram()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    [[nodiscard]] bool started() const noexcept { return pid > 0; }
    [[nodiscard]] pid_t id() const noexcept { return pid; }

    // The wait status once the program has ended, or nothing if it is still running at the deadline.
    [[nodiscard]] std::optional<int> waitForExit (std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for (pollInterval);
        }
    }

private:
    pid_t pid = -1;
};

class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    [[nodiscard]] const juce::File& getFile() const noexcept { return folder; }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kelvaro-standalone-home", {}, false);
};

// A saved state in a form a failure message can show: its size, header bytes and XML text.
std::string readable (const juce::MemoryBlock& block)
{
    const auto headerSize = std::min ((size_t) 8, block.getSize());
    return std::to_string (block.getSize()) + " bytes: "
         + juce::String::toHexString (block.getData(), (int) headerSize, 1).toStdString() + " | "
         + juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + headerSize, (int) (block.getSize() - headerSize)).toStdString();
}

std::string describe (int status)
{
    if (WIFEXITED (status))
        return "exit code " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "status " + std::to_string (status);
}

juce::MemoryBlock processorState (const std::vector<std::pair<const char*, float>>& values)
{
    KelvaroProcessor processor;
    for (const auto& [id, value] : values)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Where JUCE 7's application shell keeps the Standalone's settings on Linux.
juce::File settingsFileIn (const juce::File& home)
{
    return home.getChildFile (".config").getChildFile (juce::String (windowTitle) + ".settings");
}

juce::MemoryBlock savedFilterState (const juce::File& settings)
{
    juce::PropertiesFile properties (settings, juce::PropertiesFile::Options {});
    juce::MemoryBlock state;
    state.fromBase64Encoding (properties.getValue ("filterState"));
    return state;
}

class StandaloneProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run the tests under xvfb-run";
        ASSERT_NE (x.get(), nullptr) << "no X display";
        ASSERT_TRUE (juce::File (KELVARO_STANDALONE_PROGRAM).existsAsFile()) << KELVARO_STANDALONE_PROGRAM;
        ASSERT_TRUE (home.getFile().isDirectory());
    }

    // Starts the program, waits for its window, closes it and expects a clean exit.
    void runAndClose()
    {
        ChildProgram program (KELVARO_STANDALONE_PROGRAM, home.getFile());
        ASSERT_TRUE (program.started());

        std::optional<Window> window;
        const auto deadline = std::chrono::steady_clock::now() + startDeadline;
        while (! window && std::chrono::steady_clock::now() < deadline)
        {
            if (const auto early = program.waitForExit (std::chrono::milliseconds (0)))
                FAIL() << "the program ended before it opened its window, " << describe (*early);
            window = x.findMappedWindow (windowTitle, program.id());
            if (! window)
                std::this_thread::sleep_for (pollInterval);
        }
        ASSERT_TRUE (window.has_value()) << "no window titled \"" << windowTitle << "\" appeared";

        const auto pid = program.id();
        x.askToClose (*window);
        const auto status = program.waitForExit (quitDeadline);
        ASSERT_TRUE (status.has_value()) << "the program did not quit after its window was closed";
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (*status);
        EXPECT_FALSE (x.findMappedWindow (windowTitle, pid).has_value());
    }

    XConnection x;
    TemporaryFolder home;
};

TEST_F (StandaloneProgram, OpensItsWindowAndQuitsCleanlyWhenTheWindowIsClosed)
{
    runAndClose();
    if (HasFatalFailure())
        return;

    // On the way out it saved the processor's state in a settings file named after the product.
    juce::Array<juce::File> settingsFiles;
    home.getFile().findChildFiles (settingsFiles, juce::File::findFiles, true, "*.settings");
    ASSERT_EQ (settingsFiles.size(), 1);
    EXPECT_EQ (settingsFiles.getFirst().getFullPathName(), settingsFileIn (home.getFile()).getFullPathName());
    EXPECT_EQ (readable (savedFilterState (settingsFiles.getFirst())), readable (processorState ({})));
}

TEST_F (StandaloneProgram, RestoresTheProcessorStateFromItsSettingsFile)
{
    const auto state = processorState ({ { "weight", 1.5f }, { "air", -2.25f }, { "stereo", 1.0f }, { "bypass", 1.0f } });
    ASSERT_NE (readable (state), readable (processorState ({})));
    {
        juce::PropertiesFile seeded (settingsFileIn (home.getFile()), juce::PropertiesFile::Options {});
        seeded.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (seeded.save());
    }

    runAndClose();
    if (HasFatalFailure())
        return;

    // Had the program not restored it, it would have saved the default state over it.
    EXPECT_EQ (readable (savedFilterState (settingsFileIn (home.getFile()))), readable (state));
}

} // namespace
