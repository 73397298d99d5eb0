// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXChainElemtGUI.h"

#include "MultiFxChainUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <algorithm>

namespace tarq::editors
{

namespace
{
    // Runs the row of one effect: buttons, menu commands and drops become list moves recorded in a
    // history transaction, while the effect's change messages drive the selection check, the mute
    // button and the row height. The effect is held weakly, so the methods fetch it afresh and
    // stop or fall back when it has gone. A drag is judged in isInterestedInItems, which also sets
    // the flag that painting reads, and judged again in itemsDropped before the list is touched.
    // Height changes of the connection list come back through the height watcher into fitHeight.
    const juce::Colour veil (0xbf292928);

    // The caller owns the drawable and hands it on to the menu entry. Without an icon set the
    // result is null and the entry shows text alone.
    std::unique_ptr<juce::Drawable> menuIcon (const juce::String& id)
    {
        auto* icons = gui::SVGIcon::getInstance();
        const auto& look = *gui::TobbelLook::getInstance();
        return icons != nullptr ? icons->createIcon (id, look.rowHeight, look.textColour) : nullptr;
    }
}

MultiFXChainElemtGUI::MultiFXChainElemtGUI (fx::MultiFXChainElement& e)
    : gui::AudioItemComp (e),
      effect (&e)
{
    getMuteButton().setComponentID ("icon");
    getMuteButton().setIconName (e.getIconName());
    getSoloButton().setComponentID ("solo");
    getDeleteButton().setComponentID ("delete");
    moveUp.setComponentID ("up");
    moveDown.setComponentID ("down");

    addAndMakeVisible (moveDown);
    addAndMakeVisible (moveUp);
    moveDown.addListener (this);
    moveUp.addListener (this);

    if (auto* label = getNameLabel())
    {
        label->setComponentID ("name");
        // Presses on the label also reach this row's mouseDown, with the label as eventComponent,
        // which is how a press on the name is recognised.
        label->addMouseListener (this, false);
    }

    connections = std::make_unique<ContextModulationConnectionsListGUI> (e);
    connections->setComponentID ("connections");
    addAndMakeVisible (*connections);
    // The row does not choose the list's height: resized() passes the current one back unchanged.
    // The watcher is what makes the row follow when the list grows or shrinks.
    connections->addComponentListener (&heightWatcher);

    e.addChangeListener (this);
    wasSelected = isSelected();
    // A null source marks the initial sync: the mute button and the height are set, but the
    // effect's editor is not opened and the base class handler is skipped. Building a row for an
    // already selected effect therefore leaves the context area as it is.
    changeListenerCallback (nullptr);
}

MultiFXChainElemtGUI::~MultiFXChainElemtGUI()
{
    if (auto* e = effect.get())
        e->removeChangeListener (this);

    if (auto* label = getNameLabel())
        label->removeMouseListener (this);

    // Has to happen here: heightWatcher is declared after connections and so is destroyed before
    // it, and the list would otherwise be deleted while still pointing at a dead listener.
    connections->removeComponentListener (&heightWatcher);
    moveDown.removeListener (this);
    moveUp.removeListener (this);
}

bool MultiFXChainElemtGUI::isVeiled() const
{
    auto* e = effect.get();

    if (e == nullptr)
        return false;

    auto* chain = e->getChain();
    auto* factory = e->getElementFactory();
    // An effect without a factory counts as unable to run per voice. Outside a chain, or in a
    // chain that is not per voice, nothing is veiled.
    return chain != nullptr && chain->isPerVoice() && (factory == nullptr || ! factory->isPerVoiceCapable());
}

//==============================================================================
void MultiFXChainElemtGUI::moveBy (int step)
{
    auto* e = effect.get();
    auto* list = e != nullptr ? e->getList() : nullptr;

    if (list == nullptr)
        return;

    const auto n = list->getNumItems();
    const auto i = list->indexOf (e);

    // A lone effect has nowhere to go and -1 means it is not in the list; both leave before a
    // transaction is begun.
    if (n < 2 || i < 0)
        return;

    // Adding n before the remainder keeps the index from going negative for steps down to -n. With
    // four effects, moving index 0 by -1 gives 3, and moving index 3 by 1 gives 0.
    e->moveToList (list, (i + step + n) % n, core::HistorySource::beginNewTransaction ("move fx", this));
}

void MultiFXChainElemtGUI::groupSelection()
{
    auto* e = effect.get();
    auto* list = e != nullptr ? e->getList() : nullptr;

    // The menu greys the entry out in a per-voice chain; this test covers direct calls too.
    if (list == nullptr || isVeiled() || (e->getChain() != nullptr && e->getChain()->isPerVoice()))
        return;

    auto* registry = fx::MultiFXChainElemtentManager::getInstance();
    auto subChain = registry != nullptr ? registry->createSubChain() : nullptr;

    // Without a sub-chain type nothing is begun, so no empty step stays.
    if (subChain == nullptr)
        return;

    juce::Array<core::ListItem*> selected;

    // Selected items of other lists stay where they are. The row's own effect gives the place of
    // the sub-chain, but goes into it only if it is selected as well.
    for (auto* item : getSelection().getItemArray())
        if (item != nullptr && item->getList() == list)
            selected.add (item);

    // Sorting by list position keeps the chain's order whatever order the items were selected in.
    // It has to be done before the first move, because moves change the indices being compared.
    std::stable_sort (selected.begin(), selected.end(), [list] (auto* a, auto* b)
    {
        return list->indexOf (a) < list->indexOf (b);
    });

    auto* history = core::HistorySource::beginNewTransaction ("group selection into subChain", this);
    auto* inner = &subChain->getNestedChain();
    auto* sub = subChain.get();
    // The sub-chain goes in while the effects are still in place: once the row's effect had moved
    // inside, its index in this list could no longer be found. Sharing one history pointer keeps
    // the moves in a single undo step.
    sub->moveToList (list, list->indexOf (e), history);
    subChain.release();   // the list owns it now

    // The item count is read again for each append, so the sorted effects land at 0, 1, 2 and so
    // on.
    for (auto* item : selected)
        item->moveToList (inner, inner->getNumItems(), history);
}

void MultiFXChainElemtGUI::ungroup()
{
    auto* sub = dynamic_cast<fx::MultiFXSubChain*> (effect.get());
    auto* list = sub != nullptr ? sub->getList() : nullptr;

    if (list == nullptr)
        return;

    auto* history = core::HistorySource::beginNewTransaction ("un-group subChain", this);
    auto& inner = sub->getNestedChain();
    const auto index = list->indexOf (sub);

    // Each item goes in at the same index and pushes the ones before it along, so walking
    // backwards restores the order: with A, B, C inside and index 2, inserting C, B, A there
    // leaves A, B, C at 2 to 4. It also keeps the remaining inner indices valid while that list
    // shrinks.
    for (int i = inner.getNumItems(); --i >= 0;)
        if (auto* item = inner.getItem (i))
            item->moveToList (list, index, history);

    // Last, when the effects have moved out, so that they do not go to the trash with it.
    sub->moveToTrash (history);
}

void MultiFXChainElemtGUI::showItemMenu (juce::PopupMenu& menu, int base)
{
    // The base class's ids are shifted by 1000 to keep clear of the two ids added here;
    // performItemMenuCommand takes the shift off again.
    gui::AudioItemComp::showItemMenu (menu, base + baseEntries);
    auto* e = effect.get();

    if (e == nullptr)
        return;

    if (e->getList() != nullptr)
    {
        // A sub-chain cannot run per voice: in a per-voice chain it would only be muted.
        const auto perVoice = e->getChain() != nullptr && e->getChain()->isPerVoice();
        menu.addItem (base + groupId, "group selection into subChain", ! perVoice, false, menuIcon ("subChain"));
    }

    if (dynamic_cast<fx::MultiFXSubChain*> (e) != nullptr)
        menu.addItem (base + ungroupId, "un-group subChain", true, false, menuIcon ("clear2"));
}

void MultiFXChainElemtGUI::performItemMenuCommand (int id)
{
    // An id of 1005 goes to the base class as 5, while 1 and 2 are handled here.
    if (id > baseEntries)
        gui::AudioItemComp::performItemMenuCommand (id - baseEntries);
    else if (id == groupId)
        groupSelection();
    else if (id == ungroupId)
        ungroup();
}

//==============================================================================
void MultiFXChainElemtGUI::buttonClicked (juce::Button* button)
{
    if (button == &moveDown)
        moveBy (1);
    else if (button == &moveUp)
        moveBy (-1);
    else
        gui::AudioItemComp::buttonClicked (button);
}

void MultiFXChainElemtGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* e = effect.get();

