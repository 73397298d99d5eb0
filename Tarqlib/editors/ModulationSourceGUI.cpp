// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSourceGUI.h"

#include "HoverRules.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"

namespace tarq::editors
{

namespace
{
    // Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a choice.
    enum MenuIds { removeId = 1 };
}

ModulationSourceGUI::ModulationSourceGUI (modulation::ModulationSource& s)
    : gui::AudioItemComp (s),
      source (&s),
      iconButton (s.getIconName())
{
    iconButton.setComponentID ("icon");
    getMuteButton().setComponentID ("mute");
    getSoloButton().setComponentID ("solo");
    getDeleteButton().setComponentID ("delete");

    // The plain row shows only the icon and the name; inline rows bring back what they use.
    getMuteButton().setVisible (false);
    getSoloButton().setVisible (false);
    getDeleteButton().setVisible (false);

    if (auto* label = getNameLabel())
    {
        label->setComponentID ("name");
        label->setRepaintsOnMouseActivity (true);
    }

    addAndMakeVisible (iconButton);
    iconButton.addListener (this);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity (true);

    // The three hidden buttons are registered as well, so a subclass that makes them visible need
    // not call hoverWith for them.
    hoverWith (iconButton);
    hoverWith (getMuteButton());
    hoverWith (getSoloButton());
    hoverWith (getDeleteButton());
}

ModulationSourceGUI::~ModulationSourceGUI()
{
    setLit (false);
    iconButton.removeListener (this);

    // Controls added by a subclass are destroyed before this destructor runs. Their safe pointers
    // are null by now and are skipped; the remaining children still need the listener taken off.
    for (auto& child : hoverChildren)
        if (auto* c = child.getComponent())
            c->removeMouseListener (this);
}

modulation::ModulationSource* ModulationSourceGUI::getSource() const
{
    return source.get();
}

void ModulationSourceGUI::hoverWith (juce::Component& child)
{
    // The flag passes on events from nested children too. The child is remembered so that the
    // destructor can undo the registration.
    child.addMouseListener (this, true);
    hoverChildren.add (&child);
}

void ModulationSourceGUI::resized()
{
    gui::AudioItemComp::resized();

    const auto h = getHeight();
    // Replaces what the base class laid out for these two: a square icon, then the name over the
    // rest. A row of 200 by 20 gives the icon 20 pixels and the name 180; a row narrower than it
    // is high gives the name none.
    iconButton.setBounds (0, 0, h, h);

    if (auto* label = getNameLabel())
        label->setBounds (iconButton.getRight(), 0, juce::jmax (0, getWidth() - iconButton.getRight()), h);
}

void ModulationSourceGUI::paint (juce::Graphics& g)
{
    if (source != nullptr)
        gui::AudioItemComp::paint (g);
}

void ModulationSourceGUI::paintOverChildren (juce::Graphics& g)
{
    paintDropAreas (g);

    // One highlighted connection is enough, whoever lit it, so the row can glow without the
    // pointer being over it.
    if (auto* s = source.get())
        if (anyHighlighted (s->getConnections()))
            paintHoverHighlight (g, *this);
}

void ModulationSourceGUI::setLit (bool shouldLight)
{
    if (shouldLight)
    {
        // Each enter event adds the connections made since the last one, without duplicates. The
        // list is kept because a connection may leave the source while lit, and the source could
        // then no longer reach it to clear its flag. For a source without connections the list
        // stays empty, so isLightingConnections answers false even while the row is hovered.
        if (auto* s = source.get())
        {
            for (auto* connection : s->getConnections())
                litConnections.addIfNotAlreadyThere (connection);

            s->setConnectionsActive (true);
        }

        return;
    }

    // Also the connections that have lost their source since they were lit.
    for (auto& c : litConnections)
        if (auto* connection = c.get())
            connection->setHighlighted (false);

    litConnections.clear();

    if (auto* s = source.get())
        s->setConnectionsActive (false);
}

void ModulationSourceGUI::mouseEnter (const juce::MouseEvent&)
{
    setLit (true);
}

void ModulationSourceGUI::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto a child leaves the row's own area but not the row.
    if (! pointerIsInside (*this, e))
        setLit (false);
}

