// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the standalone program on the test display, as a user would, with no audio device.

#include "plugin/FreshInstallation.h"
#include "plugin/GeneratedLibrary.h"
#include "plugin/KitWithTwoLayers.h"
#include "plugin/DeliverableScenarios.h"
#include "plugin/MixerState.h"
#include "plugin/ModulatedChainState.h"

#include "Tarqlib/editors/BusEditor.h"
#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/PadGridSettingsDialog.h"
#include "Tarqlib/gui/UIControllButton.h"

#include "support/HostileDocuments.h"
#include "support/RealInput.h"
#include "support/TestHelpers.h"

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "plugin/SoundEditorRun.h"
#include "plugin/SourceEditorScenarios.h"
#include "plugin/SourceEditorsState.h"
#include "plugin/EQEditorRun.h"
#include "plugin/GridSettingsRun.h"
#include "plugin/EQState.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "../vrom/InstrumentTestRig.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// X names its event types with macros that clash with the framework's classes.
#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>

namespace
{
    /** The test display, opened for the test's own look at the program's window. */
    struct DisplayConnection
    {
        DisplayConnection() : display (XOpenDisplay (nullptr))
        {
            // JUCE only uses these atoms when they exist, and on a display without a window
            // manager nobody has made them: made here, they let the program take part in the
            // close protocol as it would on a desktop. They live as long as this connection.
            if (display != nullptr)
                for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE",
                                    "WM_CHANGE_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_NAME" })
                    XInternAtom (display, name, False);
        }
        ~DisplayConnection()    { if (display != nullptr) XCloseDisplay (display); }

        /** The largest mapped top-level window of the program with this class name, or 0 (the
            program also keeps a tiny helper window). */
        Window findWindow (const juce::String& className) const
        {
            return findWindowBesides (className, {});
        }

        /** The window's title. */
        juce::String getTitle (Window window) const
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            juce::String title;

            if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                                    &type, &format, &count, &remaining, &data) == Success && data != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
                XFree (data);
            }

            return title;
        }

        /** Whether the keyboard's focus is the window or one inside it. */
        bool hasFocusWithin (Window window) const
        {
            Window focus = 0;
            int revertTo = 0;
            XGetInputFocus (display, &focus, &revertTo);

            while (focus != 0 && focus != PointerRoot && focus != window)
            {
                Window root = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;

                if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
                    return false;

                if (children != nullptr)
                    XFree (children);

                focus = parent == root ? 0 : parent;
            }

            return focus == window;
        }

        /** A top-level window of that title that shows, or 0. */
        Window findWindowTitled (const juce::String& title) const
        {
            Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
            unsigned int count = 0;
            Window found = 0;

            if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
                return 0;

            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes;

                if (XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable && getTitle (children[i]) == title)
                    found = children[i];
            }

            if (children != nullptr)
                XFree (children);

            return found;
        }

        /** The id of the process that made the window, as its "_NET_WM_PID" property says, or 0. */
        int processOf (Window window) const
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            int pid = 0;

            if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                    XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
                && data != nullptr)
            {
                if (format == 32 && count == 1)
                    pid = (int) *reinterpret_cast<const unsigned long*> (data);

                XFree (data);
            }

            return pid;
        }

        /** The screen's pixels in the area as the server holds them, for comparing only. */
        std::string pixelsOf (juce::Rectangle<int> area) const
        {
            // The server gives no part of the screen beyond its edges.
            area = area.getIntersection ({ DisplayWidth (display, DefaultScreen (display)),
                                           DisplayHeight (display, DefaultScreen (display)) });

            if (area.isEmpty())
                return {};

            XSync (display, False);
            auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                     (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

            if (image == nullptr)
                return {};

            std::string pixels (image->data, (size_t) (image->bytes_per_line * image->height));
            XDestroyImage (image);
            return pixels;
        }

        /** The largest window of the program with this class name that shows and is none of
            those given (a menu or dialog it opened), or 0 (the program also keeps a tiny helper
            window, which is never answered). */
        Window findWindowBesides (const juce::String& className, std::initializer_list<Window> known) const
        {
            Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
            unsigned int count = 0;
            Window found = 0;
            int foundArea = 100;

            if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
                return 0;

            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;
                XClassHint hint {};

                if (std::find (known.begin(), known.end(), children[i]) == known.end()
                    && XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable
                    && XGetClassHint (display, children[i], &hint) != 0)
                {
                    if (hint.res_class != nullptr && className == hint.res_class
                        && attributes.width * attributes.height > foundArea)
                    {
                        found = children[i];
                        foundArea = attributes.width * attributes.height;
                    }

                    XFree (hint.res_name);
                    XFree (hint.res_class);
                }
            }

            if (children != nullptr)
                XFree (children);

            return found;
        }

        /** The window's size. */
        juce::Point<int> sizeOf (Window window) const
        {
            XWindowAttributes attributes;
            XGetWindowAttributes (display, window, &attributes);
            return { attributes.width, attributes.height };
        }

        /** Where the window's top left lies on the screen. */
        juce::Point<int> screenPositionOf (Window window) const
        {
            int left = 0, top = 0;
            Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &left, &top, &child);
            return { left, top };
        }

        /** What the screen shows of the window, menus of the program over it included. */
        juce::Image capture (Window window) const
        {
            const auto size = sizeOf (window);
            return tarq::test::captureScreen (juce::Rectangle<int> (size.x, size.y) + screenPositionOf (window));
        }

        /** Asks the window to close, as a window manager's close button does. */
        void requestClose (Window window) const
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

        /** A real click of the left button at a point of the window, made by the server's test
            extension as the user's own would be. False when the display has no test extension. */
        bool click (Window window, juce::Point<int> position) const
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;

            if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
                return false;

            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), position.x, position.y, &x, &y, &child);
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            XSync (display, False);
            juce::Thread::sleep (200);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XSync (display, False);
            juce::Thread::sleep (100);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
            juce::Thread::sleep (200);

            // Away again, so that the next window to open does not find the pointer over it.
            XTestFakeMotionEvent (display, -1, 1900, 1060, CurrentTime);
            XSync (display, False);
            return true;
        }

        /** A real drag with the left button from one point of the window to another, in steps,
            made by the server's test extension. False when the display has no test extension. */
        bool drag (Window window, juce::Point<int> from, juce::Point<int> to) const
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;

            if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
                return false;

            auto moveTo = [this, window] (juce::Point<int> position)
            {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates (display, window, DefaultRootWindow (display), position.x, position.y, &x, &y, &child);
                XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
                XSync (display, False);
            };

            moveTo (from);
            juce::Thread::sleep (200);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XSync (display, False);
            juce::Thread::sleep (200);

            for (int step = 1; step <= 20; ++step)
            {
                moveTo (from + (to - from) * step / 20);
                juce::Thread::sleep (60);
            }

            juce::Thread::sleep (300);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
            juce::Thread::sleep (300);
            XTestFakeMotionEvent (display, -1, 1900, 1060, CurrentTime);
            XSync (display, False);
            return true;
        }

        /** Real key presses of the text's characters (letters, digits and spaces) into the
            window that has the keyboard focus. False without a test extension. */
        bool type (const juce::String& text) const
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;

            if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
                return false;

            for (auto c : text)
            {
                const auto name = c == ' ' ? juce::String ("space") : juce::String::charToString (c);
                const auto code = XKeysymToKeycode (display, XStringToKeysym (name.toRawUTF8()));
                XTestFakeKeyEvent (display, code, True, CurrentTime);
                XSync (display, False);
                juce::Thread::sleep (30);
                XTestFakeKeyEvent (display, code, False, CurrentTime);
                XSync (display, False);
                juce::Thread::sleep (50);
            }

            return true;
        }

        /** A real press of a key (named as X names it: "s", "q", "Escape"), with Ctrl held
            when asked, into the window that has the keyboard focus. False without a test
            extension. */
        bool press (const char* keyName, bool withControl = false) const
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;

            if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
                return false;

            const auto control = XKeysymToKeycode (display, XStringToKeysym ("Control_L"));
            const auto code = XKeysymToKeycode (display, XStringToKeysym (keyName));

            auto send = [this] (unsigned int key, bool down)
            {
                XTestFakeKeyEvent (display, key, down ? True : False, CurrentTime);
                XSync (display, False);
                juce::Thread::sleep (60);
            };

            if (withControl)
                send (control, true);

            send (code, true);
            send (code, false);

            if (withControl)
                send (control, false);

            return true;
        }

        Display* display;
    };

    /** Whether the machine has a sound card at all. */
    bool hasSoundCards()
    {
        const auto cards = juce::File ("/proc/asound/cards").loadFileAsString();
        return cards.isNotEmpty() && ! cards.contains ("no soundcards");
    }

    /** A fresh home folder in which the program keeps its settings, and no JACK server started
        for it, while it lives. */
    struct FreshHome
    {
        juce::File getFile() const      { return folder.getFile(); }

        juce::TemporaryFile folder;
        const bool made = folder.getFile().createDirectory().wasOk();
        const tarq::test::EnvironmentChange home { "HOME", folder.getFile().getFullPathName() },
                                            noJackServer { "JACK_NO_START_SERVER", juce::String ("1") };
    };

    /** Starts the program and answers its main window once it shows, or 0 (the program is then
        stopped and its output read). The program says little, so its output waits in the pipe
        until it has finished. */
    Window startProgram (const juce::File& program, juce::ChildProcess& child, DisplayConnection& x, juce::String& output)
    {
        if (! child.start (juce::StringArray (program.getFullPathName()),
                           juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return 0;

        Window window = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (window == 0 && child.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);
            window = x.findWindow ("Vrom");
        }

        if (window == 0)
        {
            child.kill();
            output += child.readAllProcessOutput();
        }

        return window;
    }

    /** The process id of a program this test process started that still runs, or 0: the
        system lists each thread's children, and each child's name and state (one that was
        stopped by an earlier test may linger as a zombie until this process ends). */
    int findChildProcess (const juce::File& program)
    {
        std::error_code error;

        for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
        {
            std::ifstream children (task.path() / "children");
            int pid = 0;

            while (children >> pid)
            {
                std::ifstream status ("/proc/" + std::to_string (pid) + "/comm");
                std::string name;
                std::getline (status, name);
                std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
                std::string line;
                std::getline (stat, line);
                const auto nameEnd = line.rfind (')');
                const auto ended = nameEnd != std::string::npos && line.compare (nameEnd + 1, 3, " Z ") == 0;

                if (juce::String (name) == program.getFileName().substring (0, 15) && ! ended)
                    return pid;
            }
        }

        return 0;
    }

    /** Every thread's stack of a running process, as the debugger prints them. */
    juce::String stacksOf (int pid)
    {
        juce::ChildProcess debugger;

        if (pid == 0 || ! debugger.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-nx",
                                                              "-ex", "thread apply all bt" }))
            return "(no stacks: the debugger could not be started for process " + juce::String (pid) + ")";

        auto stacks = debugger.readAllProcessOutput();
        debugger.waitForProcessToFinish (60000);
        return stacks;
    }

    /** Waits until the program has really ended, reading what it says meanwhile so that a full
        pipe cannot hold it up. A program still running after the bound is stopped; its threads'
        stacks then follow its output. Answers whether it ended by itself. */
    bool waitForProgramToEnd (const juce::File& program, juce::ChildProcess& child, juce::String& output,
                              int timeoutMs = 90000)
    {
        auto reader = std::async (std::launch::async, [&child] { return child.readAllProcessOutput(); });
        const auto finished = child.waitForProcessToFinish (timeoutMs);
        juce::String stacks;

        if (! finished)
        {
            stacks = "\nthe program did not end within " + juce::String (timeoutMs / 1000) + " s; its threads:\n"
                     + stacksOf (findChildProcess (program));
            child.kill();
        }

        output += reader.get() + stacks;
        return finished;
    }

    using tarq::test::brightFraction;
    using tarq::test::differingFraction;
    using tarq::test::savePicture;

    /** The settings file in which the program keeps its devices and its last state. */
    juce::PropertiesFile::Options programSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Vrom";
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        return options;
    }

    /** The state the program kept on closing. */
    std::unique_ptr<juce::XmlElement> keptState()
    {
        juce::PropertiesFile settings (programSettings());
        juce::MemoryBlock saved;

        if (! saved.fromBase64Encoding (settings.getValue ("filterState")))
            return {};

        return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    }

    /** Makes the state the last one, which the program restores at its next start. */
    bool keepAsLastState (const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        juce::PropertiesFile settings (programSettings());
        settings.setValue ("filterState", block.toBase64Encoding());
        return settings.save();
    }

    /** Where the editor lies in a window of the size: it fills the window's bottom inside an
        even border, below the window's bar and notices. */
    juce::Point<int> editorOriginIn (juce::Point<int> windowSize, juce::Point<int> editorSize)
    {
        const auto border = (windowSize.x - editorSize.x) / 2;
        return { border, windowSize.y - border - editorSize.y };
    }

    /** Whether the picture shows anything: it is not one flat colour. */
    bool showsSomething (const juce::Image& picture)
    {
        if (! picture.isValid())
            return false;

        const auto first = picture.getPixelAt (0, 0);

        for (int y = 0; y < picture.getHeight(); y += 3)
            for (int x = 0; x < picture.getWidth(); x += 3)
                if (picture.getPixelAt (x, y) != first)
                    return true;

        return false;
    }

    /** Whether pixels as the server gives them (four bytes each) are not all of one colour. */
    bool showsSomething (const std::string& pixels)
    {
        for (size_t i = 4; i + 4 <= pixels.size(); i += 4)
            if (pixels.compare (i, 4, pixels, 0, 4) != 0)
                return true;

        return false;
    }

    /** What the system says of a process: whether its main thread (its message loop) sleeps, and
        the CPU time that all its threads have had, in clock ticks. */
    struct ProcessActivity
    {
        bool asleep = false;
        long long ticks = 0;
    };

    ProcessActivity activityOf (int pid)
    {
        std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
        std::string line;
        std::getline (stat, line);
        ProcessActivity activity;
        const auto nameEnd = line.rfind (')');

        if (pid == 0 || nameEnd == std::string::npos)
            return activity;

        // After the name: the state, then fields 4 to 13, then the user and system times.
        std::istringstream fields (line.substr (nameEnd + 1));
        std::string runState;
        fields >> runState;
        std::string skipped;

        for (int field = 4; field <= 13; ++field)
            fields >> skipped;

        long long user = 0, system = 0;
        fields >> user >> system;
        activity.asleep = runState == "S";
        activity.ticks = user + system;
        return activity;
    }

    /** Waits until the program has taken in and shown all it was sent: its message loop sleeps,
        it has used (almost) no CPU since the last look, and what `look` reads of the screen is
        the same as at that look and `isShown`, twice in a row. A fixed wait is too short on a
        loaded machine, where the program may not have run at all yet (and then paints nothing
        new either, so that two pictures alone can agree on one that is still starting).
        `pause` lets time pass between the looks. Answers whether it settled within the bound,
        which only stops a wait for a program that never settles: the caller's checks then tell
        what was missed. */
    bool waitUntilQuiet (int pid, const std::function<std::string()>& look, const std::function<void()>& pause,
                         int timeoutMs, const std::function<bool (const std::string&)>& isShown = {})
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto pixels = look();
        auto activity = activityOf (pid);
        int quietLooks = 0;

        while (quietLooks < 2 && juce::Time::getMillisecondCounter() < deadline)
        {
            pause();
            auto nextPixels = look();
            const auto next = activityOf (pid);
            const auto quiet = next.asleep && next.ticks - activity.ticks <= 1 && nextPixels == pixels
                               && (isShown == nullptr || isShown (nextPixels));
            quietLooks = quiet ? quietLooks + 1 : 0;
            pixels = std::move (nextPixels);
            activity = next;
        }

        if (quietLooks < 2)
            std::cout << "process " << pid << " did not settle within " << timeoutMs / 1000 << " s" << std::endl;

        return quietLooks >= 2;
    }

    /** Waits until the program of the window has settled with its editor painted (the window's
        lower half, which the editor fills, shows something), and answers the window's picture. */
    juce::Image settledPictureOf (DisplayConnection& x, Window window)
    {
        const auto windowArea = [&x, window]
        {
            return juce::Rectangle<int> (x.sizeOf (window).x, x.sizeOf (window).y) + x.screenPositionOf (window);
        };

        waitUntilQuiet (x.processOf (window), [&] { return x.pixelsOf (windowArea()); },
                        [] { juce::Thread::sleep (60); }, 60000,
                        [] (const std::string& pixels) { return showsSomething (pixels.substr (pixels.size() / 8 * 4)); });
        return x.capture (window);
    }

    /** Waits (up to half a minute) until the window's picture differs from the one before in
        more than the fraction of the area, as it does once the program has taken in a click,
        and answers the program's settled picture then. */
    juce::Image pictureOnceChanged (DisplayConnection& x, Window window, const juce::Image& before,
                                    juce::Rectangle<int> area, double fraction)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (differingFraction (before, x.capture (window), area) <= fraction
               && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        return settledPictureOf (x, window);
    }

    /** Waits (up to the bound) until a window of that title shows, or until none does. */
    bool waitForWindowTitled (DisplayConnection& x, const juce::String& title, bool shown, int timeoutMs = 60000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while ((x.findWindowTitled (title) != 0) != shown)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (100);
        }

        return true;
    }

    /** Waits (up to a minute) until the window has the size, and answers the size it has. */
    juce::Point<int> waitForSize (DisplayConnection& x, Window window, juce::Point<int> size)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (x.sizeOf (window) != size && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        return x.sizeOf (window);
    }

    /** Waits (up to a minute) until a hundredth of the area is bright, as rows of text
        make it, and answers the window's last picture. */
    juce::Image pictureOnceBright (DisplayConnection& x, Window window, juce::Rectangle<int> area)
    {
        auto picture = x.capture (window);

        for (int attempt = 0; attempt < 600 && brightFraction (picture, area) < 0.01; ++attempt)
        {
            juce::Thread::sleep (100);
            picture = x.capture (window);
        }

        return picture;
    }

    /** Expects that the program reported no failed check, no leaked object and no sanitiser
        error. */
    void expectACleanEnd (const juce::String& output)
    {
        EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
        EXPECT_FALSE (output.contains ("Leaked objects")) << output;
        EXPECT_FALSE (output.contains ("ERROR: AddressSanitizer")) << output;
        EXPECT_FALSE (output.contains ("ERROR: LeakSanitizer")) << output;
        EXPECT_FALSE (output.contains ("runtime error")) << output;
    }

    /** Closes the program's window as a window manager would, checks that it ended cleanly,
        and answers what it said. */
    juce::String closeAndReadOutput (DisplayConnection& x, juce::ChildProcess& child, Window window)
    {
        x.requestClose (window);
        juce::String output;
        const auto finished = waitForProgramToEnd (juce::File (TARQ_STANDALONE_PROGRAM), child, output);
        EXPECT_TRUE (finished) << output;
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        expectACleanEnd (output);
        return output;
    }
}