    // The editor shows when the effect becomes selected, not on every change of it.
    const auto selected = e != nullptr && isSelected() && getSelection().getNumSelected() > 0;

    // wasSelected still holds the state of the previous message here, so only the change from
    // unselected to selected opens the editor.
    if (selected && ! wasSelected && source != nullptr)
        static_cast<gui::ContextEditorSource&> (*e).mouseDown (static_cast<juce::Component*> (this));

    wasSelected = selected;
    getMuteButton().setEnabled (! isVeiled());
    fitHeight();

    if (source != nullptr)
        gui::AudioItemComp::changeListenerCallback (source);
}

fx::MultiFXChainElement* MultiFXChainElemtGUI::draggedEffect (gui::GrandvoTreeItemDragAndDropComponent& payload) const
{
    const auto dragged = payload.getDraggedObjectsOfType<fx::MultiFXChainElement>();
    return dragged.isEmpty() ? nullptr : dragged.getFirst();
}

bool MultiFXChainElemtGUI::takesDrop (gui::GrandvoTreeItemDragAndDropComponent& payload) const
{
    auto* e = effect.get();
    auto* d = draggedEffect (payload);
    auto* chain = e != nullptr ? e->getChain() : nullptr;

    // An effect that an undo took away during the drag (or this row's, gone to the trash)
    // stays where the undo put it.
    if (d == nullptr || d == e || chain == nullptr || ! MultiFxChainUI::isListed (*d) || ! MultiFxChainUI::isListed (*e))
        return false;

    return chain->isInterestedInDrag (payload);
}

