// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFxChainUI.h"

#include "ModulationSourceListGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Shows one effect chain and turns clicks, menu answers and drops into changes of that chain.
// Sizes travel from the inside out: sizeWatcher reports a resized row content, viewport or source
// list to childSizeChanged, which leads through fitHeight to resized, and the bounds set there may
// report back until nothing moves any more. A drag first meets isInterestedInItems, which leaves
// its verdict in refusing for paintOverChildren; a drop is tested again by takesDrop. The chain is
// held weakly, so methods that need it fetch it anew and skip their work once it is gone.
MultiFxChainUI::MultiFxChainUI (fx::MultiFXChain& c, juce::Component* dropAreaOwner)
    : gui::GrandvoDragAndDropTarget (dropAreaOwner != nullptr ? *dropAreaOwner : *this),
      chain (&c)
{
    rows = std::make_unique<gui::ListCompViewPort> (c, 0);
    sources = std::make_unique<ModulationSourceListGUI> (c);
    presets = std::make_unique<gui::PresetListGUI> (c.getPresetList());

    powerButton.setComponentID ("power");
    addButton.setComponentID ("add");
    clearButton.setComponentID ("clear");
    titleButton.setComponentID ("title");
    sources->setComponentID ("sources");
    presets->setComponentID ("presets");

    for (auto* child : std::initializer_list<juce::Component*> { rows.get(), &clearButton, &powerButton, &addButton,
                                                                  &titleButton, sources.get(), presets.get() })
        addAndMakeVisible (child);

    // A click does not flip the button: buttonClicked changes the chain, and
    // changeListenerCallback copies the chain's state back, so the button shows what the chain
    // holds.
    powerButton.setClickingTogglesState (false);
    c.addChangeListener (this);
    addButton.addListener (this);
    powerButton.addListener (this);
    titleButton.addListener (this);
    // Clear clicks go straight to a listener reached through the chain, so the destructor can
    // unregister it only while the chain is alive.
    clearButton.addListener (&c.getClearButtonListener());
    rows->addComponentListener (&sizeWatcher);
    sources->addComponentListener (&sizeWatcher);

    if (auto* content = rows->getContent())
        content->addComponentListener (&sizeWatcher);

    resized();
    changeListenerCallback (nullptr);
}

MultiFxChainUI::~MultiFxChainUI()
{
    if (auto* c = chain.get())
    {
        c->removeChangeListener (this);
        clearButton.removeListener (&c->getClearButtonListener());
    }

    // Members are destroyed in reverse order, so sizeWatcher goes before sources and rows; left
    // registered, it would stay behind in them as a dangling pointer.
    if (auto* content = rows->getContent())
        content->removeComponentListener (&sizeWatcher);

    rows->removeComponentListener (&sizeWatcher);
    sources->removeComponentListener (&sizeWatcher);
    addButton.removeListener (this);
    powerButton.removeListener (this);
    titleButton.removeListener (this);
}

//==============================================================================
void MultiFxChainUI::setMaxHeight (int newMaxHeight)
{
    maxHeight = newMaxHeight;

    if (maxHeight != 0)
        fitHeight();
    else
        resized();
}

int MultiFxChainUI::getContentHeight() const
{
    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    auto* content = rows->getContent();
    // A viewport without a cap counts with its content's height, a capped one with its own. With a
    // row height of 20, content of 90 and a visible source list of 30 the result is 140.
    const auto rowsHeight = content != nullptr && rows->getMaxHeight() == 0 ? content->getHeight() : rows->getHeight();
    return h + rowsHeight + (sources->isVisible() ? sources->getHeight() : 0);
}

void MultiFxChainUI::fitHeight()
{
    if (maxHeight == 0)
    {
        resized();
        return;
    }

    const auto height = getContentHeight();

    // setSize leads to resized only when the size really changes, so an equal height needs the
    // direct call to place the children again.
    if (height == getHeight())
        resized();
    else
        setSize (getWidth(), height);
}

void MultiFxChainUI::addEffect()
{
    auto* c = chain.get();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();

    if (c == nullptr || registry == nullptr)
        return;

    // The answer may arrive after the view or its chain is gone, so the callback looks both up
    // again.
    juce::Component::SafePointer<MultiFxChainUI> self (this);

    // The step is begun only once an effect was chosen: a dismissed menu leaves no step, and
    // the answer never lands in a transaction that something else began meanwhile.
    registry->showCreateMenu (c->isPerVoice(), [self] (std::unique_ptr<fx::MultiFXChainElement> element)
    {
        auto* view = self.getComponent();
        auto* target = view != nullptr ? view->chain.get() : nullptr;

        if (target == nullptr || element == nullptr)
            return;

        auto* history = core::HistorySource::beginNewTransaction ("add FX", view);
        auto* raw = element.get();
        raw->moveToList (target, -1, history);

        // Ownership passes only if the element really landed in the chain; otherwise the
        // unique_ptr keeps it and deletes it when the callback ends.
        if (raw->getList() == target)
        {
            element.release();     // the chain owns it now
            target->selectItem (raw);
        }
    });
}

//==============================================================================
void MultiFxChainUI::buttonClicked (juce::Button* button)
{
    if (button == &addButton || button == &titleButton)
        addEffect();
    else if (button == &powerButton)
        if (auto* c = chain.get())
            c->setPower (! c->isPowered());
}

void MultiFxChainUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* c = chain.get(); c != nullptr && powerButton.getToggleState() != c->isPowered())
    {
        powerButton.setToggleStateSilently (c->isPowered());
        powerButton.repaint();
    }
}

void MultiFxChainUI::childSizeChanged (juce::Component& component)
{
    // The rows' content grew or shrank: a content-sized view gives its viewport the new height,
    // unless the viewport follows its content itself (up to its own cap).
    if (&component == rows->getContent())
    {
        // Resizing the viewport brings sizeWatcher back here with rows as the component, and that
        // second call reaches fitHeight. Content growing from 60 to 80 thus first makes the
        // viewport 80 high, then the view 20 higher.
        if (maxHeight != 0 && rows->getMaxHeight() == 0 && rows->getHeight() != component.getHeight())
            rows->setSize (rows->getWidth(), component.getHeight());

        return;
    }

    fitHeight();
}

//==============================================================================
bool MultiFxChainUI::isNestedInDragged (const fx::MultiFXChain& c, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    const auto dragged = payload.getDraggedObjectsOfType<fx::MultiFXChainElement>();

    if (dragged.isEmpty())
        return false;

    // Taking such an effect would make it contain itself. Only the first dragged effect is
    // examined, and a payload without effects is never counted as nested.
    for (auto* nested : dragged.getFirst()->getChildChains())
        if (nested != nullptr && c.isNestedIn (*nested))
            return true;

    return false;
}

bool MultiFxChainUI::isListed (const core::ListItem& element)
{
    auto* list = element.getList();
    return list != nullptr && dynamic_cast<const core::TrashList*> (list) == nullptr;
}

bool MultiFxChainUI::takesDrop (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* c = chain.get();

    if (c == nullptr || isNestedInDragged (*c, payload))
        return false;

    // An effect that an undo took away during the drag stays where the undo put it.
    const auto dragged = payload.getDraggedObjectsOfType<fx::MultiFXChainElement>();

    if (! dragged.isEmpty() && ! isListed (*dragged.getFirst()))
        return false;

    return c->isInterestedInDrag (payload);
}

bool MultiFxChainUI::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* c = chain.get();

    if (c == nullptr)
        return false;

    // An effect this chain lies inside is held here, so that the drag does not fall through to
    // the row and chain around it; the view then neither highlights nor acts.
    refusing = isNestedInDragged (*c, payload);
    return refusing || c->isInterestedInDrag (payload);
}

void MultiFxChainUI::itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    // isInterestedInItems also answers true for a drag it merely holds back, so a drop can arrive
    // here that must change nothing. Past this test the chain is known to exist.
    if (! takesDrop (payload))
        return;

    payload.setSourceHistory (core::HistorySource::findHistory (this));
    chain->itemDropped (x, y, payload);
}

//==============================================================================
void MultiFxChainUI::resized()
{
    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();

    // The collapsed strip: one button over everything, which adds an effect.
    if (w == h)
    {
        titleButton.toFront (false);
        titleButton.setBounds (getLocalBounds());
        return;
    }

    const auto hasTitle = titleButton.getButtonText().isNotEmpty();
    // The title gets a strip of 40 only if it has text and the presets are visible. With w 300 and
    // h 20 the header then reads: title 0 to 40, power to 60, add to 80, presets to 280, clear to
    // 300.
    const auto x0 = presets->isVisible() && hasTitle ? 40 : 0;

    if (x0 > 0)
        titleButton.setBounds (0, 0, x0, h);

    powerButton.setBounds (x0, 0, h, h);
    addButton.setBounds (powerButton.getRight(), 0, h, h);

    const juce::Rectangle<int> presetArea (addButton.getRight(), 0, juce::jmax (0, w - h - addButton.getRight()), h);
    // The collapsed strip raised titleButton over its siblings; raising the presets again keeps it
    // from covering them once the view is wide.
    presets->toFront (false);
    presets->setBounds (presetArea);
    clearButton.setBounds (presetArea.getRight(), 0, h, h);

    if (! presets->isVisible())
        titleButton.setBounds (presetArea);
    else if (x0 == 0)
        titleButton.setBounds ({});

    auto* content = rows->getContent();
    // A content-sized view reads the content itself, because the viewport may still have its old
    // height; in the other cases the viewport's present height is the starting value.
    const auto ownRowsHeight = maxHeight != 0 && rows->getMaxHeight() == 0 && content != nullptr ? content->getHeight()
                                                                                                  : rows->getHeight();

    if (sources->isVisible())
    {
        sources->setBounds (0, h, w, sources->getHeight());
        const auto top = sources->getBottom();
        // The source list keeps its own height. In a view 200 high with a header of 20 and sources
        // of 60, top is 80 and rows that fill get 120.
        rows->setBounds (0, top, w, maxHeight == 0 ? juce::jmax (0, getHeight() - top) : ownRowsHeight);
    }
    else
    {
        rows->setBounds (0, h, w, ownRowsHeight);
    }
}

void MultiFxChainUI::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.darkColour, 5.0f);
}

void MultiFxChainUI::paintOverChildren (juce::Graphics& g)
{
    if (! refusing)
        paintDropAreas (g);
}

} // namespace tarq::editors
