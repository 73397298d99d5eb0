// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Mixins.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/PresetSource.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::frame
{

class PresetChange;
class UndoablePresetChange;

/** The presets of one type: the user and factory folders that hold their files, the current
    preset, the file last loaded or saved, the snapshots of the owner's state and the listeners
    that apply chosen presets.

    An owner builds its list with its type name and folders, then registers itself:
    @code
        presets.addListener (this);         // applies chosen presets (presetChanged)
        presets.setPresetSource (this);     // makes presets of its state (createPreset)
    @endcode
    The list's element ("presetlistbase") carries the owner's live state and the snapshots, so the
    processor state restores both.

    Folders: the user folder is the user data folder, then the sub-folder, then the folder; the
    factory folder the same below the factory data folder. A "/" in a name adds a level; every
    level is made a legal file name and "." or ".." levels are dropped, so names that a user or a
    file controls (an effect's name) never lead outside the data folders.

    Files are read again each time the menu, navigation or the match test run; a file that does not
    read or is not of the list's type is left out of the menu and refused when chosen, with a
    message to the user and nothing changed.

    A list can be dragged (the preset bar drags its list on the editor's payload).

    Threading: [message thread] only. Listeners change model objects that the audio thread reads:
    callers hold the shown object's lock around setCurrentPreset() (the preset menu does). Change
    messages are asynchronous.
*/
class PresetListBase : public core::XmlAble,
                       public juce::ChangeListener,
                       public virtual core::IconSource,
                       public core::DraggableObject,
                       public routing::TaggedItemSource
{
    TARQ_XMLABLE (PresetListBase)

public:
    /** The undoable loading of a file (the preset bar's load button). */
    using UndoablePresetChange = frame::UndoablePresetChange;

    /** Builds an icon of the icon sheet by name for the preset menu; null when there is none. */
    using MenuIconProvider = std::function<std::unique_ptr<juce::Drawable> (const juce::String& iconName)>;

    /** Called with a preset chosen in the menu that was not applied; the callee owns it. */
    using UnappliedPresetCallback = std::function<void (std::unique_ptr<Preset> preset)>;

    /** The type names the presets ("Vrom", "VromPad"); the folder lies below the sub-folder,
        which lies below the data folders (either may be empty). */
    PresetListBase (const juce::String& typeName, const juce::String& folder, const juce::String& subFolder = {});

    /** Deletes the current preset and the snapshots; listeners are not told. */
    ~PresetListBase() override;

    //==============================================================================
    /** A new preset read from a file (an empty "tmp" preset when it does not read). */
    virtual std::unique_ptr<Preset> createPresetFromFile (const juce::String& path) = 0;

    /** A new preset copying the element. */
    virtual std::unique_ptr<Preset> createPresetFromXml (const juce::XmlElement& element) = 0;

    //==============================================================================
    /** The preset type ("Vrom", "VromPad"). */
    const juce::String& getListTypeName() const             { return typeName; }

    /** The current preset (owned by the list), or null while none was chosen. */
    Preset* getCurrentPreset() const                        { return currentPreset.get(); }

    /** Appends a listener; listeners are told from the last added to the first. */
    void addListener (PresetListListener* listener)         { listeners.add (listener); }
    void removeListener (PresetListListener* listener)      { listeners.removeFirstMatchingValue (listener); }

    /** The object that makes presets of the owner's state (not owned; null to unset). */
    void setPresetSource (PresetSource* source)             { presetSource = source; }

    /** The source that was set, else the first listener when it is a preset source. Saving and
        the match test use this one. */
    PresetSource* getPresetSource() const;

    /** The source that was set, or null. Snapshots and the list's element use only this one. */
    PresetSource* getOwnPresetSource() const                { return presetSource; }

    /** Makes the preset current and hands its element to every listener that accepts presets,
        from the last added to the first. With a history the change of the current preset is an
        undoable step of the transaction that the caller began ("change preset"); the listeners
        record their own changes in it. The last file becomes the preset's file. Answers the
        current preset's element, or null when the change failed. */
    const juce::XmlElement* setCurrentPreset (std::unique_ptr<Preset> preset, core::TarqHistory* history,
                                              int restoreMode);

    /** Makes what the owner needs ready for a document before it is applied (see
        PresetPreparation); the preparer runs for every file read for loading (readPresetFile)
        and for every state the frame restores. Without a preparer nothing is made.
        [message thread, with no lock held that the audio thread takes: it may read files] */
    using Preparer = std::function<std::unique_ptr<PresetPreparation> (const juce::XmlElement& document)>;
    void setPreparer (Preparer newPreparer)                 { preparer = std::move (newPreparer); }
    std::unique_ptr<PresetPreparation> prepare (const juce::XmlElement& document) const;

    /** prepare() for the state that restoreFromXml (parent) would make current. */
    std::unique_ptr<PresetPreparation> prepareStoredState (const juce::XmlElement& parent);

    /** The current preset's name, or "(select <type> preset)" when there is none or it has no name. */
    juce::String getCurrentPresetLabel() const;

    //==============================================================================
    /** Appends a preset of the set source's state with its "time" (3:04:05pm); without a set
        source nothing happens. */
    void takeSnapshot();

    /** Hands snapshot i to the listeners (last added first) with restore mode 1; an index out of
        range does nothing. Neither the current preset nor the last file change. */
    void recallSnapshot (int index, core::TarqHistory* history);

    /** The snapshots in the order taken; getSnapshot() answers null out of range. */
    int getNumSnapshots() const                             { return snapshots.size(); }
    Preset* getSnapshot (int index) const                   { return snapshots[index]; }

    /** Removing snapshots sends no change message: the preset bar sends it when it is done. */
    void removeSnapshot (int index)                         { snapshots.remove (index); }
    void clearSnapshots()                                   { snapshots.clear(); }

    /** The snapshot time text: hour on the 12-hour clock, minutes, seconds, am or pm. */
    static juce::String formatSnapshotTime (juce::Time time);

    /** Whether the preset bar loads files as an undoable step. */
    bool isUndoable() const                                 { return undoable; }
    void setNotUndoable()                                   { undoable = false; }

    //==============================================================================
    // Files, menu and navigation.

    /** The list's folders below the user and the factory data folders (see the class comment);
        neither call creates a folder. */
    juce::File getUserFolder() const;
    juce::File getFactoryFolder() const;

    /** "default.xml" in the user or in the factory folder. */
    juce::File getUserDefaultFile() const                   { return getUserFolder().getChildFile ("default.xml"); }
    juce::File getFactoryDefaultFile() const                { return getFactoryFolder().getChildFile ("default.xml"); }

    /** "init.xml" in the factory folder (there is no user init file). */
    juce::File getInitFile() const                          { return getFactoryFolder().getChildFile ("init.xml"); }

    /** The file last loaded or saved. While there is none and the init file exists, the init
        file (kept from then on). */
    juce::String getLastFile();

    /** Whether the root of a file names this list's type in "type", "typename" or its tag,
        ignoring case. */
    bool matchesType (const juce::XmlElement& root) const;

    /** Whether the file's root element parses and matches the type. */
    bool isPresetFileOfType (const juce::File& file) const;

    /** Reads a preset file for loading: a file that does not read or is not of the list's type is
        refused (null) and the user is told why. What the preparer makes for it goes with it. */
    std::unique_ptr<Preset> readPresetFile (const juce::File& file);

    /** The preset files in menu order: user files first, then factory files. */
    juce::StringArray getPresetFiles();

    /** Fills a menu with the "factory" and "user" sub-menus and the list of their files; an
        item's id is 1 + its file's index. The last file's item carries "checked" while the owner's
        state matches it, else "semiChecked". */
    void buildPresetMenu (juce::PopupMenu& menu, juce::StringArray& files);

    /** Shows the preset menu and reads the chosen file. With a history the preset becomes current
        as an undoable step under the lock of the object that the component shows (the caller has
        begun the transaction "change preset"); nothing happens when the component has gone by
        then. Without a history nothing is applied and onUnapplied receives the preset. */
    void showPresetMenu (core::TarqHistory* history, juce::Component* component,
                         UnappliedPresetCallback onUnapplied = {});

    /** Sets how the menu's icons are made (the icon sheet installs it; without it the menu shows
        no icons). [message thread] */
    static void setMenuIconProvider (MenuIconProvider provider);

    /** Whether the last file has a neighbour among the preset files (read again on each call). */
    bool hasPreviousPreset();
    bool hasNextPreset();

    /** The neighbours of the last file among the preset files; empty at either end. */
    juce::String getPreviousPresetFile();
    juce::String getNextPresetFile();

    /** Makes the neighbouring file current through the history; answers whether it did. */
    bool loadPreviousPreset (core::TarqHistory* history);
    bool loadNextPreset (core::TarqHistory* history);

    /** Asks for a file ("save preset", starting at the current preset's file or the user folder)
        and saves to it; onSaved (may be empty) receives the saved preset, now current. */
    void savePresetAs (std::function<void (Preset* saved)> onSaved = {});

    /** Saves the source's state as a preset file (the extension becomes ".xml", "presetName" the
        file's name) and makes it current and the last file. A failed write keeps the old file,
        tells the user "could not write: <path>" and changes nothing. Answers the saved preset
        (owned by the list) or null. */
    Preset* savePreset (const juce::File& file);

    /** The owner's default: the user "default.xml", else the factory one, else the first ".xml"
        file in the user folder tree, else in the factory folder tree; empty when there is none.
        Directory links are not followed. */
    juce::File findDefaultPresetFile() const;

    /** Whether the factory or else the user "default.xml" is a preset file of this type. */
    bool hasDefaultPresetOfType() const;

    /** Whether the owner's state equals the last file's preset (true when there is nothing to
        compare); the answer is kept until the list is told of a change or the last file changes. */
    bool matchesLastFile();

    /** The preset bar's name for matchesLastFile(). */
    bool checkInitPreset()                                  { return matchesLastFile(); }

    /** Forgets the match answer and sends the list's change message. */
    void invalidateMatch();

    //==============================================================================
    /** Writes "type" (the list's type name), "id", "lastfile", the owner's state (its "presetName"
        the label) or else the current preset, and a "snapshots" child. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Reads the list's element, or a following "presetlist" sibling of this type; an element of
        another type is applied as a preset itself. A "snapshots" child replaces the snapshots. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    juce::String getIconName() const override               { return "save"; }

    /** Any broadcaster that the list listens to invalidates the match. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override  { invalidateMatch(); }

private:
    friend class PresetChange;

    /** Swaps the current preset and the last file without telling the listeners. */
    void replaceCurrentPreset (std::unique_ptr<Preset> preset, const juce::String& newLastFile);
    const juce::XmlElement* findListElement (const juce::XmlElement& element) const;
    static const juce::XmlElement* findStoredState (const juce::XmlElement& listElement);
    void setLastFile (const juce::String& path);
    bool loadNeighbour (const juce::String& path, core::TarqHistory* history);
    int addFolderToMenu (juce::PopupMenu& menu, juce::StringArray& files, const juce::File& folder, int firstId);
    void tellUser (const juce::String& title, const juce::String& message) const;

    juce::OwnedArray<Preset> snapshots;
    juce::String typeName;
    juce::String subFolder;
    juce::String folder;
    int matchCache = -1;    // -1 not computed, 0 the owner's state differs from the last file, 1 it matches
    bool undoable = true;
    juce::String lastFile;
    std::unique_ptr<Preset> currentPreset;
    PresetSource* presetSource = nullptr;
    juce::Array<PresetListListener*> listeners;
    Preparer preparer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetListBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListBase)
};

} // namespace tarq::frame
