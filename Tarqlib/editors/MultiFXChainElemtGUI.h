// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContextModulationConnectionsListGUI.h"

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/gui/AudioItemComp.h"

namespace tarq::editors
{

/** The row of one effect in a chain view: the effect's icon (its mute switch), its name, move
    up and down (wrapping round the chain), delete, and under them the effect's modulation
    connections. Effects dropped on its upper or lower half go before or after it; its menu adds
    grouping the selection into a sub-chain and ungrouping a sub-chain to the row's own entries.
    An effect that cannot run per voice, in a per-voice chain, is veiled and its icon disabled.

    A right click opens the menu without changing the selection. Selecting the row's effect shows the effect's editor once, as it becomes selected; later
    change messages of the effect (parameters, gauges) leave the context area alone.

    Holds the effect weakly: once it has gone the row paints only its background and outline.
    [message thread]
*/
class MultiFXChainElemtGUI : public gui::AudioItemComp
{
public:
    /** The item menu: the row's own entries from 1000 up, then these. */
    enum MenuIds { groupId = 1, ungroupId = 2, baseEntries = 1000 };

    explicit MultiFXChainElemtGUI (fx::MultiFXChainElement& effect);
    ~MultiFXChainElemtGUI() override;

    fx::MultiFXChainElement* getEffect() const                  { return effect.get(); }

    gui::MuteButton& getIconButton() noexcept                   { return getMuteButton(); }
    gui::IconButton& getMoveUpButton() noexcept                 { return moveUp; }
    gui::IconButton& getMoveDownButton() noexcept               { return moveDown; }
    ContextModulationConnectionsListGUI& getConnectionList() noexcept { return *connections; }

    /** Whether a drop of the payload here would act: its newest effect is another one than the
        row's, and the row's chain takes it (it is not nested in the dragged effect). A drag of
        an effect that the row refuses is still held by the row, without a highlight. */
    bool takesDrop (gui::GrandvoTreeItemDragAndDropComponent& payload) const;

    /** Whether the effect cannot run in the per-voice chain it sits in. */
    bool isVeiled() const;

    /** Moves the effect by one place, the last wrapping to the first and back: one "move fx" step. */
    void moveBy (int step);

    /** Inserts a new sub-chain at the effect's place holding the selected effects in list
        order: one "group selection into subChain" step. Not in per-voice chains. */
    void groupSelection();

    /** Puts the effects of the row's sub-chain at its place, in order, and trashes it: one
        "un-group subChain" step. */
    void ungroup();

    void showItemMenu (juce::PopupMenu& menu, int base) override;
    void performItemMenuCommand (int id) override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    /** The height the row asks for: the header and the connection list. Rows that nest chain
        views add theirs. */
    virtual int getWantedHeight() const;

    /** Sets the wanted height, or only lays out when the row has it already. */
    void fitHeight();

private:
    /** Follows the height of the connection list. */
    struct HeightWatcher : public juce::ComponentListener
    {
        explicit HeightWatcher (MultiFXChainElemtGUI& r) : row (r) {}
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
        MultiFXChainElemtGUI& row;
    };

    fx::MultiFXChainElement* draggedEffect (gui::GrandvoTreeItemDragAndDropComponent& payload) const;

    juce::WeakReference<fx::MultiFXChainElement> effect;
    gui::IconButton moveDown { "bottom" };
    gui::IconButton moveUp { "top" };
    std::unique_ptr<ContextModulationConnectionsListGUI> connections;
    HeightWatcher heightWatcher { *this };
    bool wasSelected = false;
    bool refusing = false;      // the running drag is one the row holds without acting

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChainElemtGUI)
};

} // namespace tarq::editors
