// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/LiveChildImageCache.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::editors
{

// Builds the strip's controls on the bus's own parameters, then fits the drawing cache, reads the
// power state and sets the size. The size comes last because it leads to resized(), which uses the
// controls, the meter and the bevel.
BusGUI::BusGUI (routing::Bus& b)
    : gui::AudioItemComp (b),
      bus (&b)
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;

    meter = std::make_unique<gui::MeterGUI> (&b.getMeter());
    volume = std::make_unique<gui::ToolbarSlider> (&b.getAmp().getVolumeParameter(), juce::String(), false);
    pan = std::make_unique<gui::ToolbarSlider> (&b.getAmp().getPanParameter(), juce::String(), false);
    out = std::make_unique<gui::ToolbarSlider> (&b.getOutParameter(), juce::String(), false);

    meter->setComponentID ("meter");
    volume->setComponentID ("volume");
    pan->setComponentID ("pan");
    out->setComponentID ("out");
    power.setComponentID ("power");
    getMuteButton().setComponentID ("mute");
    getSoloButton().setComponentID ("solo");
    getDeleteButton().setComponentID ("delete");

    // Presses on the meter select and drag the strip.
    meter->setInterceptsMouseClicks (false, false);

    for (auto* c : std::initializer_list<juce::Component*> { meter.get(), volume.get(), pan.get(), &power, out.get() })
        addAndMakeVisible (c);

    getMuteButton().useMuteIcon();
    // A click does not flip the button itself: buttonClicked() changes the bus, and the button
    // then shows what the bus reports.
    power.setClickingTogglesState (false);
    power.addListener (this);

    // The bevel lies over the whole strip and would otherwise swallow every click.
    bevel.setInterceptsMouseClicks (false, false);
    bevel.setAlwaysOnTop (true);
    addAndMakeVisible (bevel);

    // The component takes ownership of the cache object. The meter has to exist by now, as it is
    // passed by reference.
    setCachedComponentImage (new gui::LiveChildImageCache (*this, *meter));
    // The null source means "only read the state": the power button is set to match the bus and
    // the base class is not called.
    changeListenerCallback (nullptr);
    // A strip is three rows wide, which is room for power, mute and solo side by side. A height
    // that is already set is kept; 300 is only the starting value.
    setSize (3 * a, getHeight() > 0 ? getHeight() : 300);
}

BusGUI::~BusGUI()
{
    power.removeListener (this);
}

//==============================================================================
void BusGUI::openStripMenu()
{
    if (bus == nullptr)
        return;

    const auto& look = *gui::TobbelLook::getInstance();
    auto* icons = gui::SVGIcon::getInstance();
    juce::PopupMenu menu;
    // The entry is disabled, not left out, when the bus cannot be removed. A missing icon set just
    // gives an entry without an icon.
    menu.addItem (deleteId, "delete", canRemoveItem(), false,
                  icons != nullptr ? icons->createIcon ("delete", look.rowHeight, look.textColour) : nullptr);

    // The answer may arrive after the strip has been deleted, so the callback holds a SafePointer
    // and not "this".
    juce::Component::SafePointer<BusGUI> self (this);
    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this), [self] (int choice)
    {
        if (auto* strip = self.getComponent(); strip != nullptr && choice == deleteId)
            strip->deleteBus();
    });
}

// Tests everything again instead of relying on the menu entry, because the bus or its list can
// change while the menu is open.
void BusGUI::deleteBus()
{
    auto* b = bus.get();

    // The same tests as the delete button: a locked bus, or the list's last ones, stay.
    if (b == nullptr || b->getList() == nullptr || ! canRemoveItem())
        return;

    b->moveToTrash (core::HistorySource::beginNewTransaction ("delete bus", this));
}

//==============================================================================
void BusGUI::buttonClicked (juce::Button* button)
{
    if (button == &power)
    {
        if (auto* b = bus.get())
            b->setPower (! b->isPowered());

        // The power button is fully handled here; the base class sees only the other buttons.
        return;
    }

    gui::AudioItemComp::buttonClicked (button);
}

void BusGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Set silently, so that showing the bus's state does not count as a click and switch the power
    // again.
    if (auto* b = bus.get())
        power.setToggleStateSilently (b->isPowered());

    if (source != nullptr)
        gui::AudioItemComp::changeListenerCallback (source);

    repaint();
}

void BusGUI::mouseDown (const juce::MouseEvent& e)
{
    // A right-button press keeps the selection; its release opens the strip menu.
    if (! e.mods.isPopupMenu())
        gui::AudioItemComp::mouseDown (e);
}

void BusGUI::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        gui::AudioItemComp::mouseUp (e);
        return;
    }

    // A right-button press that was dragged away does nothing, neither menu nor selection.
    if (juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        openStripMenu();
}

//==============================================================================
void BusGUI::resized()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    const auto h = getHeight();
    // Four rows are taken by name, pan, buttons and output. At a height of 300 and a row height of
    // 24 the meter gets 300 - 96 = 204 pixels, from y = 24 to 228, where the pan row begins. In a
    // strip lower than four rows it shrinks to 0.
    const auto meterHeight = juce::jmax (0, h - 4 * a);

    // The right half takes the remainder of the division, so an odd width leaves no gap: 73 splits
    // into 36 and 37.
    dropAreas[0]->bounds = { 0, 0, w / 2, h };
    dropAreas[1]->bounds = { w / 2, 0, w - w / 2, h };

    if (auto* label = getNameLabel())
        label->setBounds (0, 0, w, a);

    meter->setBounds (0, a, w, meterHeight);
    volume->setBounds (a, a, a, meterHeight);
    // The volume slider lies in the middle column on top of the meter, so it has to be in front of
    // it.
    volume->toFront (false);
    pan->setBounds (0, h - 3 * a, w, a);
    power.setBounds (0, h - 2 * a, a, a);
    getMuteButton().setBounds (a, h - 2 * a, a, a);
    getSoloButton().setBounds (2 * a, h - 2 * a, a, a);
    out->setBounds (0, h - a, 3 * a, a);

    // Just outside the strip, as the list lays strips side by side: the menu is the way to delete.
    getDeleteButton().setBounds (3 * a, h - a, a, a);
    bevel.setBounds (getLocalBounds());
}

void BusGUI::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    const auto a = (float) look.rowHeight;
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.darkColour, 5.0f);

    // The lighter box lies behind the two bottom rows, the buttons and the output. It is left out
    // once the bus has gone.
    if (bus != nullptr)
        gui::TobbelLook::fillRoundedBox (g, 0.0f, (float) getHeight() - 2.0f * a, 3.0f * a, 2.0f * a,
                                         juce::Colour (0xff525150), 5.0f);
}

void BusGUI::paintOverChildren (juce::Graphics& g)
{
    paintDropAreas (g);

    // Drawn after the children, so the half-transparent dark layer dims the controls as well. A
    // selected strip stays bright; one whose bus has gone is dimmed whatever its selection.
    if (bus == nullptr || ! isSelected())
    {
        g.setColour (gui::TobbelLook::getInstance()->darkColour.withAlpha (0.5f));
        g.fillAll();
    }
}

} // namespace tarq::editors
