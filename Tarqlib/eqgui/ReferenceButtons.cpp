// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceButtons.h"

#include "Tarqlib/eqgui/AnalyserSetupGUI.h"
#include "Tarqlib/eqgui/ChannelSwitcherGUI.h"
#include "Tarqlib/eqgui/MenuItemComponent.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::eqgui
{

namespace
{
    /** Four curve toggles side by side, as wide as its sliders (each at least a row). */
    std::unique_ptr<juce::Component> makeCurveRow (eq::EQScenesInstanceReference& reference, const int (&curves)[4])
    {
        auto row = std::make_unique<gui::ContentSizedComponent> (1);
        const int r = gui::TobbelLook::getInstance()->rowHeight;
        int width = 0;

        // The row puts the last item added at its start: added from the end, the curves read in order.
        for (int i = 4; --i >= 0;)
        {
            auto* curve = &reference.getCurve (curves[i]);
            auto* toggle = new gui::ToolbarSlider (curve->getEnabledParameter(), {}, false);
            toggle->setComponentID (curve->getEnabledParameter()->getName());
            // Asks for a square, but the width is read back afterwards, so a toggle that comes out
            // wider counts in full. With a row height of 20, four square toggles add up to 80.
            toggle->setSize (r, r);
            row->addItem (toggle);
            width += juce::jmax (toggle->getWidth(), r);
        }

        // fillMenu() takes the size of the menu entry from these bounds, so the row must have its
        // final size before it is returned.
        row->setSize (width, r);
        return row;
    }
}

//==============================================================================
ReferenceSwitchButton::ReferenceSwitchButton (const juce::String& iconId, eq::EQScenesInstanceReference& r)
    : gui::IconButton (iconId),
      reference (&r)
{
    r.addChangeListener (this);

    if (auto* owner = r.getOwner())
    {
        // Both selections are followed although a button shows only one of them: during base
        // construction a virtual call would not reach the subclass's getWatchedSelection().
        owner->getChildren().getCurveSelection().addChangeListener (this);
        owner->getChildren().getAnalyserSelectionSet().addChangeListener (this);
    }
}

ReferenceSwitchButton::~ReferenceSwitchButton()
{
    if (auto* r = reference.get())
    {
        r->removeChangeListener (this);

        if (auto* owner = r->getOwner())
        {
            owner->getChildren().getCurveSelection().removeChangeListener (this);
            owner->getChildren().getAnalyserSelectionSet().removeChangeListener (this);
        }
    }
}

eq::EQScenesInstanceReference* ReferenceSwitchButton::getReference() const
{
    return reference.get();
}

bool ReferenceSwitchButton::isOwnReference() const
{
    auto* r = reference.get();
    // True when the reference points back at the instance that owns it. The owner is tested for
    // null first, because a reference with neither owner nor instance would otherwise compare
    // equal.
    return r != nullptr && r->getOwner() != nullptr && r->getEQScenes() == r->getOwner();
}

juce::Colour ReferenceSwitchButton::getStateColour() const
{
    auto* r = reference.get();
    auto* selection = getWatchedSelection();

    if (r == nullptr || selection == nullptr)
        return juce::Colours::white;

    const auto accent = gui::TobbelLook::getInstance()->highlightColour;

    // The order of these tests sets the precedence. A selected reference has the full accent in
    // every mode; an unselected one in mode 1 gets a half-white accent, which tells "follows the
    // selection" from "selected now"; an always-on one has the full accent without being selected.
    if (selection->isSelected (r))
        return accent;

    if (getMode() == 1)
        return accent.interpolatedWith (juce::Colours::white, 0.5f);

    if (isAlwaysOn())
        return accent;

    return juce::Colours::white;
}

void ReferenceSwitchButton::applyStateColours()
{
    // The colours are worked out here and stored in the button, so this has to run again whenever
    // the mode or the selection changes.
    const auto normal = getStateColour();
    setColours (normal, getOverColour (normal), juce::Colours::black);
    repaint();
}

void ReferenceSwitchButton::mouseUp (const juce::MouseEvent& e)
{
    gui::IconButton::mouseUp (e);

    auto* r = reference.get();
    auto* selection = getWatchedSelection();

    if (r == nullptr || selection == nullptr)
        return;

    // Inside a list, a left click only toggles this reference in the selection and leaves the
    // others as they are; other clicks, and clicks outside a list, open the menu. On mouse-up the
    // modifiers still include the button just released.
    if (e.mods.isLeftButtonDown() && findParentComponentOfClass<gui::ListComp>() != nullptr)
    {
        if (selection->isSelected (r))
            selection->deselect (r);
        else
            selection->addToSelection (r);

        return;
    }

    openMenu();
}

void ReferenceSwitchButton::openMenu()
{
    juce::PopupMenu menu;
    fillMenu (menu);
    menu.addSeparator();
    // The callback does nothing for this id, so the entry only closes the menu, which the embedded
    // views do not do when clicked.
    menu.addItem (666, "ok");

    juce::Component::SafePointer<ReferenceSwitchButton> self (this);
    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                                             [self] (int result)
    {
        auto* button = self.getComponent();

        // The button or its reference may have gone while the menu was open.
        if (button == nullptr || button->getReference() == nullptr)
            return;

        // Switches mode 1 on or off: modes 0 and 2 both go to 1, and 1 goes to 0. Mode 2 is thus
        // never set from here.
        if (result == 1 || result == 2)
            button->setMode (button->getMode() != 1 ? 1 : 0);
    });
}

