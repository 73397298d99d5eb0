// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Mixins.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::routing
{
class AudioItem;
}

namespace tarq::modulation
{
class ModulationSource;
}

namespace tarq::gui
{

class AudioDragAndDropTarget;

/** The descriptions that the framework carries with every drag. Only the payload's is started by
    the program itself; the others are recognised when a drag carries them. */
struct DragDescriptions
{
    static constexpr const char* payload = "tarqdndsource";        // the shared payload
    static constexpr const char* object = "tarqdndobject";
    static constexpr const char* browserFiles = "browserfiles";    // the payload's file list
    static constexpr const char* chainElement = "pluginchainelement";
    static constexpr const char* treeItem = "tobbeltreeitem";

    /** The description of a drag, read as a string (empty when it is none). */
    static juce::String of (const juce::DragAndDropTarget::SourceDetails& details);
};

/** The one drag payload of the program. A view that starts a drag clears it (under its lock),
    fills it with what is dragged (model objects, library items, file paths, the undo history to
    use) and asks it to start; drop targets read what was dropped from it. It stays filled after
    a drag inside the program, so that drop handlers (also in menu callbacks) still read it; it
    holds model objects weakly, so an object that has gone since drops out of every query.

    It is never on screen: its bounds are only used for the drag image. [message thread]
*/
class GrandvoTreeItemDragAndDropComponent : public juce::Component,
                                            public juce::DeletedAtShutdown,
                                            public core::DraggedObjects
{
public:
    /** The payload, made on first use; null only when asked from inside its construction. */
    static GrandvoTreeItemDragAndDropComponent* getInstance();

    ~GrandvoTreeItemDragAndDropComponent() override;

    /** Held by drag sources while they clear and fill the payload. */
    juce::CriticalSection lock;

    /** Forgets the dragged objects and files and deletes the private copies of library items. */
    void clear();

    /** What every drag source does: under the lock, clears the payload, lets fill add what is
        dragged, records the history and the modifiers of the drag's start; then starts the drag
        from the source. */
    template <typename Fill>
    bool startDragOf (juce::Component& source, core::TarqHistory* sourceHistory, juce::ModifierKeys mods, Fill&& fill)
    {
        {
            const juce::ScopedLock sl (lock);
            clear();
            fill (*this);
            setSourceHistory (sourceHistory);
            setModifiers (mods);
        }

        return startDraggingFrom (&source);
    }

    void addAudioItem (routing::AudioItem& item);
    void addItem (core::DraggableObject& object);

    /** Adds a private copy of a library item (loaded), and its file when the item names an
        existing file. */
    void addLibraryItem (const routing::TaggedItemBase& item);

    /** Adds a file path. */
    void addFile (const juce::String& path)                     { files.add (path); }

    void setSourceHistory (core::TarqHistory* newHistory)        { history = newHistory; }
    core::TarqHistory* getHistory() const                       { return history.get(); }
    juce::Component* getSourceComponent() const                 { return sourceComponent.getComponent(); }
    juce::Component* getDropTargetComponent() const             { return dropTargetComponent.getComponent(); }
    void setDropTargetComponent (juce::Component* c)            { dropTargetComponent = c; }

    /** The modifier and button flags of the event that started the drag. */
    void setModifiers (juce::ModifierKeys mods)                 { modifiers = mods.getRawFlags(); }
    juce::ModifierKeys getModifiers() const                     { return juce::ModifierKeys (modifiers); }

    juce::StringArray getDraggedFiles() const                   { return files; }

    /** The dragged objects that still exist and are a T, the newest first. */
    template <class T>
    juce::Array<T*> getDraggedObjects() const                   { return getDraggedObjectsOfType<T>(); }

    /** The newest dragged T, or null. */
    template <class T>
    T* getFirstDraggedObject() const                            { return getDraggedObjects<T>().getFirst(); }

    template <class T>
    int countDraggedObjects() const                             { return getDraggedObjects<T>().size(); }

    /** Whether the handler takes at least one dragged library item. */
    bool isAcceptedBy (const routing::TaggedItemHandler& handler) const;

    /** The dragged library items that the handler takes, in the order added. */
    juce::Array<routing::TaggedItemBase*> getItemsAcceptedBy (const routing::TaggedItemHandler& handler) const;

    /** Whether a dragged library item has the type name (ignoring case). */
    bool containsItem (const juce::String& typeName) const;

    /** The path of the earliest-added library item of the type; empty when there is none. */
    juce::String getPathOfItemOfType (const juce::String& typeName) const;

    /** The document element of that item's file, or null when there is none or it does not read
        (core::readXmlFile refuses it). */
    std::unique_ptr<juce::XmlElement> loadXmlOfItemOfType (const juce::String& typeName) const;

    /** Ends the audition of the earliest-added library item. */
    void stopLibraryPreview();

    /** The files, then the paths of the library copies (newest first), each path once. */
    juce::StringArray getFilesForExternalDrop() const;

    /** The dragged modulation sources, the newest first. */
    juce::Array<modulation::ModulationSource*> getModulationSources() const;
    int countModulationSources() const;

    /** Starts the drag from the view through the container above it; false when there is no
        container or a drag is already running (the payload keeps what was added). */
    bool startDraggingFrom (juce::Component* sourceView);

    /** The drag image: one icon of rowHeight per dragged object from the left, room for the files. */
    juce::Image createDragImage();

    void paint (juce::Graphics& g) override;

    juce::Array<core::DraggableObject*> getDraggedObjects() const override;
    core::TarqHistory* getDragHistory() const override          { return getHistory(); }
    juce::ModifierKeys getDragStartModifiers() const override   { return getModifiers(); }

private:
    GrandvoTreeItemDragAndDropComponent();

    juce::Array<routing::TaggedItemBase*> getLibraryItems() const;

    int modifiers = 0;
    juce::Array<juce::WeakReference<core::DraggableObject>> draggedObjects;
    juce::StringArray files;
    juce::OwnedArray<routing::TaggedItemBase> ownedItems;
    juce::Component::SafePointer<juce::Component> sourceComponent, dropTargetComponent;
    juce::WeakReference<core::TarqHistory> history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrandvoTreeItemDragAndDropComponent)
};

