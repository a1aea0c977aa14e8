#include "StandaloneSession.h"

#include "processor/KelvaroProcessor.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace standalone
{
namespace
{
// A window may vanish between listing and asking about it; that error is expected and harmless.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

XConnection::XConnection()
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

XConnection::~XConnection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::optional<Window> XConnection::findMappedWindow (const std::string& title, pid_t owner) const
{
    XSync (display, False);
    return search (DefaultRootWindow (display), title, owner);
}

std::optional<juce::Rectangle<int>> XConnection::screenBounds (Window window) const
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}

void XConnection::askToClose (Window window) const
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

void XConnection::raise (Window window) const
{
    XRaiseWindow (display, window);
    XSync (display, False);
}

bool XConnection::clickAt (juce::Point<int> screenPoint) const
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == False)
        return false;
    XTestFakeMotionEvent (display, DefaultScreen (display), screenPoint.x, screenPoint.y, CurrentTime);
    XSync (display, False);
    // JUCE takes a press and release at once as a click; a pause lets it see them apart.
    std::this_thread::sleep_for (pollInterval);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    std::this_thread::sleep_for (pollInterval);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    return true;
}

std::optional<Window> XConnection::search (Window parent, const std::string& title, pid_t owner) const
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

pid_t XConnection::processOf (Window window) const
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
std::string XConnection::titleOf (Window window) const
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

ChildProgram::ChildProgram (const char* path, const juce::File& home, const std::vector<std::pair<std::string, std::string>>& extraVariables)
{
    const auto replaced = [&] (const std::string& entry)
    {
        if (entry.rfind ("HOME=", 0) == 0)
            return true;
        return std::any_of (extraVariables.begin(), extraVariables.end(),
                            [&] (const auto& v) { return entry.rfind (v.first + "=", 0) == 0; });
    };

    std::vector<std::string> variables;
    for (auto** e = environ; *e != nullptr; ++e)
        if (! replaced (*e))
            variables.emplace_back (*e);
    variables.push_back ("HOME=" + home.getFullPathName().toStdString());
    for (const auto& [name, value] : extraVariables)
        variables.push_back (name + "=" + value);

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::string program (path);
    char* argv[] { program.data(), nullptr };
    if (posix_spawn (&pid, path, nullptr, nullptr, argv, envp.data()) != 0)
        pid = -1;
}

ChildProgram::~ChildProgram()
{
    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

std::optional<int> ChildProgram::waitForExit (std::chrono::milliseconds timeout)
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

TemporaryFolder::TemporaryFolder (const char* prefix)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, {}, false))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

std::string describe (int status)
{
    if (WIFEXITED (status))
        return "exit code " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "status " + std::to_string (status);
}

std::string readable (const juce::MemoryBlock& block)
{
    const auto headerSize = std::min ((size_t) 8, block.getSize());
    return std::to_string (block.getSize()) + " bytes: "
         + juce::String::toHexString (block.getData(), (int) headerSize, 1).toStdString() + " | "
         + juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + headerSize, (int) (block.getSize() - headerSize)).toStdString();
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
} // namespace standalone
