// The Standalone program: the framework's plug-in window and settings, with the X events that
// Xlib has read ahead handed over even while nothing else happens on the desktop.

#include "kit/WindowAtoms.h"
#include "targets/common/BufferedDisplayEvents.h"
#include "targets/standalone/SettingsFile.h"
#include "targets/standalone/WindowLossWatch.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace
{
class KelvaroStandaloneApp final : public juce::JUCEApplication
{
public:
    KelvaroStandaloneApp()
    {
        // Where the framework's own Standalone keeps them: users' saved settings stay valid.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const SettingsFile settingsFile (appProperties);
        // The window is made, and its properties named, before the editor that makes the atoms.
        vk::makeWindowAtoms();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(),
            false);
        mainWindow->setVisible (true);
        settingsFile.showNotice (*mainWindow);
        displayEvents = std::make_unique<displayevents::Pump>();
        // A window destroyed from outside leaves nothing to close: quit as a close would.
        windowLoss = std::make_unique<standaloneapp::WindowLossWatch> (*mainWindow, [this] { systemRequestedQuit(); });
    }

    void shutdown() override
    {
        windowLoss = nullptr;
        displayEvents = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A dialog still open (the audio settings) closes first; then the request comes again.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<displayevents::Pump> displayEvents;
    std::unique_ptr<standaloneapp::WindowLossWatch> windowLoss;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (KelvaroStandaloneApp)