/** The framework's drag container with the payload's protocol: it starts payload drags with
    the description "tarqdndsource", tells the drop targets registered with it when a drag starts
    and ends, and hands the payload's files to the operating system when a drag leaves the
    program's windows. The editor window is the container. [message thread]
*/
class AudioDragAndDropContainer : public juce::DragAndDropContainer,
                                  private juce::Timer,
                                  public juce::FileDragAndDropTarget
{
public:
    AudioDragAndDropContainer() = default;
    ~AudioDragAndDropContainer() override;

    /** The outermost container among the component and its parents, or null. */
    static AudioDragAndDropContainer* findContainer (juce::Component* component);

    /** Starts the framework drag of the payload with the image. */
    void startDrag (juce::Component* payload, const juce::Image& image);

    /** Targets join and leave themselves. */
    void registerTarget (AudioDragAndDropTarget* target)       { targets.addIfNotAlreadyThere (target); }
    void unregisterTarget (AudioDragAndDropTarget* target)     { targets.removeAllInstancesOf (target); }
    const juce::Array<AudioDragAndDropTarget*>& getTargets() const noexcept  { return targets; }

    const juce::String& getCurrentDescription() const noexcept  { return currentDescription; }

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;

    /** Files from the operating system reach the targets inside, never the container. */
    bool isInterestedInFileDrag (const juce::StringArray&) override   { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

private:
    void timerCallback() override {}
    juce::Component* getContainerComponent();

    juce::String currentDescription;
    juce::Component::SafePointer<juce::Component> dragSource;
    juce::Array<AudioDragAndDropTarget*> targets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDragAndDropContainer)
};

} // namespace tarq::gui
