// The built Standalone program run as a user runs it: it opens its window, a click on the window's
// close box ends it with exit code 0, and so does the window's loss; it keeps the processor's state
// in its settings file.

#include "ChildProgram.h"
#include "StandaloneSession.h"
#include "support/TestArt.h"
#include "support/XConnection.h"

#include "targets/standalone/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace
{
using namespace standalone;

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

    [[nodiscard]] ChildProgram start() const
    {
        auto arguments = runAs;
        arguments.push_back (KELVARO_STANDALONE_PROGRAM);
        auto variables = extraVariables;
        variables.emplace_back ("HOME", home.getFile().getFullPathName().toStdString());
        return ChildProgram (arguments, variables, output);
    }

    // From now on the program runs as an unprivileged user, for whom file permissions hold (the
    // tests run as root), with HOME its own and a copy of the display's key it may read.
    void startAsAnotherUser()
    {
        constexpr uid_t nobody = 65534;
        ASSERT_EQ (::chown (home.getFile().getFullPathName().toRawUTF8(), nobody, nobody), 0);
        runAs = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };

        if (const auto* key = std::getenv ("XAUTHORITY"))
        {
            const auto copy = home.getFile().getChildFile (".Xauthority");
            ASSERT_TRUE (juce::File (key).copyFileTo (copy));
            ASSERT_EQ (::chown (copy.getFullPathName().toRawUTF8(), nobody, nobody), 0);
            extraVariables = { { "XAUTHORITY", copy.getFullPathName().toStdString() } };
        }
    }

    // Waits for the program's message box with the given title.
    bool noticeShows (const char* title)
    {
        const auto deadline = std::chrono::steady_clock::now() + startDeadline;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (x.findMappedWindow (title, programId).has_value())
                return true;
            std::this_thread::sleep_for (pollInterval);
        }
        return false;
    }

    // Waits for the started program's window.
    void findWindow (ChildProgram& program, std::optional<Window>& window)
    {
        ASSERT_TRUE (program.started());
        programId = program.id();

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
    }

    // Starts the program, waits for its window, closes it and expects a clean exit.
    void runAndClose (const std::function<void (Window)>& whileOpen = {})
    {
        auto program = start();
        std::optional<Window> window;
        findWindow (program, window);
        if (HasFatalFailure())
            return;

        // Named by atoms that exist before the window does, even with no window manager to make
        // them: a window manager reads this to let the close box ask rather than kill.
        EXPECT_TRUE (x.takesCloseRequests (*window)) << "its WM_PROTOCOLS do not name WM_DELETE_WINDOW";

        if (whileOpen)
            whileOpen (*window);

        const auto pid = program.id();
        x.askToClose (*window);
        const auto status = program.waitForExit (quitDeadline);
        ASSERT_TRUE (status.has_value()) << "the program did not quit after its window was closed";
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (*status);
        EXPECT_FALSE (x.findMappedWindow (windowTitle, pid).has_value());
    }

    XConnection x;
    TemporaryFolder home;
    juce::File output; // where the program's stdout and stderr go, if set
    pid_t programId = -1;
    std::vector<std::string> runAs; // what starts the program, if anything
    ChildProgram::Variables extraVariables;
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