namespace
{
    /** Starts the program, lets its window settle, closes it and answers the state it kept; null,
        with a failure, when no window showed. */
    std::unique_ptr<juce::XmlElement> startAndCloseKeepingState (const juce::File& program, DisplayConnection& x)
    {
        juce::ChildProcess child;
        juce::String output;
        const auto window = startProgram (program, child, x, output);

        if (window == 0)
        {
            ADD_FAILURE() << "no window; output:\n" << output;
            return {};
        }

        settledPictureOf (x, window);
        closeAndReadOutput (x, child, window);
        return keptState();
    }
}

/** Each test of the program: the program built, the test display open, and a fresh home folder
    in which the program keeps its settings. */
class StandaloneProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (program.existsAsFile()) << TARQ_STANDALONE_PROGRAM;
        ASSERT_NE (x.display, nullptr) << "no test display";
        ASSERT_TRUE (home.made);
    }

    const juce::File program { TARQ_STANDALONE_PROGRAM };
    DisplayConnection x;
    const FreshHome home;
};

TEST_F (StandaloneProgram, StartsWithoutAudioShowsItsWindowAndClosesCleanly)
{
    // The program starts with the factory kit on its pads.
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (program, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;

    if (! hasSoundCards())
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (x.getTitle (window) != "Vrom (no audio device)" && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        EXPECT_EQ (x.getTitle (window), "Vrom (no audio device)");
    }

    // The picture is taken once the program has painted its editor.
    const auto picture = settledPictureOf (x, window);
    ASSERT_TRUE (picture.isValid());
    EXPECT_GE (picture.getWidth(), 300);
    EXPECT_GE (picture.getHeight(), 200);

    savePicture (picture, "standalone");
    EXPECT_TRUE (showsSomething (picture));

    output += closeAndReadOutput (x, child, window);

    if (! hasSoundCards())
        EXPECT_TRUE (output.contains ("no audio device")) << output;

    // The state it kept on closing holds the kit: note 36 plays the kick beside the defaults.
    const auto kept = keptState();
    ASSERT_NE (kept, nullptr) << "no state kept";
    const auto state = kept->toString();
    EXPECT_TRUE (state.contains ("36 Kick.wav")) << "no kit in the kept state";
    EXPECT_TRUE (state.contains ("key=\"36\"")) << "no pad on note 36";
}

TEST_F (StandaloneProgram, TheTitleFollowsTheDeviceChosenInTheAudioSettings)
{
    if (hasSoundCards())
        GTEST_SKIP() << "a sound card opens by itself here";

    // The program offers its silent device type, which opens on any machine.
    const tarq::test::EnvironmentChange silent { "TARQ_SILENT_AUDIO_DEVICE", juce::String ("1") };
    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (program, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;

    auto titleBecomes = [&] (const juce::String& title)
    {
        for (int attempt = 0; attempt < 100 && x.getTitle (window) != title; ++attempt)
            juce::Thread::sleep (100);

        return x.getTitle (window) == title;
    };

    auto waitForWindow = [&] (std::function<Window()> find)
    {
        Window found = 0;

        for (int attempt = 0; attempt < 100 && found == 0; ++attempt, juce::Thread::sleep (100))
            found = find();

        return found;
    };

    EXPECT_TRUE (titleBecomes ("Vrom (no audio device)")) << x.getTitle (window).toStdString();

    // Options > Audio/MIDI Settings..., the first item of the window's own menu.
    ASSERT_TRUE (x.click (window, { 38, 14 }));
    const auto menu = waitForWindow ([&] { return x.findWindowBesides ("Vrom", { window }); });
    ASSERT_NE (menu, 0u) << "no options menu";
    savePicture (x.capture (menu), "standalone-options-menu");
    ASSERT_TRUE (x.click (menu, { x.sizeOf (menu).x / 2, 12 }));

    const auto dialog = waitForWindow ([&] { return x.findWindowTitled ("Audio/MIDI Settings"); });
    ASSERT_NE (dialog, 0u) << "no settings dialog";
    juce::Thread::sleep (500);
    savePicture (x.capture (dialog), "standalone-audio-settings");

    // The device type's box heads the device selector, below the input switch; the silent type
    // is the last of its list, the first is a type without devices here.
    const juce::Point<int> typeBox { x.sizeOf (dialog).x * 65 / 100, 36 + 15 + 12 };

    auto chooseType = [&] (bool last, const char* picture)
    {
        if (! x.click (dialog, typeBox))
            return false;

        const auto list = waitForWindow ([&] { return x.findWindowBesides ("Vrom", { window, dialog }); });

        if (list == 0)
            return false;

        savePicture (x.capture (list), picture);
        const auto size = x.sizeOf (list);
        return x.click (list, { size.x / 2, last ? size.y - 12 : 12 });
    };

    ASSERT_TRUE (chooseType (true, "standalone-device-types"));
    EXPECT_TRUE (titleBecomes ("Vrom")) << x.getTitle (window).toStdString();
    savePicture (x.capture (dialog), "standalone-audio-settings-silent");

    // Back to a type whose default device does not open: the title says so again.
    ASSERT_TRUE (chooseType (false, "standalone-device-types-again"));
    EXPECT_TRUE (titleBecomes ("Vrom (no audio device)")) << x.getTitle (window).toStdString();

    // The dialog closes with its close request, then the program.
    x.requestClose (dialog);
    EXPECT_NE (waitForWindow ([&] { return x.findWindowTitled ("Audio/MIDI Settings") == 0 ? window : 0; }), 0u)
        << "the settings dialog stays";
    closeAndReadOutput (x, child, window);
}

TEST_F (StandaloneProgram, ASettingsFileThatDoesNotReadIsSetAsideAndTheProgramStartsWithItsDefaults)
{
    // The entity expansion that kept JUCE's parser busy for minutes, as the whole file and as
    // the value that JUCE parses again when it opens the devices.
    const auto expansion = tarq::test::entityExpansion (3);
    juce::XmlElement withValue ("PROPERTIES");
    auto* value = withValue.createNewChildElement ("VALUE");
    value->setAttribute ("name", "audioSetup");
    value->setAttribute ("val", expansion);

    struct Case { const char* name; juce::String text, problem; };
    const Case cases[] = {
        { "the file", expansion, "it declares a document type" },
        { "a value", withValue.toString(), "its value \"audioSetup\": it declares a document type" },
    };

    const auto settings = programSettings().getDefaultFile();
    const auto aside = settings.getSiblingFile (settings.getFileName() + ".refused");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText (c.text));
        const auto refused = settings.loadFileAsString();

        juce::ChildProcess child;
        juce::String output;
        const auto window = startProgram (program, child, x, output);
        ASSERT_NE (window, 0u) << "no window; output:\n" << output;

        EXPECT_EQ (aside.loadFileAsString(), refused);

        // The user is told in a box of its own, which the user closes with its button.
        ASSERT_TRUE (waitForWindowTitled (x, "Vrom settings", true)) << "no message box";
        const auto box = x.findWindowTitled ("Vrom settings");
        const auto boxSize = x.sizeOf (box);

        // A box still fading in takes no click yet: it is clicked once it has settled.
        settledPictureOf (x, box);
        x.click (box, { boxSize.x / 2, boxSize.y - 24 });
        EXPECT_TRUE (waitForWindowTitled (x, "Vrom settings", false)) << "the box did not close";
        output += closeAndReadOutput (x, child, window);
        EXPECT_TRUE (output.contains ("Vrom: could not read: " + settings.getFullPathName() + " (" + c.problem + ")")) << output;

        // The settings written on closing are the program's own again.
        std::unique_ptr<juce::XmlElement> written;
        EXPECT_TRUE (tarq::core::readXmlFile (settings, written).wasOk());
    }
}

