// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickEditorWindow.h"

#include "LayoutSlotProvider.h"

#include "Tarqlib/routing/RoutingNode.h"

namespace tarq::gui
{

namespace
{
    /** The open windows in opening order; a window leaves the list before it is deleted. The
        closed windows whose deletion waits for the message loop are kept too: at shutdown the
        loop runs no more, and the windows still open or waiting are deleted with the list. */
    struct WindowList : public juce::DeletedAtShutdown
    {
        // The pointer goes null first, so a window deleted here finds no list in its destructor
        // and skips taking itself off; deleteAll() has removed it from the array already.
        ~WindowList() override
        {
            current() = nullptr;
            deleteAll();
        }

        // Each pointer leaves its array before its window is deleted, and the array is looked at
        // afresh on each turn, since deleting an editor may change the lists. The closing windows
        // come second, so one moved there during the first loop is still deleted.
        void deleteAll()
        {
            while (! windows.isEmpty())
                delete windows.removeAndReturn (windows.size() - 1);

            while (! closing.isEmpty())
                delete closing.removeAndReturn (closing.size() - 1);
        }

        // Answers a reference to the pointer, so that windowList() can fill it and the destructor
        // can empty it. It is null before the first use and after shutdown has deleted the list.
        static WindowList*& current()
        {
            static WindowList* list = nullptr;
            return list;
        }

        juce::Array<QuickEditorWindow*> windows;
        juce::Array<QuickEditorWindow*> closing;
    };

    juce::Array<QuickEditorWindow*>& windowList()
    {
        auto*& list = WindowList::current();

        if (list == nullptr)
            list = new WindowList();

        return list->windows;
    }

    /** Deletes the windows asynchronously: a window may be told from inside one of its own
        callbacks that it has to go. */
    void deleteLater (QuickEditorWindow* window)
    {
        window->setVisible (false);
        // Called only for its side effect: it makes the list when there is none, so that current()
        // is not null on the next line.
        windowList();
        WindowList::current()->closing.addIfNotAlreadyThere (window);

        // The safe pointer turns null when the window was deleted before the message arrives, for
        // instance by closeAllWindows(); deleting null then does nothing.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuickEditorWindow> (window)]
        {
            delete safe.getComponent();
        });
    }

    // The window is off the open list at once, so lookups by object no longer find it, although it
    // lives on, hidden, until the message loop deletes it.
    void takeOffList (QuickEditorWindow* window)
    {
        windowList().removeFirstMatchingValue (window);
        deleteLater (window);
    }

    void installNodeCloser()
    {
        // A function-local static runs its initialiser once, so the closer is set on the first
        // open() and later calls cost nothing.
        static const bool installed = []
        {
            routing::RoutingNode::setEditorWindowCloser ([] (routing::RoutingNode& node)
            {
                QuickEditorWindow::closeWindowsFor (&node);
            });
            return true;
        }();

        juce::ignoreUnused (installed);
    }
}

QuickEditorWindow* QuickEditorWindow::open (core::NamableObject* object, juce::Component* editorComponent,
                                            juce::Component* nearComponent)
{
    jassert (editorComponent != nullptr);
    installNodeCloser();

    // One missing dimension replaces both: an editor of 300 x 0 becomes 100 x 100. This has to
    // come before the constructor, which takes the window's size from the editor.
    if (editorComponent->getWidth() < 1 || editorComponent->getHeight() < 1)
        editorComponent->setSize (100, 100);

    auto* window = new QuickEditorWindow (object, editorComponent);
    window->setResizable (true, false);

    if (auto* provider = LayoutSlotProvider::findFor (nearComponent))
    {
        // The owner component becomes the window's parent, so the centre is given in the owner's
        // local coordinates.
        auto& over = provider->getOwnerComponent();
        window->setVisible (true);
        over.addAndMakeVisible (window);
        window->toFront (false);
        window->setCentrePosition (over.getLocalBounds().getCentre());
    }
    else
    {
        window->addToDesktop();
        window->setVisible (true);
    }

    windowList().add (window);
    return window;
}

