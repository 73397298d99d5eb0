// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{
class ListCompViewPort;
class PresetListGUI;
}

namespace tarq::editors
{

class ModulationSourceListGUI;

/** The editor view of one effect chain: a header with power, "add FX", the chain's presets and
    "clear list"; under it the modulation sources that the chain offers; under that a column of
    one row per effect. A view one row height wide is a collapsed strip whose title button covers
    it all and adds an effect.

    maxHeight 0 (the default): the rows fill the height the owner gives and scroll. Any other
    value: the view follows its content's height (nested chains in effect rows).

    Drops outside the rows go to the chain: move to the end, with Alt copy, after a right-button
    drag a "move"/"copy" menu. A dragged effect that this chain lies inside is refused here
    without a highlight, and the refusal stops the drag from reaching the views around this one.

    Holds the chain weakly and never takes its lock. [message thread]
*/
class MultiFxChainUI : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ChangeListener,
                       public gui::GrandvoDragAndDropTarget
{
public:
    explicit MultiFxChainUI (fx::MultiFXChain& chain, juce::Component* dropAreaOwner = nullptr);
    ~MultiFxChainUI() override;

    fx::MultiFXChain* getChain() const                          { return chain.get(); }

    /** 0: the rows fill the view; otherwise the view sizes itself to its content. */
    void setMaxHeight (int newMaxHeight);
    int getMaxHeight() const noexcept                           { return maxHeight; }

    /** The header plus the rows plus the source list. */
    int getContentHeight() const;

    /** Shows the effect menu and appends the chosen effect, selected, in one "add FX" step
        begun when the choice arrives; a dismissed menu leaves nothing. */
    void addEffect();

    gui::IconButton& getPowerButton() noexcept                  { return powerButton; }
    gui::IconButton& getAddButton() noexcept                    { return addButton; }
    gui::IconButton& getClearButton() noexcept                  { return clearButton; }
    juce::TextButton& getTitleButton() noexcept                 { return titleButton; }
    gui::PresetListGUI& getPresetList() noexcept                { return *presets; }
    ModulationSourceListGUI& getSourceList() noexcept           { return *sources; }
    gui::ListCompViewPort& getRowViewPort() noexcept            { return *rows; }

    /** Whether the payload's newest effect is one this chain must never take: the chain lies
        inside it, or it is the chain's own holder. */
    static bool isNestedInDragged (const fx::MultiFXChain& chain, gui::GrandvoTreeItemDragAndDropComponent& payload);

    /** Whether the element sits in a real list: not in a history's trash (an undo took it away
        while it was being dragged), not in none. */
    static bool isListed (const core::ListItem& element);

    /** Whether a drop of the payload here would act (the chain takes it and lies outside it). */
    bool takesDrop (gui::GrandvoTreeItemDragAndDropComponent& payload);

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** The row viewport, its content or the source list changed size. */
    void childSizeChanged (juce::Component& component);

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    /** Follows the sizes of the row viewport, its content and the source list. */
    struct SizeWatcher : public juce::ComponentListener
    {
        explicit SizeWatcher (MultiFxChainUI& v) : view (v) {}
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                view.childSizeChanged (c);
        }
        MultiFxChainUI& view;
    };

    void fitHeight();

    juce::WeakReference<fx::MultiFXChain> chain;
    std::unique_ptr<gui::ListCompViewPort> rows;
    gui::IconButton clearButton { "clear" };
    gui::IconButton powerButton { "power" };
    gui::IconButton addButton { "add" };
    juce::TextButton titleButton;
    std::unique_ptr<ModulationSourceListGUI> sources;
    std::unique_ptr<gui::PresetListGUI> presets;
    SizeWatcher sizeWatcher { *this };
    int maxHeight = 0;
    bool refusing = false;      // the running drag is one this view swallows without acting

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxChainUI)
};

} // namespace tarq::editors