TEST_F (StandaloneProgram, RestoresAChainModulatedFromEverySourceKindAndKeepsIt)
{
    // The last state, where the program reads it at start.
    const auto sources = tarq::test::sourcesOfEveryKind();
    auto stored = tarq::test::stateWithModulatedChain (sources);
    ASSERT_NE (stored, nullptr);
    ASSERT_TRUE (keepAsLastState (*stored));

    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (program, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;

    settledPictureOf (x, window);
    XResizeWindow (x.display, window, 900, 640);
    XFlush (x.display);
    EXPECT_EQ (waitForSize (x, window, { 900, 640 }), juce::Point<int> (900, 640));
    settledPictureOf (x, window);

    closeAndReadOutput (x, child, window);

    // The state it saved on closing still holds every connection, waiting for its source.
    auto restored = keptState();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (tarq::test::countStoredConnections (*restored, sources), (int) sources.size());
}

TEST_F (StandaloneProgram, ASecondStartOpensTheEditorAtTheSizeItWasLeftAt)
{
    juce::ChildProcess first;
    juce::String startOutput;
    const auto window = startProgram (program, first, x, startOutput);
    ASSERT_NE (window, 0u) << startOutput;
    settledPictureOf (x, window);
    const auto opened = x.sizeOf (window);

    // The user drags the window larger: the editor inside follows and keeps its size.
    XResizeWindow (x.display, window, (unsigned int) opened.x + 200, (unsigned int) opened.y + 100);
    XFlush (x.display);
    const auto resized = waitForSize (x, window, opened + juce::Point<int> (200, 100));
    EXPECT_EQ (resized, opened + juce::Point<int> (200, 100));
    settledPictureOf (x, window);
    closeAndReadOutput (x, first, window);

    juce::ChildProcess second;
    const auto reopened = startProgram (program, second, x, startOutput);
    ASSERT_NE (reopened, 0u) << startOutput;
    settledPictureOf (x, reopened);
    EXPECT_EQ (x.sizeOf (reopened), resized);
    closeAndReadOutput (x, second, reopened);
}

TEST_F (StandaloneProgram, ABrowserColumnHiddenBeforeClosingStaysHiddenAfterTheNextStart)
{
    /** The editor state in the state the program kept on closing. */
    const auto keptGUIState = []() -> std::unique_ptr<juce::XmlElement>
    {
        if (auto state = keptState())
            if (auto* gui = state->getChildByName ("vromguistate"))
                return std::make_unique<juce::XmlElement> (*gui);

        return {};
    };

    juce::ChildProcess first;
    juce::String output;
    const auto window = startProgram (program, first, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;
    const auto withBrowser = settledPictureOf (x, window);
    closeAndReadOutput (x, first, window);

    // The window's own bar and notices lie above the editor, whose size the state keeps.
    const auto state = keptState();
    ASSERT_NE (state, nullptr) << "no state kept";
    const juce::Point<int> editorSize (state->getIntAttribute ("guiw"), state->getIntAttribute ("guih"));
    ASSERT_GT (editorSize.x, 0);
    const auto editorOrigin = editorOriginIn (withBrowser.getBounds().getBottomRight(), editorSize);

    // The toolbar runs along the editor's top, one row high; the browser's switch is its third
    // button. The library column lies below it at the left.
    const auto browserButton = editorOrigin + juce::Point<int> (56 + 14, 14);
    const auto column = juce::Rectangle<int> (0, 40, 330, 300) + editorOrigin;

    juce::ChildProcess second;
    const auto clicked = startProgram (program, second, x, output);
    ASSERT_NE (clicked, 0u) << "no window; output:\n" << output;
    const auto beforeClick = settledPictureOf (x, clicked);

    if (! x.click (clicked, browserButton))
    {
        closeAndReadOutput (x, second, clicked);
        GTEST_SKIP() << "the test display has no test extension";
    }

    const auto withoutBrowser = pictureOnceChanged (x, clicked, beforeClick, column, 0.05);
    EXPECT_GT (differingFraction (withBrowser, withoutBrowser, column), 0.05) << "the column did not change";
    closeAndReadOutput (x, second, clicked);

    auto kept = keptGUIState();
    ASSERT_NE (kept, nullptr) << "no editor state kept";
    EXPECT_EQ (kept->getStringAttribute ("browserVisible"), "0");

    // The next start shows the editor as it was left: no browser column.
    juce::ChildProcess third;
    const auto reopened = startProgram (program, third, x, output);
    ASSERT_NE (reopened, 0u) << "no window; output:\n" << output;
    const auto afterRestart = settledPictureOf (x, reopened);
    EXPECT_LT (differingFraction (withoutBrowser, afterRestart, column), 0.02);
    EXPECT_GT (differingFraction (withBrowser, afterRestart, column), 0.05);

    savePicture (afterRestart, "standalone-browser-hidden");

    closeAndReadOutput (x, third, reopened);
}

TEST_F (StandaloneProgram, TypingInTheBrowserSearchesAGeneratedLibraryWhoseFileIsKeptAcrossAStart)
{
    const auto database = tarq::test::writeGeneratedLibrary (100000);

    // A first start learns where the editor lies in the window and keeps the state.
    juce::ChildProcess first;
    juce::String output;
    const auto window = startProgram (program, first, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;
    const auto before = settledPictureOf (x, window);
    closeAndReadOutput (x, first, window);

    const auto state = keptState();
    ASSERT_NE (state, nullptr) << "no state kept";
    EXPECT_TRUE (state->toString().contains (database.getFullPathName())) << "the library's file is not kept";
    const juce::Point<int> editorSize (state->getIntAttribute ("guiw"), state->getIntAttribute ("guih"));
    ASSERT_GT (editorSize.x, 0);
    const auto editorOrigin = editorOriginIn (before.getBounds().getBottomRight(), editorSize);

    // The browser column lies below the toolbar at the left: the search box is its second tool,
    // the result rows fill its lower half, above the preview panel.
    const auto searchBox = editorOrigin + juce::Point<int> (24 + 40, 28 + 12);
    const auto resultRows = juce::Rectangle<int> (24, editorSize.y / 2 + 60, 260, editorSize.y / 2 - 160) + editorOrigin;

    juce::ChildProcess second;
    const auto reopened = startProgram (program, second, x, output);
    ASSERT_NE (reopened, 0u) << "no window; output:\n" << output;
    // The first rows of the search over 100,000 are painted before the user types.
    auto listed = pictureOnceBright (x, reopened, resultRows);
    ASSERT_GE (brightFraction (listed, resultRows), 0.01) << "no result rows before typing";
    listed = settledPictureOf (x, reopened);

    if (! x.click (reopened, searchBox))
    {
        closeAndReadOutput (x, second, reopened);
        GTEST_SKIP() << "the test display has no test extension";
    }

    const auto typedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (x.type ("kick 99"));
    juce::Image searched;

    // The rows change once the pause after typing has passed and the search has brought rows.
    while (juce::Time::getMillisecondCounter() - typedAt < 60000)
    {
        juce::Thread::sleep (100);
        searched = x.capture (reopened);

        if (searched.isValid() && differingFraction (listed, searched, resultRows) > 0.02)
            break;
    }

    std::cout << "rows changed " << (juce::Time::getMillisecondCounter() - typedAt) << " ms after the first key" << std::endl;
    EXPECT_GT (differingFraction (listed, searched, resultRows), 0.02) << "the result rows did not change";
    searched = settledPictureOf (x, reopened);

    savePicture (searched, "standalone-library-search");

    closeAndReadOutput (x, second, reopened);
    const auto kept = keptState();
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->toString().contains (database.getFullPathName())) << "the library's file is not kept";
    tarq::test::getTestUserFolder().getChildFile ("Tagomat").deleteRecursively();
}

TEST_F (StandaloneProgram, TheFullEditorWithTheKitAndALayerOpenComesBackAsItWasLeft)
{
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    // A first start keeps the kit's state.
    auto state = startAndCloseKeepingState (program, x);
    ASSERT_NE (state, nullptr) << "no state kept";
    juce::String output;

    // Pad 1 (the kick on note 36) gets a second layer and becomes the selected pad.
    const int padIndex = tarq::test::addSecondLayerAndSelect (*state, 36);
    ASSERT_GE (padIndex, 0) << "the kit is loaded";
    ASSERT_TRUE (keepAsLastState (*state));

    // The second start shows pad 1's editor with both layers and the first one's sound.
    juce::ChildProcess second;
    const auto shown = startProgram (program, second, x, output);
    ASSERT_NE (shown, 0u) << "no window; output:\n" << output;
    const auto picture = settledPictureOf (x, shown);
    savePicture (picture, "standalone-full-editor");
    closeAndReadOutput (x, second, shown);

    auto kept = keptState();
    ASSERT_NE (kept, nullptr);
    kept->writeTo (juce::File (TARQ_SCREENSHOT_FOLDER).getChildFile ("standalone-full-editor-state.xml"));
    auto [keptPad, keptGrid] = tarq::test::findPadOnKey (*kept, 36);
    ASSERT_NE (keptPad, nullptr);
    EXPECT_EQ (keptGrid->getIntAttribute ("selected", -1), padIndex) << "the selected pad is kept";
    EXPECT_EQ (tarq::test::countLayers (*kept, 36), 2);

    // The third start shows the same.
    juce::ChildProcess third;
    const auto reopened = startProgram (program, third, x, output);
    ASSERT_NE (reopened, 0u) << "no window; output:\n" << output;
    const auto again = settledPictureOf (x, reopened);
    savePicture (again, "standalone-full-editor-restarted");
    EXPECT_LT (differingFraction (picture, again), 0.02);
    closeAndReadOutput (x, third, reopened);
}

TEST_F (StandaloneProgram, AResultDraggedOntoAPadIsKeptAsThePadsSample)
{
    const auto database = tarq::test::writeGeneratedLibrary (100000);

    // The newest row, listed first, names a short sample that exists.
    const auto sample = tarq::test::getTestUserFolder().getChildFile ("dragged kick.wav");
    {
        sample.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (sample), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> step (1, 4410);
        step.clear();
        for (int i = 0; i < 2205; ++i)
            step.setSample (0, i, 0.5f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (step, 0, step.getNumSamples()));
    }
    {
        tarq::library::SQLLiteConnection connection;
        ASSERT_TRUE (connection.open (database, tarq::library::SQLLiteConnection::OpenMode::existingFile, 2000).wasOk());
        EXPECT_EQ (connection.run ("UPDATE data SET path=? WHERE id=100000", { sample.getFullPathName() }), SQLITE_DONE);
        connection.close();
    }

    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (program, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;

    // The result rows, in the lower half of the browser column, are painted first.
    const auto rows = juce::Rectangle<int> (24, x.sizeOf (window).y / 2 + 120, 240, 120);
    auto picture = pictureOnceBright (x, window, rows);
    ASSERT_GE (brightFraction (picture, rows), 0.01) << "no result rows";
    picture = settledPictureOf (x, window);

    // The first pad is the topmost, leftmost light box right of the browser column.
    juce::Point<int> padCorner;

    for (int y = 100; y < picture.getHeight() / 2 && padCorner.isOrigin(); ++y)
        for (int px = 345; px < 700; ++px)
            if (picture.getPixelAt (px, y).getBrightness() > 0.5f)
            {
                padCorner = { px, y };
                break;
            }

    ASSERT_FALSE (padCorner.isOrigin()) << "no pad found";
    const auto rowPoint = juce::Point<int> (rows.getX() + 60, rows.getY() + 30);

    if (! x.drag (window, rowPoint, padCorner + juce::Point<int> (86, 63)))
    {
        closeAndReadOutput (x, child, window);
        GTEST_SKIP() << "the test display has no test extension";
    }

    // Without a layer template the drop asks for one; a click away from the menu dismisses it,
    // and the new layer keeps the defaults.
    settledPictureOf (x, window);
    x.click (window, { picture.getWidth() - 200, picture.getHeight() - 20 });
    const auto dropped = settledPictureOf (x, window);
    savePicture (dropped, "standalone-pad-drop");

    closeAndReadOutput (x, child, window);
    const auto kept = keptState();
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (kept->toString().contains (sample.getFullPathName())) << "the pad's new sample is not kept";
    tarq::test::getTestUserFolder().getChildFile ("Tagomat").deleteRecursively();
    sample.deleteFile();
}

TEST_F (StandaloneProgram, AClickOnAPadAndThenOnItsLayerShowsTheSoundsEditorWithItsWave)
{
    // The last state, where the program reads it at start: a few pads loaded.
    const juce::Point<int> size (1000, 620);
    auto stored = tarq::test::stateWithLoadedPads (size);
    ASSERT_NE (stored, nullptr);
    const auto clicks = tarq::test::findSoundEditorClicks (*stored, "standalone-sound-editor");
    ASSERT_TRUE (clicks.problem.isEmpty()) << clicks.problem;
    ASSERT_TRUE (keepAsLastState (*stored));

    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (program, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;
    const auto before = settledPictureOf (x, window);

    const auto editorOrigin = editorOriginIn (before.getBounds().getBottomRight(), size);
    EXPECT_GE (editorOrigin.x, 0);

    if (! x.click (window, editorOrigin + clicks.pad))
    {
        closeAndReadOutput (x, child, window);
        GTEST_SKIP() << "the test display has no test extension";
    }

    settledPictureOf (x, window);
    ASSERT_TRUE (x.click (window, editorOrigin + clicks.layer));

    // The wave shows where the dump of the same state has it, as it shows there.
    juce::Image picture;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (100);
        picture = x.capture (window);

        if (tarq::test::alikeFraction (clicks.picture, clicks.wave, picture, editorOrigin) > 0.9)
            break;
    }

    picture = settledPictureOf (x, window);
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (tarq::test::alikeFraction (clicks.picture, clicks.wave, picture, editorOrigin), 0.9)
        << "the wave's area does not show the sound editor's wave";
    EXPECT_LT (tarq::test::alikeFraction (clicks.picture, clicks.wave, before, editorOrigin), 0.9)
        << "the wave's area showed the same before the clicks";

    savePicture (picture, "standalone-sound-editor");

    closeAndReadOutput (x, child, window);
}

namespace
{
    /** The program started on a state with its editor at 900 x 556, its window moved to the top
        left of the display, beside a twin of its editor. */
    struct ProgramBesideTwin
    {
        ProgramBesideTwin (DisplayConnection& display, const juce::XmlElement& state, const juce::File& homeFolder,
                           juce::Point<int> startSize = editorSize)
            : currentEditorSize (startSize), x (display), home (homeFolder)
        {
            juce::XmlElement sized (state);
            sized.setAttribute ("guiw", currentEditorSize.x);
            sized.setAttribute ("guih", currentEditorSize.y);
            keepAsLastState (sized);

            window = startProgram (juce::File (TARQ_STANDALONE_PROGRAM), child, x, output);

            if (window == 0)
                return;

            XMoveWindow (x.display, window, 0, 0);
            XFlush (x.display);

            // The window shows before the editor inside has its size, and the program centres it
            // when it takes that size: once it holds the whole editor it is moved to the top left
            // again, and the twin goes beside it.
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while ((windowSize().x < currentEditorSize.x || windowSize().y < currentEditorSize.y)
                   && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (100);

            programId = x.processOf (window);
            letTheProgramSettle();

            while (x.screenPositionOf (window) != juce::Point<int>() && juce::Time::getMillisecondCounter() < deadline)
            {
                XMoveWindow (x.display, window, 0, 0);
                XFlush (x.display);
                juce::Thread::sleep (200);
            }

            letTheProgramSettle();

            twin = std::make_unique<tarq::test::EditorTwin> (sized, juce::Point<int> (windowSize().x + 20, 0), currentEditorSize);
            driver = std::make_unique<tarq::test::TwinDriver> (*twin, [this] { return editorOrigin(); },
                                                               [this] { letTheProgramSettle(); });
        }

        /** Waits until the program has taken in and shown what the server sent it (see
            waitUntilQuiet), looking at its editor. After a generous bound the run goes on, and
            the comparisons with the twin tell what was missed. */
        void letTheProgramSettle()
        {
            const auto area = juce::Rectangle<int> (currentEditorSize.x, currentEditorSize.y) + editorOrigin();
            waitUntilQuiet (programId, [this, area] { return x.pixelsOf (area); }, [] { tarq::test::pumpMessages (60); }, 30000);
        }

        ~ProgramBesideTwin()
        {
            if (child.isRunning())
                child.kill();
        }

        juce::Point<int> windowSize() const     { return x.sizeOf (window); }

        /** Where the editor lies on the screen. */
        juce::Point<int> editorOrigin() const
        {
            return x.screenPositionOf (window) + editorOriginIn (windowSize(), currentEditorSize);
        }

        /** The window resized so that its editor gets the size, the twin with it. */
        void resizeEditor (juce::Point<int> size)
        {
            const auto window0 = windowSize();
            const auto wanted = window0 + size - currentEditorSize;
            XResizeWindow (x.display, window, (unsigned int) wanted.x, (unsigned int) wanted.y);
            XFlush (x.display);
            currentEditorSize = size;
            twin->getEditor().setSize (size.x, size.y);
            waitForSize (x, window, wanted);
            letTheProgramSettle();
            tarq::test::pumpMessages (100);
        }

        /** Closes the program as a window manager would, checks that it ended cleanly, and
            answers its output. */
        juce::String close()
        {
            driver.reset();
            output += closeAndReadOutput (x, child, window);
            return output;
        }

        /** The state the program kept on closing. */
        std::unique_ptr<juce::XmlElement> keptState() const     { return ::keptState(); }

        tarq::test::DeliverableRun run()
        {
            return { *twin, *driver, "standalone", {} };
        }

        static constexpr juce::Point<int> editorSize { 900, 556 };

        /** Tall enough for the EQ's graph and rows above a pad grid at its minimum height. */
        static constexpr juce::Point<int> eqEditorSize { 900, 760 };
        juce::Point<int> currentEditorSize;
        DisplayConnection& x;
        juce::File home;
        juce::ChildProcess child;
        juce::String output;
        Window window = 0;
        int programId = 0;
        std::unique_ptr<tarq::test::EditorTwin> twin;
        std::unique_ptr<tarq::test::TwinDriver> driver;
    };

    juce::String busesOfTheTwin (tarq::test::EditorTwin& twin)
    {
        juce::MemoryBlock block;
        twin.getFrame().getStateInformation (block);
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return state != nullptr ? tarq::test::busesOf (*state) : juce::String();
    }
}

TEST_F (StandaloneProgram, ThreeBusesThroughRealEventsAndTheEyesChoiceAcrossARestart)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithThreeBuses ({}, false);
    ASSERT_NE (stored, nullptr);
    juce::Image eyeClosed;

    {
        ProgramBesideTwin program (x, *stored, home.getFile());
        ASSERT_NE (program.window, 0u) << program.output;
        auto run = program.run();

        auto* busEditor = tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::everyEffectBus, true);
        ASSERT_NE (busEditor, nullptr);
        EXPECT_LE (tarq::test::settledDifference (run), run.tolerance);
        tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-bus-editor");

        // The eye hides the sends arriving at the bus.
        auto* receives = busEditor->getReceives();
        ASSERT_NE (receives, nullptr);
        EXPECT_TRUE (receives->isVisible());
        program.driver->click (program.twin->pointOf (busEditor->getEyeButton()));
        EXPECT_FALSE (receives->isVisible());
        const auto busArea = program.twin->boundsOf (*busEditor);
        EXPECT_LE (tarq::test::settledDifference (run, busArea), run.tolerance);
        eyeClosed = program.driver->captureDeliverable (busArea);
        tarq::test::savePicture (eyeClosed, "standalone-eye-closed");

        // At 1200 x 700 the twin does not fit beside it: the picture is only kept.
        program.resizeEditor ({ 1200, 700 });
        tarq::test::savePicture (program.driver->captureDeliverable (juce::Rectangle<int> (0, 0, 1200, 700)), "standalone-1200x700");
        program.resizeEditor (ProgramBesideTwin::editorSize);
        EXPECT_LE (tarq::test::settledDifference (run), run.tolerance);

        program.close();
    }

    // The next start shows the bus editor as it was left: without the sends.
    auto kept = keptState();
    ASSERT_NE (kept, nullptr);

    ProgramBesideTwin again (x, *kept, home.getFile());
    ASSERT_NE (again.window, 0u) << again.output;
    auto run = again.run();
    auto* busEditor = again.twin->findFirst<tarq::editors::BusEditor>();

    if (busEditor == nullptr || busEditor->getBus() != again.twin->getProduct().getBusList().getTypedItem (0))
        busEditor = tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::everyEffectBus, false);

    ASSERT_NE (busEditor, nullptr);
    ASSERT_NE (busEditor->getReceives(), nullptr);
    EXPECT_FALSE (busEditor->getReceives()->isVisible());
    const auto reopened = again.driver->captureDeliverable (again.twin->boundsOf (*busEditor));
    EXPECT_LE (tarq::test::differingFraction (reopened, eyeClosed), run.tolerance);
    tarq::test::savePicture (reopened, "standalone-eye-after-restart");
    again.close();
}

TEST_F (StandaloneProgram, NestedRowsTakeDragsAndAConnectionsMapIsDrawnAndUndoneThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithThreeBuses ({}, false);
    ASSERT_NE (stored, nullptr);

    ProgramBesideTwin program (x, *stored, home.getFile());
    ASSERT_NE (program.window, 0u) << program.output;
    auto run = program.run();

    ASSERT_NE (tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::nestedBus, true), nullptr);
    tarq::test::dragIntoTheSubChainAndRefuseItself (run);
    const auto beforeDrawing = tarq::test::openTheMapAndDraw (run);
    tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-map-drawn");

    // Ctrl+Z with the keyboard where the drawing left it (the drawing surface) undoes the
    // drawing, in the program as in its twin.
    program.driver->typeKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (tarq::test::drawnValuesOfTheTwin (run), beforeDrawing) << "Ctrl+Z did not undo the drawing";
    EXPECT_TRUE (program.twin->getHistory().canRedo());
    EXPECT_LE (tarq::test::settledDifference (run), run.tolerance);
    tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-map-undone");

    const auto twinBuses = busesOfTheTwin (*program.twin);
    program.close();

    // What the program kept is what the twin holds: the effect moved, the map drawn.
    auto kept = program.keptState();
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (tarq::test::busesOf (*kept), twinBuses);
}