bool MultiFXChainElemtGUI::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    if (draggedEffect (payload) == nullptr)
        return gui::AudioItemComp::isInterestedInItems (payload);

    // An effect onto its own row, or into a chain nested in it, is refused without a highlight;
    // the row still holds such a drag, so that it does not fall through to the chain view
    // around the row, which would take it.
    payload.setDropTargetComponent (this);
    refusing = ! takesDrop (payload);
    return true;
}

void MultiFXChainElemtGUI::itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* e = effect.get();
    auto* d = draggedEffect (payload);

    if (d == nullptr)
    {
        gui::AudioItemComp::itemsDropped (x, y, payload);
        return;
    }

    // Asked again at the drop, because the lists can change while the drag is running. It also
    // proves e non-null for the lines below.
    if (! takesDrop (payload))
        return;

    auto* list = e->getList();
    auto* from = d->getList();
    auto m = list->indexOf (e);
    const auto g = from != nullptr ? from->indexOf (d) : -1;

    // Within one list the target index counts with the dragged effect already taken out, so a row
    // behind it moves up by one.
    if (from == list && g < m)
        --m;

    // With four effects, dragging index 0 onto row 2 makes m 1: the lower half gives index 2, just
    // after that row, and the upper half gives 1, just before it.
    auto index = y >= getHeight() / 2 ? m + 1 : m;
    const auto n = list->getNumItems();
    // An effect from another list may go to n, behind the last one; a move within the list ends at
    // n - 1.
    index = from == list ? juce::jlimit (0, juce::jmax (0, n - 1), index) : juce::jlimit (0, n, index);

    // Dropping on the near half of a neighbouring row changes nothing, so no empty undo step is
    // begun.
    if (from == list && index == g)
        return;

    // The drag's own history takes the step if the payload has one; otherwise HistorySource
    // supplies it.
    auto* history = payload.getDragHistory();

    if (history != nullptr)
        history->beginNewTransaction ("move item");
    else
        history = core::HistorySource::beginNewTransaction ("move item", this);

    d->moveToList (list, index, history);
}