//==============================================================================
CurveButton::CurveButton (eq::EQScenesInstanceReference& r)
    : ReferenceSwitchButton ("viewCurve", r)
{
    setComponentID ("EQCurveSettins");
    // Called in the subclass constructor because the colours depend on this class's overrides,
    // which the base constructor cannot reach.
    applyStateColours();
}

CurveButton::~CurveButton() = default;

juce::SelectedItemSet<eq::EQScenesInstanceReference*>* CurveButton::getWatchedSelection() const
{
    auto* r = getReference();
    auto* owner = r != nullptr ? r->getOwner() : nullptr;
    // Null once the reference or its owner has gone; the button then turns white and ignores
    // clicks.
    return owner != nullptr ? &owner->getChildren().getCurveSelection() : nullptr;
}

int CurveButton::getMode() const
{
    auto* r = getReference();
    return r != nullptr ? r->getCurveMode() : 0;
}

void CurveButton::setMode (int mode)
{
    if (auto* r = getReference())
        r->setCurveMode (mode);
}

bool CurveButton::isAlwaysOn() const
{
    // Mode 2 shows the curve whatever is selected, so getStateColour() gives it the full accent.
    return getMode() == 2;
}

void CurveButton::fillMenu (juce::PopupMenu& menu)
{
    auto* r = getReference();
    menu.addSectionHeader ("visibility");
    // Id 1 is the one that openMenu() answers by switching the mode; the tick shows the mode as
    // the menu is built.
    menu.addItem (1, "follow selection", true, r != nullptr && r->getCurveMode() == 1);

    if (isOwnReference())
    {
        // isOwnReference() has ruled out a null reference and a null instance, so both are used
        // unchecked below. The entry is five rows wide and one high, 100 by 20 at a row height of
        // 20.
        const int u = gui::TobbelLook::getInstance()->rowHeight;
        menu.addSectionHeader ("visible curves");
        MenuItemComponent::add (menu, 3000,
                                std::make_unique<ChannelSwitcherGUI> (r->getEQScenes()->getScene().getViewSwitches(), juce::String()),
                                5 * u, u);
    }
}

//==============================================================================
GraphButton::GraphButton (eq::EQScenesInstanceReference& r)
    : ReferenceSwitchButton ("graph", r)
{
    setComponentID ("AnalyzerGraphSettings");
    applyStateColours();
}

GraphButton::~GraphButton() = default;

juce::SelectedItemSet<eq::EQScenesInstanceReference*>* GraphButton::getWatchedSelection() const
{
    auto* r = getReference();
    auto* owner = r != nullptr ? r->getOwner() : nullptr;
    // A different set from the curve button's, so a reference can be selected for its analyser
    // without being selected for its curve.
    return owner != nullptr ? &owner->getChildren().getAnalyserSelectionSet() : nullptr;
}

int GraphButton::getMode() const
{
    auto* r = getReference();
    return r != nullptr ? r->getAnalyserMode() : 0;
}

void GraphButton::setMode (int mode)
{
    if (auto* r = getReference())
        r->setAnalyserMode (mode);
}

void GraphButton::fillMenu (juce::PopupMenu& menu)
{
    auto* r = getReference();

    // The menu then holds no more than the closing entry that openMenu() adds.
    if (r == nullptr)
        return;

    const int u = gui::TobbelLook::getInstance()->rowHeight;
    menu.addItem (1, "follow selection", true, r->getAnalyserMode() == 1);
    menu.addSeparator();

    // The rows travel as pointers to arrays, which keeps their length of four in the type, as
    // makeCurveRow() demands.
    for (auto [header, id, row] : { std::tuple { "input analyser", 1000, &inputRow },
                                    std::tuple { "output analyser", 2000, &outputRow } })
    {
        menu.addSectionHeader (header);
        auto toggles = makeCurveRow (*r, *row);
        // Read before the call below, because arguments are evaluated in no fixed order and the
        // move could empty the pointer first.
        const auto size = toggles->getBounds();
        MenuItemComponent::add (menu, id, std::move (toggles), size.getWidth(), size.getHeight());
    }

    if (isOwnReference())
    {
        menu.addSectionHeader ("analyser settings");
        MenuItemComponent::add (menu, 3000,
                                std::make_unique<AnalyserSetupGUI> (r->getEQScenes()->getTaps().getSettings().getSettings()),
                                7 * u, u);
    }
}

} // namespace tarq::eqgui