TEST_F (StandaloneProgram, TheLFOAndTheEnvelopeOfABusChainAreEditedInTheirEditorsThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithModulatedCompressor();
    ASSERT_NE (stored, nullptr);

    ProgramBesideTwin program (x, *stored, home.getFile());
    ASSERT_NE (program.window, 0u) << program.output;
    auto run = program.run();

    ASSERT_NE (tarq::test::showMixerAndSelectBus (run, tarq::test::ModulatedCompressorLayout::compressedBus, false), nullptr);
    tarq::test::editTheSourcesInTheirEditors (run);
    tarq::test::openTheCompressorsCurveWindows (run);
    tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-source-editors");

    const auto twinCurves = tarq::test::curvesOfTheTwin (*program.twin);
    program.close();

    // What the program kept holds the edits, as the twin does.
    auto kept = program.keptState();
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (tarq::test::curvesOf (*kept), twinCurves);
    EXPECT_NE (tarq::test::curvesOf (*kept), tarq::test::curvesOf (*stored));
}

TEST_F (StandaloneProgram, TheEQEditorTakesRealClicksDragsAndMenusAndShowsItsRowsAgainAfterARestart)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithTwoEQs();
    ASSERT_NE (stored, nullptr);
    std::unique_ptr<juce::XmlElement> twinState;
    juce::Rectangle<int> bandListArea;

    {
        ProgramBesideTwin program (x, *stored, home.getFile(), ProgramBesideTwin::eqEditorSize);
        ASSERT_NE (program.window, 0u) << program.output;
        auto run = program.run();
        tarq::test::EQEditorRun eqRun { run,
                                        { [&program] { return program.editorOrigin(); },
                                          [&program] { program.letTheProgramSettle(); } },
                                        tarq::test::sideOfTheTwin (*program.twin) };

        // The first EQ's row shows its editor; a band is added and moved, undone, and again.
        auto* shell = tarq::test::addAndMoveABandAndUndo (eqRun);
        ASSERT_NE (shell, nullptr);
        auto* eqInTwin = tarq::test::firstEQOfTheTwin (*program.twin);
        ASSERT_NE (eqInTwin, nullptr);
        auto* masterStrip = shell->getMasterStrip();
        ASSERT_NE (masterStrip, nullptr);
        const auto stripArea = program.twin->boundsOf (*masterStrip);
        auto* undo = program.twin->findFirst<juce::Component> ([] (juce::Component& c) { return c.getComponentID() == "UndoButton"; });
        ASSERT_NE (undo, nullptr);

        // The master strip's bypass control turns the scene off, the history panel's undo on.
        auto* bypass = tarq::test::findShowing (*masterStrip, tarq::test::componentWithID ("Bypass"));
        ASSERT_NE (bypass, nullptr);
        const bool powered = eqInTwin->getScene().isPowered();
        program.driver->click (program.twin->pointOf (*bypass));
        EXPECT_NE (eqInTwin->getScene().isPowered(), powered);
        EXPECT_LE (tarq::test::settledDifference (run, stripArea), run.tolerance);
        program.driver->click (program.twin->pointOf (*undo));
        EXPECT_EQ (eqInTwin->getScene().isPowered(), powered);
        EXPECT_LE (tarq::test::settledDifference (run, stripArea), run.tolerance);

        // The curve button's menu: its "left" switch turns the scene's left view off.
        const auto away = tarq::test::freePointOfTheShell (*program.twin, *shell);
        ASSERT_TRUE (away.has_value());
        auto* curveButton = tarq::test::findShowing (*masterStrip, tarq::test::componentWithID ("EQCurveSettins"));
        ASSERT_NE (curveButton, nullptr);
        ASSERT_EQ (eqInTwin->getScene().getViewSwitches().getLeftSwitch().getValue(), 1.0);
        ASSERT_TRUE (tarq::test::chooseFromMenuOnBoth (eqRun, program.twin->pointOf (*curveButton), 3,
                                                       tarq::test::componentWithID ("left"), "standalone-eq-curve-menu", *away))
            << "the curve menu shows no switcher";
        EXPECT_EQ (eqInTwin->getScene().getViewSwitches().getLeftSwitch().getValue(), 0.0);
        EXPECT_LE (tarq::test::settledDifference (run, stripArea), run.tolerance);

        // The shell's own menu: "show band list" shows the band list's row.
        ASSERT_TRUE (tarq::test::chooseFromMenuOnBoth (eqRun, *away, 3, tarq::test::menuItemNamed ("show band list"),
                                                       "standalone-eq-shell-menu", *away))
            << "the shell's menu has no \"show band list\"";
        auto* bandList = shell->getBandListHolder();
        ASSERT_NE (bandList, nullptr);
        ASSERT_TRUE (bandList->isShowing());
        bandListArea = program.twin->boundsOf (*bandList);
        EXPECT_LE (tarq::test::settledDifference (run, bandListArea), run.tolerance);
        tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-eq-band-list");

        twinState = tarq::test::stateOfTheTwin (*program.twin);
        ASSERT_NE (twinState, nullptr);
        program.close();
    }

    // What the program kept on closing from its window is what its twin holds.
    auto kept = keptState();
    ASSERT_NE (kept, nullptr);
    const auto keptBands = tarq::test::bandValuesOf (*kept, "first eq", "freq");
    const auto twinBands = tarq::test::bandValuesOf (*twinState, "first eq", "freq");
    ASSERT_EQ (keptBands.size(), 2u);
    ASSERT_EQ (keptBands.size(), twinBands.size());

    // The band the user did not touch is as it was; the added one was moved up by the drag, as
    // in the twin (a program of its own may take the drag's first step as its start).
    EXPECT_EQ (keptBands[0], twinBands[0]);
    EXPECT_GT (keptBands[1], twinBands[1] * 0.85);
    EXPECT_LT (keptBands[1], twinBands[1] * 1.15);

    EXPECT_EQ (tarq::test::eqValueOf (*kept, "first eq", "viewleft"), 0.0);
    EXPECT_EQ (tarq::test::eqValueOf (*kept, "first eq", "bypass"), tarq::test::eqValueOf (*twinState, "first eq", "bypass"));

    // A second start shows the same rows: the EQ editor with its band list.
    ProgramBesideTwin again (x, *kept, home.getFile(), ProgramBesideTwin::eqEditorSize);
    ASSERT_NE (again.window, 0u) << again.output;
    auto run = again.run();
    auto* shell = again.twin->findFirst<tarq::eqgui::EQScenesGUI>();

    if (shell == nullptr)
        shell = tarq::test::showTheFirstEQ (run);

    ASSERT_NE (shell, nullptr);
    ASSERT_NE (shell->getBandListHolder(), nullptr);
    EXPECT_TRUE (shell->getBandListHolder()->isShowing()) << "the band list's row is not shown after a restart";
    EXPECT_EQ (again.twin->boundsOf (*shell->getBandListHolder()), bandListArea);
    EXPECT_LE (tarq::test::settledDifference (run, bandListArea), run.tolerance);
    tarq::test::savePicture (again.driver->captureDeliverable(), "standalone-eq-after-restart");
    again.close();
}