// The base class is told not to put the window on the desktop, because open() decides between a
// parent component and the desktop afterwards. A null object is allowed: the title is then empty
// and no change listener is added.
QuickEditorWindow::QuickEditorWindow (core::NamableObject* o, juce::Component* editorComponent)
    : juce::DocumentWindow (o != nullptr ? o->getName() : juce::String(),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      key (o), object (o), editor (editorComponent)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (24);
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
    // Not owned, because the editor may be deleted elsewhere; the destructor deletes it through
    // the safe pointer instead. The true makes the window fit itself around the editor.
    setContentNonOwned (editorComponent, true);
    editorComponent->addComponentListener (this);

    // Only buttons that are direct children of the alert window are listened to; buttonClicked()
    // checks for the same parent.
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (editorComponent))
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->addListener (this);

    if (o != nullptr)
        o->addChangeListener (this);
}

QuickEditorWindow::~QuickEditorWindow()
{
    if (auto* list = WindowList::current())
    {
        list->windows.removeFirstMatchingValue (this);
        list->closing.removeFirstMatchingValue (this);
    }

    if (auto* o = object.get())
        o->removeChangeListener (this);

    // The listener goes first, or deleting the editor would call componentBeingDeleted() on a
    // window that is itself being destroyed. The content is cleared before the delete so that the
    // window holds no dangling pointer.
    if (auto* e = editor.getComponent())
    {
        e->removeComponentListener (this);
        clearContentComponent();
        delete e;
    }
}

void QuickEditorWindow::closeWindowsFor (const core::NamableObject* o)
{
    auto& windows = windowList();

    for (int i = windows.size(); --i >= 0;)
    {
        // Hiding a window can run callbacks that close others, so the list may have shrunk by more
        // than one. If three windows drop to one after index 2, index 1 is skipped and index 0
        // still handled.
        if (i >= windows.size())
            continue;

        auto* window = windows.getUnchecked (i);

        if (window->key == o)
        {
            // Removed by index before deleteLater(), while the index is still right: hiding the
            // window may change the list.
            windows.remove (i);
            deleteLater (window);
        }
    }
}

bool QuickEditorWindow::bringToFrontFor (const core::NamableObject* o)
{
    auto& windows = windowList();

    for (int i = windows.size(); --i >= 0;)
    {
        if (auto* window = windows.getUnchecked (i); window->key == o)
        {
            window->setVisible (true);
            window->toFront (true);
            return true;
        }
    }

    return false;
}

void QuickEditorWindow::closeAllWindows()
{
    // Makes the list if there is none yet, so that current() can be dereferenced.
    windowList();
    WindowList::current()->deleteAll();
}

bool QuickEditorWindow::hasWindowFor (const core::NamableObject* o)
{
    for (auto* window : windowList())
        if (window->key == o)
            return true;

    return false;
}

void QuickEditorWindow::close()
{
    takeOffList (this);
}

void QuickEditorWindow::closeButtonPressed()
{
    close();
}

bool QuickEditorWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // The window outlives this call, as close() only hides it and queues its deletion;
        // returning true keeps the key from going further.
        close();
        return true;
    }

    return juce::DocumentWindow::keyPressed (key);
}

int QuickEditorWindow::getNumWindows()
{
    return windowList().size();
}

// An index out of range gives null, as the array's index operator answers a default value there.
QuickEditorWindow* QuickEditorWindow::getWindow (int index)
{
    return windowList()[index];
}

void QuickEditorWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* o = object.get(); o != nullptr && source == static_cast<juce::ChangeBroadcaster*> (o))
        setName (o->getName());
}

void QuickEditorWindow::componentBeingDeleted (juce::Component& component)
{
    if (&component != editor.getComponent())
        return;

    // The editor is already on its way out, so the window only lets go of it. Clearing the pointer
    // keeps the destructor from deleting it a second time.
    component.removeComponentListener (this);
    clearContentComponent();
    editor = nullptr;
    // The key is only compared as an address, never dereferenced, so this works after the object
    // is gone. This window is among those closed, and its deletion waits for the message loop.
    closeWindowsFor (static_cast<const core::NamableObject*> (key));
}

void QuickEditorWindow::buttonClicked (juce::Button* button)
{
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (editor.getComponent()))
        if (button->getParentComponent() == alert)
            result = button->getCommandID();
}

} // namespace tarq::gui
