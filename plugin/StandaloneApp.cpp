// SPDX-License-Identifier: GPL-3.0-or-later
// The standalone program's application: JUCE's plug-in window and device handling, plus a title
// that says when no audio device is open (the program then runs without audio), a settings file
// that does not read set aside before JUCE's parser sees it, and SIGTERM and SIGINT handled as a
// quit request that saves the state. A silent device type is offered when the environment asks.

#include "SilentAudioDeviceType.h"

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/gui/QueuedWindowEventsWaker.h"
#include "Tarqlib/gui/UserChoices.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace vrom
{

/** Turns SIGTERM and SIGINT (a session manager, a logout, Ctrl+C in a terminal) into a call on the
    message thread. The handler only writes a byte into a pipe, which the message loop watches;
    the loop then calls back. While it lives it replaces the signals' handlers (JUCE's own SIGINT
    handler quits without the application's quit request); afterwards they are the default
    again. Threading: [message thread], but for the handler. */
class QuitSignalPipe
{
public:
    explicit QuitSignalPipe (std::function<void()> onSignal) : callback (std::move (onSignal))
    {
        int fds[2] = { -1, -1 };

        if (pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        readFd = fds[0];
        writeFd = fds[1];

        juce::LinuxEventLoop::registerFdCallback (readFd, [this] (int fd)
        {
            char bytes[16];
            bool signalled = false;

            while (::read (fd, bytes, sizeof (bytes)) > 0)
                signalled = true;

            if (signalled && callback != nullptr)
                callback();
        });

        struct sigaction action {};
        action.sa_handler = handleSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGINT, &action, nullptr);
    }

    ~QuitSignalPipe()
    {
        if (readFd < 0)
            return;

        std::signal (SIGTERM, SIG_DFL);
        std::signal (SIGINT, SIG_DFL);
        juce::LinuxEventLoop::unregisterFdCallback (readFd);
        const auto fd = writeFd.exchange (-1);
        ::close (fd);
        ::close (readFd);
    }

private:
    static void handleSignal (int)
    {
        const auto savedErrno = errno;

        if (const auto fd = writeFd.load(); fd >= 0)
        {
            const char byte = 'q';
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }

    static inline std::atomic<int> writeFd { -1 };
    int readFd = -1;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalPipe)
};

class StandaloneApp : public juce::JUCEApplication,
                      private juce::ChangeListener,
                      private juce::FocusChangeListener
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override            { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override         { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override                  { return true; }
    void anotherInstanceStarted (const juce::String&) override  {}

    void initialise (const juce::String&) override
    {
        // Before JUCE's properties file (made with the window) reads the settings.
        setAsideUnreadableSettings();

        // Without it, a close request read ahead by the windowing library could wait unseen.
        eventWaker = std::make_unique<tarq::gui::QueuedWindowEventsWaker>();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());

        // The devices are opened while the window is made: its title says so from the start,
        // and follows the device chosen later.
        reportMissingAudioDevice();

        if (auto* holder = mainWindow->getPluginHolder())
        {
            if (SilentAudioDeviceType::isWanted())
                holder->deviceManager.addAudioDeviceType (std::make_unique<SilentAudioDeviceType>());

            holder->deviceManager.addChangeListener (this);
        }

        mainWindow->setVisible (true);
        juce::Desktop::getInstance().addFocusChangeListener (this);

        // Asked to end by a signal, the program saves its state as when it is asked to quit.
        quitSignals = std::make_unique<QuitSignalPipe> ([this] { systemRequestedQuit(); });

        if (settingsNotice.isNotEmpty())
            tarq::gui::UserChoices::getCurrent().showMessage (tarq::gui::MessageKind::error,
                                                               getApplicationName() + " settings", settingsNotice);
    }

    void shutdown() override
    {
        quitSignals = nullptr;
        juce::Desktop::getInstance().removeFocusChangeListener (this);

        if (mainWindow != nullptr)
            if (auto* holder = mainWindow->getPluginHolder())
                holder->deviceManager.removeChangeListener (this);

        mainWindow = nullptr;
        eventWaker = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr && mainWindow->pluginHolder != nullptr)
            mainWindow->pluginHolder->savePluginState();

        quit();
    }

private:
    /** Why JUCE's properties file may not read the settings file, or empty. JUCE parses the file
        and, later, each value that holds XML again (the audio setup) with its own parser; both
        are read by the document reader first. The program writes its settings as XML: JUCE's
        binary forms (a compressed one among them) are not read either. */
    static juce::String findSettingsProblem (const juce::File& file)
    {
        {
            juce::FileInputStream in (file);
            const auto magic = in.openedOk() ? in.readInt() : 0;

            if (magic == (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')
                 || magic == (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
                return "could not read: " + file.getFullPathName() + " (it is not in the form the program writes)";
        }

        std::unique_ptr<juce::XmlElement> root;

        if (const auto read = tarq::core::readXmlFile (file, root); read.failed())
            return read.getErrorMessage();

        for (auto* value : root->getChildWithTagNameIterator ("VALUE"))
        {
            const auto text = value->getStringAttribute ("val");

            if (value->getFirstChildElement() != nullptr || ! text.trimStart().startsWithChar ('<'))
                continue;

            if (const auto problem = tarq::core::findXmlProblem (text); problem.isNotEmpty())
                return "could not read: " + file.getFullPathName() + " (its value \""
                       + value->getStringAttribute ("name") + "\": " + problem + ")";
        }

        return {};
    }

    /** A settings file that does not read is renamed with ".refused" after its name (an older
        one of that name is replaced), so that the program starts with its default settings
        without losing it (one that cannot be renamed is deleted); the user is told once the
        window shows. */
    void setAsideUnreadableSettings()
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();

        if (! file.existsAsFile())
            return;

        const auto problem = findSettingsProblem (file);

        if (problem.isEmpty())
            return;

        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        aside.deleteFile();
        const auto kept = file.moveFileTo (aside);

        // A file that cannot be renamed must still not reach JUCE's parser.
        if (! kept)
            file.deleteFile();

        std::cerr << getApplicationName() << ": " << problem << std::endl;
        settingsNotice = problem + "\nThe program starts with its default settings"
                       + (kept ? "; the file was kept as " + aside.getFullPathName() + "."
                               : juce::String ("; the file could not be kept."));
    }

    /** Without a device the processor gets no blocks; the user is told and can pick one from the
        window's options. */
    void reportMissingAudioDevice()
    {
        auto* holder = mainWindow->getPluginHolder();

        if (holder == nullptr || holder->deviceManager.getCurrentAudioDevice() != nullptr)
            return;

        std::cerr << getApplicationName() << ": no audio device is available; running without audio."
                  << " Choose a device under Options > Audio/MIDI Settings." << std::endl;
        updateTitle();
    }

    /** The title says whether a device is open. */
    void updateTitle()
    {
        auto* holder = mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr;

        if (holder == nullptr)
            return;

        const auto hasDevice = holder->deviceManager.getCurrentAudioDevice() != nullptr;
        mainWindow->setName (getApplicationName() + (hasDevice ? juce::String() : juce::String (" (no audio device)")));
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override   { updateTitle(); }

    /** The editor's commands (Ctrl+Q, Ctrl+S, ...) are found from the focused component
        upwards. When the window has the keyboard again after a dialog, JUCE leaves the focus on
        no component or gives it to the window itself, above the editor, where no command is
        found: the editor takes it. */
    void globalFocusChanged (juce::Component* focused) override
    {
        if (mainWindow == nullptr)
            return;

        auto* content = mainWindow->getContentComponent();
        auto* peer = mainWindow->getPeer();
        const auto windowHasKeyboard = peer != nullptr && peer->isFocused();

        if (focused == nullptr ? ! windowHasKeyboard : (focused != mainWindow.get() && focused != content))
            return;

        for (auto* child : content != nullptr ? content->getChildren() : juce::Array<juce::Component*>())
            if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (child))
                if (editor->isShowing() && editor->getWantsKeyboardFocus())
                    editor->grabKeyboardFocus();
    }

    juce::ApplicationProperties appProperties;
    juce::String settingsNotice;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<tarq::gui::QueuedWindowEventsWaker> eventWaker;
    std::unique_ptr<QuitSignalPipe> quitSignals;
};

} // namespace vrom

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new vrom::StandaloneApp();
}