TEST_F (StandaloneProgram, EveryEffectOfTheFirstBusShowsItsEditorThroughRealEvents)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    auto stored = tarq::test::stateWithThreeBuses ({}, false);
    ASSERT_NE (stored, nullptr);

    ProgramBesideTwin program (x, *stored, home.getFile());
    ASSERT_NE (program.window, 0u) << program.output;
    auto run = program.run();

    // The rows brought into sight by the wheel and the scroll bar, each effect's editor opened
    // in the context area and compared with the twin's.
    auto* busEditor = tarq::test::showMixerAndSelectBus (run, tarq::test::ThreeBusLayout::everyEffectBus, true);
    ASSERT_NE (busEditor, nullptr);
    tarq::test::openEveryEffectEditor (run, *busEditor);
    tarq::test::savePicture (program.driver->captureDeliverable(), "standalone-last-effect-editor");
    program.close();
}

namespace
{
    /** Starts the program with no settings kept, as on its first start; answers its window or 0. */
    Window startAfresh (const juce::File& program, juce::ChildProcess& child, DisplayConnection& x, juce::String& output)
    {
        juce::PropertiesFile (programSettings()).getFile().deleteFile();
        return startProgram (program, child, x, output);
    }

    /** Expects the state that the program kept to hold the kit, its kick read from the folder. */
    void expectTheKitKept (const juce::File& kitFolder)
    {
        const auto kept = keptState();
        ASSERT_NE (kept, nullptr) << "no state kept";
        const auto state = kept->toString();
        EXPECT_TRUE (state.contains (kitFolder.getChildFile ("36 Kick.wav").getFullPathName())) << "no kit in the kept state";
        EXPECT_TRUE (state.contains ("key=\"36\"")) << "no pad on note 36";
        EXPECT_TRUE (state.contains ("name=\"Kick\"")) << "the kick's pad has no name";
    }