void MultiFXChainElemtGUI::mouseDown (const juce::MouseEvent& e)
{
    // A press on the name shows the effect's editor (also when it is already selected).
    if (auto* fxElement = effect.get(); fxElement != nullptr && getNameLabel() != nullptr
                                        && e.eventComponent == getNameLabel())
        static_cast<gui::ContextEditorSource&> (*fxElement).mouseDown (static_cast<juce::Component*> (this));

    // A right-button press keeps the selection, so that the menu can group it from any row.
    if (! e.mods.isPopupMenu())
        gui::AudioItemComp::mouseDown (e);
}

void MultiFXChainElemtGUI::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        gui::AudioItemComp::mouseUp (e);
        return;
    }

    // A right-button drag that moved away opens no menu.
    if (effect != nullptr && juce::roundToInt (e.getDistanceFromDragStart()) == 0)
    {
        // The effect's own reaction first (the compressor opens its curve windows), unless the
        // click was on one of the row's sliders.
        const auto* clicked = e.eventComponent;
        // The click may land on a child inside a slider, so the parents are searched too.
        const bool onSlider = clicked != nullptr && (dynamic_cast<const gui::ToolbarSlider*> (clicked) != nullptr
                                                      || clicked->findParentComponentOfClass<gui::ToolbarSlider>() != nullptr);

        if (! onSlider)
        {
            // The effect's reaction may delete this row or the effect. safeThis has to be tested
            // first, since reading the effect member needs a living row.
            const juce::Component::SafePointer<MultiFXChainElemtGUI> safeThis (this);
            effect->itemClicked (e);

            if (safeThis == nullptr || effect == nullptr)
                return;
        }

        openItemMenu();
    }
}

//==============================================================================
void MultiFXChainElemtGUI::HeightWatcher::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A new width set in resized() also arrives here; the next pass sets the same bounds, which
    // sends no further message, so the exchange ends.
    if (wasResized)
        row.fitHeight();
}

// Called from this class's constructor through fitHeight, where the virtual call still resolves to
// this version. A derived row that adds height has to call fitHeight again once its own children
// exist.
int MultiFXChainElemtGUI::getWantedHeight() const
{
    return gui::TobbelLook::getInstance()->rowHeight + connections->getHeight();
}

void MultiFXChainElemtGUI::fitHeight()
{
    const auto height = getWantedHeight();

    // setSize does not call resized() when the size stays the same, so the children are laid out
    // directly in that case.
    if (getHeight() == height)
        resized();
    else
        setSize (getWidth(), height);
}

void MultiFXChainElemtGUI::resized()
{
    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    const auto height = getHeight();

    // The split matches the test in itemsDropped, so the highlighted half is the one that acts. At
    // a height of 25 the upper area gets 12 pixels and the lower 13.
    dropAreas[0]->bounds = { 0, 0, w, height / 2 };
    dropAreas[1]->bounds = { 0, height / 2, w, height - height / 2 };

    getMuteButton().setBounds (0, 0, h, h);
    // Empty bounds keep the base class's solo button out of sight in this row.
    getSoloButton().setBounds ({});

    // The last square is for delete and the one before it is shared by up and down. With h = 24
    // and w = 300, x is 252 and the name gets 228 pixels from 24 on.
    const auto x = w - 2 * h;
    moveUp.setBounds (x, 0, h, h / 2);
    moveDown.setBounds (x, h / 2, h, h - h / 2);
    getDeleteButton().setBounds (x + h, 0, h, h);

    if (auto* label = getNameLabel())
        label->setBounds (h, 0, juce::jmax (0, x - h), h);

    // Lines up under the name, with the same left edge and width.
    connections->setBounds (h, h, juce::jmax (0, w - 3 * h), connections->getHeight());
}

void MultiFXChainElemtGUI::paint (juce::Graphics& g)
{
    const auto accent = gui::TobbelLook::getInstance()->highlightColour;
    g.setColour (accent.withAlpha (0.5f));
    g.fillAll();

    if (effect != nullptr)
        gui::AudioItemComp::paint (g);

    g.setColour (accent);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 5.0f, 1.0f);
}

void MultiFXChainElemtGUI::paintOverChildren (juce::Graphics& g)
{
    if (! refusing)
        paintDropAreas (g);

    // Drawn over the children so that the whole row looks dimmed. The veil does not block the
    // mouse, which is why changeListenerCallback disables the mute button separately.
    if (isVeiled())
    {
        g.setColour (veil);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}

} // namespace tarq::editors