// Not a close request: another client destroys the window, and nothing is left to close.
TEST_F (StandaloneProgram, QuitsAndSavesItsSettingsWhenItsWindowIsDestroyedFromOutside)
{
    auto program = start();
    std::optional<Window> window;
    findWindow (program, window);
    if (HasFatalFailure())
        return;

    x.destroy (*window);
    const auto status = program.waitForExit (quitDeadline);
    ASSERT_TRUE (status.has_value()) << "the program ran on without its window";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (*status);
    EXPECT_EQ (readable (savedFilterState (settingsFileIn (home.getFile()))), readable (processorState ({})));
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

TEST_F (StandaloneProgram, ItsWindowShowsTheFace)
{
    juce::Image shot;
    std::optional<juce::Point<int>> face;
    runAndClose ([&] (Window window)
    {
        // The face paints once the window has settled; allow a loaded machine its time.
        x.raise (window);
        const auto deadline = std::chrono::steady_clock::now() + startDeadline;
        while (! face && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (pollInterval);
            shot = x.capture (window);
            face = findFace (shot);
        }
    });

    ASSERT_TRUE (shot.isValid());
    if (! face)
        ADD_FAILURE() << "no face in the window; see " << vktest::savePng (shot, "standalone-window.png").getFullPathName();
}

// A damaged settings file is kept aside byte for byte, the program opens its window all the same,
// says so on stderr and in a message box, and quits cleanly. Where only the processor's state is
// damaged, the audio and window settings stay.
TEST_F (StandaloneProgram, KeepsADamagedSettingsFileAsideAndStarts)
{
    const auto defaults = processorState ({});
    const auto settingsWith = [&] (const juce::String& filterState)
    {
        const auto scratch = home.getFile().getChildFile ("scratch.settings");
        {
            juce::PropertiesFile seeded (scratch, juce::PropertiesFile::Options {});
            seeded.setValue ("windowX", 100);
            seeded.setValue ("windowY", 80);
            seeded.setValue ("shouldMuteInput", false);
            seeded.setValue ("lastStateFile", "/home/someone/caf\xc3\xa9.state");
            seeded.setValue ("filterState", filterState);
            EXPECT_TRUE (seeded.save());
        }
        const auto text = scratch.loadFileAsString().toStdString();
        scratch.deleteFile();
        return text;
    };
    const auto real = settingsWith (processorState ({ { "weight", 1.5f } }).toBase64Encoding());
    const auto closing = real.rfind ("</PROPERTIES>");
    std::string random (300, '\0');
    juce::Random (11).fillBitsRandomly (random.data(), random.size());

    const struct { const char* what; std::string bytes; bool stateOnly; } cases[] = {
        { "a negative state length", settingsWith ("-1.AAAA"), true },
        { "a state length of 2^31", settingsWith ("2147483648.AAAA"), true },
        { "a processing instruction and text", "<PROPERTIES><?a?>x</PROPERTIES>", false },
        { "the same appended to a real file", real + "<PROPERTIES><?a?>x</PROPERTIES>", false },
        { "cut inside a UTF-8 sequence", real.substr (0, real.find ("caf")) + "caf\xe9", false },
        { "no closing tag", real.substr (0, closing), false },
        { "truncated", real.substr (0, real.size() / 2), false },
        { "random bytes", random, false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto config = home.getFile().getChildFile (".config");
        config.deleteRecursively();
        ASSERT_TRUE (config.createDirectory());
        const auto settings = settingsFileIn (home.getFile());
        ASSERT_TRUE (settings.create().wasOk() && settings.appendData (c.bytes.data(), c.bytes.size()));
        output = home.getFile().getChildFile ("output.txt");

        bool noticeShown = false;
        runAndClose ([&] (Window) { noticeShown = noticeShows (SettingsFile::noticeTitle); });
        if (HasFatalFailure())
            return;

        EXPECT_TRUE (noticeShown) << "no window titled \"" << SettingsFile::noticeTitle << "\"";
        const auto asides = config.findChildFiles (juce::File::findFiles, false, "*.damaged-*");
        ASSERT_EQ (asides.size(), 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (asides.getFirst().loadFileAsData (kept));
        EXPECT_EQ (juce::String::toHexString (kept.getData(), (int) kept.getSize()),
                   juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        EXPECT_TRUE (output.loadFileAsString().contains (asides.getFirst().getFullPathName())) << output.loadFileAsString();

        // It started with the processor's defaults and saved them as usual.
        EXPECT_EQ (readable (savedFilterState (settings)), readable (defaults));
        if (c.stateOnly)
        {
            juce::PropertiesFile saved (settings, juce::PropertiesFile::Options {});
            EXPECT_EQ (saved.getIntValue ("windowX"), 100);
            EXPECT_EQ (saved.getIntValue ("windowY"), 80);
            EXPECT_FALSE (saved.getBoolValue ("shouldMuteInput", true));
        }
    }
}

// The file it saved itself is taken back on the next start: nothing is kept aside, nothing said,
// whatever the names in it hold (written as references that XML forbids, for some).
TEST_F (StandaloneProgram, TakesBackItsOwnSettingsFile)
{
    const auto character = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    const struct { const char* what; juce::String stateFile; } cases[] = {
        { "a fresh start", {} },
        { "names with a control character, U+FFFE and U+FFFF",
          "/home/someone/a" + character (1) + "b" + character (0xfffe) + character (0xffff) + ".state" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto settings = settingsFileIn (home.getFile());
        settings.getParentDirectory().deleteRecursively();
        if (c.stateFile.isNotEmpty())
        {
            // As the framework's own writer stores the names it was given through the program.
            juce::PropertiesFile seeded (settings, juce::PropertiesFile::Options {});
            seeded.setValue ("lastStateFile", c.stateFile);
            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "ALSA");
            setup.setAttribute ("audioOutputDeviceName", "Card" + character (2) + character (0xfffe));
            seeded.setValue ("audioSetup", &setup);
            ASSERT_TRUE (seeded.save());
        }

        output = home.getFile().getChildFile ("output.txt");
        for (int start = 0; start < 2; ++start)
        {
            runAndClose();
            if (HasFatalFailure())
                return;
            EXPECT_FALSE (output.loadFileAsString().contains ("settings file")) << start << ": " << output.loadFileAsString();
        }

        EXPECT_TRUE (settings.existsAsFile());
        EXPECT_TRUE (settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged-*").isEmpty());
        if (c.stateFile.isNotEmpty())
        {
            EXPECT_EQ (juce::PropertiesFile (settings, juce::PropertiesFile::Options {}).getValue ("lastStateFile"), c.stateFile);
        }
    }
}

// A settings file the program cannot read, or a damaged one it cannot move aside (from a folder
// where only the file's owner may remove it), stays as it is: never read, never written over, and
// the program starts with its defaults and says so.
TEST_F (StandaloneProgram, LeavesASettingsFileItCannotReadOrMoveAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start the program as another user";
    startAsAnotherUser();
    if (HasFatalFailure())
        return;

    const auto config = home.getFile().getChildFile (".config");
    const auto settings = settingsFileIn (home.getFile());
    const auto sound = [&]
    {
        juce::PropertiesFile written (settings, juce::PropertiesFile::Options {});
        written.setValue ("windowX", 100);
        written.setValue ("filterState", processorState ({ { "weight", 1.5f } }).toBase64Encoding());
        EXPECT_TRUE (written.save());
        return settings.loadFileAsString().toStdString();
    }();

    // The folder's and the file's owner and modes; the files are root's.
    const struct { const char* what; std::string bytes; uid_t folderOwner; mode_t folderMode, fileMode; const char* said; } cases[] = {
        { "a file it cannot read", sound, 65534, 0755, 0600, "could not be read" },
        { "a damaged file it cannot move", "<PROPERTIES><?a?>x</PROPERTIES>", 0, 01777, 0666, "could not be moved aside" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        config.deleteRecursively();
        ASSERT_TRUE (config.createDirectory());
        ASSERT_TRUE (settings.replaceWithData (c.bytes.data(), c.bytes.size()));
        ASSERT_EQ (::chown (config.getFullPathName().toRawUTF8(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ (::chmod (config.getFullPathName().toRawUTF8(), c.folderMode), 0);
        ASSERT_EQ (::chmod (settings.getFullPathName().toRawUTF8(), c.fileMode), 0);
        output = home.getFile().getChildFile ("output.txt");

        bool noticeShown = false;
        runAndClose ([&] (Window) { noticeShown = noticeShows (SettingsFile::leftAsItIsTitle); });
        if (HasFatalFailure())
            return;

        EXPECT_TRUE (noticeShown) << "no window titled \"" << SettingsFile::leftAsItIsTitle << "\"";
        const auto said = output.loadFileAsString();
        EXPECT_TRUE (said.contains (settings.getFullPathName()) && said.contains (c.said)) << said;
        EXPECT_EQ (settings.loadFileAsString().toStdString(), c.bytes);
        struct stat status {};
        EXPECT_TRUE (::stat (settings.getFullPathName().toRawUTF8(), &status) == 0 && status.st_uid == 0) << "written over";
        EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "something beside it";
    }
}

} // namespace