    /** Expects that the program ended by itself (within the bound), cleanly, keeping the kit of
        the folder in its state. */
    void expectAnEndKeepingTheKit (const juce::File& program, juce::ChildProcess& child, juce::String& output,
                                   const juce::File& kitFolder, int timeoutMs = 90000)
    {
        ASSERT_TRUE (waitForProgramToEnd (program, child, output, timeoutMs)) << output;
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        expectACleanEnd (output);
        expectTheKitKept (kitFolder);
    }
}

TEST_F (StandaloneProgram, SigtermAndSigintQuitAsTheQuitCommandDoesAndKeepTheState)
{
    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    for (const auto signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        juce::ChildProcess child;
        juce::String output;
        const auto window = startAfresh (program, child, x, output);
        ASSERT_NE (window, 0u) << "no window; output:\n" << output;
        settledPictureOf (x, window);

        const auto pid = findChildProcess (program);
        ASSERT_NE (pid, 0);
        ASSERT_EQ (kill (pid, signal), 0);
        expectAnEndKeepingTheKit (program, child, output, factoryKit.folder.getChildFile ("kit"));
    }
}

TEST_F (StandaloneProgram, CtrlQQuitsAndKeepsTheStateRightAfterTheSaveDialogAndTheNewDialog)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);

    struct Dialog { const char* key; const char* title; };

    for (const auto& dialog : { Dialog { nullptr, "none" }, Dialog { "s", "save" }, Dialog { "n", "new" } })
    {
        SCOPED_TRACE (dialog.title);
        juce::ChildProcess child;
        juce::String output;
        const auto window = startAfresh (program, child, x, output);
        ASSERT_NE (window, 0u) << "no window; output:\n" << output;
        settledPictureOf (x, window);

        // A click on the help bar at the bottom gives the window the keyboard.
        const auto size = x.sizeOf (window);
        ASSERT_TRUE (x.click (window, { size.x / 2, size.y - 10 }));
        settledPictureOf (x, window);

        // The dialog opens with the key and closes with Escape, once it has the keyboard.
        const auto opened = dialog.key == nullptr || (x.press (dialog.key, true) && waitForWindowTitled (x, dialog.title, true));

        if (opened && dialog.key != nullptr)
        {
            settledPictureOf (x, x.findWindowTitled (dialog.title));
            ASSERT_TRUE (x.press ("Escape"));
            EXPECT_TRUE (waitForWindowTitled (x, dialog.title, false));
        }

        // The window takes the keyboard back by itself (no window manager hands it back here),
        // and Ctrl+Q then quits at once (and keeps the state).
        const auto focusDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) tarq::test::mustHappenWithinMs;

        while (! x.hasFocusWithin (window) && juce::Time::getMillisecondCounter() < focusDeadline)
            juce::Thread::sleep (20);

        EXPECT_TRUE (x.hasFocusWithin (window)) << "the window never took the keyboard back";
        ASSERT_TRUE (x.press ("q", true));
        EXPECT_TRUE (opened) << "no dialog titled \"" << dialog.title << "\" opened";
        expectAnEndKeepingTheKit (program, child, output, factoryKit.folder.getChildFile ("kit"));
    }
}