void ModulationSourceGUI::mouseUp (const juce::MouseEvent& e)
{
    gui::AudioItemComp::mouseUp (e);

    auto* label = getNameLabel();
    // Events from the icon and the buttons arrive here too, through hoverWith. Only the row
    // itself, the name label, or something inside the label such as its text editor, may open the
    // menu.
    const auto onRowOrName = e.originalComponent == this
                          || (label != nullptr && (e.originalComponent == label || label->isParentOf (e.originalComponent)));

    // In a JUCE mouseUp the modifiers still include the button just released, so this recognises a
    // right click. A distance that does not round to 0 counts as a drag and opens nothing.
    if (! onRowOrName || ! e.mods.isRightButtonDown() || juce::roundToInt (e.getDistanceFromDragStart()) != 0)
        return;

    auto* s = source.get();

    if (s == nullptr)
        return;

    juce::PopupMenu menu;
    // A source that cannot be removed still gets the entry, but disabled.
    menu.addItem (removeId, "remove", s->isRemovable());

    // The answer may come after the row has been deleted, so the callback holds a safe pointer and
    // not this.
    juce::Component::SafePointer<ModulationSourceGUI> safeThis (this);
    gui::UserChoices::getCurrent().showMenu (menu, [safeThis] (int chosen)
    {
        if (safeThis != nullptr && chosen == removeId)
            safeThis->removeSource();
    });
}

void ModulationSourceGUI::removeSource()
{
    auto* s = source.get();

    // Without a history there is no undo for the removal: the row leaves the source alone.
    if (s == nullptr || ! s->isRemovable() || core::HistorySource::findHistory (this) == nullptr)
        return;

    // Both steps go into one transaction. The connections are removed first, so that the source
    // has none left when it is moved to the trash.
    auto* history = core::HistorySource::beginNewTransaction ("remove modulation source", this);
    s->removeAllConnectionsUndoable (history);
    s->moveToTrash (history);
}

void ModulationSourceGUI::buttonClicked (juce::Button* button)
{
    if (button == &iconButton)
    {
        if (auto* s = source.get())
            static_cast<gui::ContextEditorSource&> (*s).mouseDown (static_cast<juce::Component*> (this));

        return;
    }

    gui::AudioItemComp::buttonClicked (button);
}

// Subclasses start their own controls at the returned x. With a row height of 20 and a width unit
// of 50, the name spans 40 to 140 and the answer is 140; without a name label it is 40.
int ModulationSourceGUI::layOutRowFrame()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    getIconButton().setBounds (0, 0, a, a);
    getMuteButton().setBounds (a, 0, a, a);
    getDeleteButton().setBounds (nonNegative (w - a), 0, a, a);

    if (auto* label = getNameLabel())
    {
        label->setBounds (2 * a, 0, 2 * gui::TobbelLook::getInstance()->widthUnit, getHeight());
        return label->getRight();
    }

    return 2 * a;
}

void ModulationSourceGUI::layOutWithSliders (juce::Component& first, juce::Component& second, juce::Component& third)
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    const auto x = layOutRowFrame();
    // The space between the frame and the delete button is cut into three. With a width of 402, a
    // row height of 20 and x at 140, d is 242 / 3 = 80: the first two sliders take 80 each, and
    // the third runs from 300 to 382, taking 82.
    const auto d = nonNegative ((int) ((w - a - x) / 3));
    first.setBounds (x, 0, d, a);
    second.setBounds (first.getRight(), 0, d, a);
    third.setBounds (second.getRight(), 0, nonNegative (w - a - second.getRight()), a);
}

} // namespace tarq::editors
