// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioLoopGUI.h"

#include "Tarqlib/gui/DropTargets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace tarq::gui
{
class LayoutSlotProvider;
}

namespace tarq::library
{
class VansedFile;
}

namespace tarq::sampler
{
class AudioPart;
}

namespace tarq::editors
{

/** The audio of one sample (an AudioPart) in a wave view that always fills it. A right click
    without movement offers "load sample" and "clear"; a drop of audio files loads the first one.
    Each is one undo step ("load sample", "clear sample"). When the library's list of missing
    files announces an entry for this part's file, the view asks once for the dialog that
    relocates it.

    It holds its part weakly and shows the empty state once the part has gone. [message thread]
*/
class AudioPartGUI : public juce::Component,
                     public gui::GrandvoDragAndDropTarget,
                     public juce::ChangeListener
{
public:
    /** Opens the missing-file dialog in a provider's slot (the library's, unless a test puts
        another one in place). */
    using SearchDialogOpener = std::function<void (gui::LayoutSlotProvider*)>;

    /** The drop highlight covers dropAreaOwner when given, else this view. */
    explicit AudioPartGUI (sampler::AudioPart* part, juce::Component* dropAreaOwner = nullptr);
    ~AudioPartGUI() override;

    sampler::AudioPart* getPart() const;
    AudioLoopGUI& getWaveView() noexcept                 { return waveView; }

    /** Points the wave view at the part's current overview (none without data). */
    void refresh();

    /** The menu's ids. */
    enum MenuIds { loadId = 1, clearId = 2 };

    /** Replaces the opener of the missing-file dialog; an empty one restores the library's.
        [tests] */
    static void setSearchDialogOpener (SearchDialogOpener opener);

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override  { paintDropAreas (g); }
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;

private:
    void showSampleMenu();
    void loadFile (const juce::File& file, const juce::String& transactionName);
    void askForNewMissingEntries();

    AudioLoopGUI waveView;
    juce::WeakReference<sampler::AudioPart> part;

    // The missing-file entries already asked about (so each one opens the dialog once).
    std::set<const library::VansedFile*> askedEntries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPartGUI)
};

} // namespace tarq::editors