TEST_F (StandaloneProgram, AnInstallationToAFreshPrefixPlaysAndShowsTheKitForAUserWhoNeverRanIt)
{
    // An empty home and no factory data anywhere the system looks: the installation's own is used.
    const tarq::test::FreshInstallation fresh;
    ASSERT_TRUE (fresh.made);
    const auto prefix = fresh.folder.getChildFile ("prefix");

    {
        const tarq::test::EnvironmentChange noVst3Dir ("TARQ_VST3_DIR", std::nullopt);
        juce::ChildProcess install;
        ASSERT_TRUE (install.start (juce::StringArray { "bash", juce::String (TARQ_SOURCE_DIR) + "/scripts/install.sh",
                                                        "--from", TARQ_BUILD_DIR, prefix.getFullPathName() }));
        const auto said = install.readAllProcessOutput();
        ASSERT_TRUE (install.waitForProcessToFinish (120000)) << said;
        ASSERT_EQ (install.getExitCode(), 0u) << said;
    }

    const auto installed = prefix.getChildFile ("bin/Vrom");
    const auto bundle = prefix.getChildFile ("lib/vst3/Vrom.vst3");
    ASSERT_TRUE (installed.existsAsFile());
    ASSERT_TRUE (bundle.isDirectory());

    // The program shows the kit: its window paints, and the state it keeps on closing has the
    // pads with the installed samples.
    juce::ChildProcess child;
    juce::String output;
    const auto window = startProgram (installed, child, x, output);
    ASSERT_NE (window, 0u) << "no window; output:\n" << output;
    const auto picture = settledPictureOf (x, window);
    savePicture (picture, "installed-standalone");
    EXPECT_TRUE (showsSomething (picture));
    x.requestClose (window);
    expectAnEndKeepingTheKit (installed, child, output, prefix.getChildFile ("share/vrom/Tarq/Vrom/kit"));

    // The installed bundle plays the kick on note 36.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;

    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);

        buffer.clear();
        instance->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }

    EXPECT_GT (peak, 0.05f);
    instance->releaseResources();
    instance.reset();
}

TEST_F (StandaloneProgram, TheGridSettingsMakeTheKitEightByTwoThroughRealClicksAndItsSavedDefaultIsWhatANewStartGets)
{
    if (! tarq::test::RealInput::isAvailable())
        GTEST_SKIP() << "the test display has no test extension";

    const tarq::test::InstalledFactoryKit factoryKit;
    ASSERT_TRUE (factoryKit.installed);
    tarq::test::userDefaultPadMap().deleteFile();
    const auto kit = tarq::test::newInstanceState();
    ASSERT_NE (kit, nullptr);
    const auto kitGrid = tarq::test::keptGridOf (*kit);
    ASSERT_EQ (kitGrid.columns, 4);
    ASSERT_EQ (kitGrid.rows, 4);
    ASSERT_EQ (kitGrid.pads.size(), 16);

    {
        ProgramBesideTwin program (x, *kit, home.getFile());
        ASSERT_NE (program.window, 0u) << program.output;
        auto run = program.run();
        tarq::test::EQEditorRun r { run,
                                    { [&program] { return program.editorOrigin(); },
                                      [&program] { program.letTheProgramSettle(); } },
                                    tarq::test::sideOfTheTwin (*program.twin) };
        tarq::test::makeTheGridEightByTwoAndSaveItAsDefault (r);
        program.close();
    }

    // The program kept the grid at 8 x 2, its first pads with their keys, names and sounds.
    auto kept = keptState();
    ASSERT_NE (kept, nullptr);
    const auto keptGrid = tarq::test::keptGridOf (*kept);
    tarq::test::expectEightByTwoWithTheKitsFirstPads (keptGrid, kitGrid);

    // A new start without a state of its own: the kit, arranged as the saved default says.
    const FreshHome newHome;
    auto started = startAndCloseKeepingState (program, x);
    ASSERT_NE (started, nullptr);
    EXPECT_EQ (tarq::test::keptGridOf (*started).pads, keptGrid.pads);
    tarq::test::userDefaultPadMap().deleteFile();
}
