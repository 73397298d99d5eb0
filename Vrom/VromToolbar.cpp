// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromToolbar.h"

#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace vrom
{

namespace
{
    // Called while the base class is being constructed, before the toolbar's own members exist, so
    // it works from the constructor's argument alone.
    tarq::frame::TarqFrame& frameOf (InstrumentControls& instrument)
    {
        auto* frame = instrument.getInstrumentProduct().getFrame();
        jassert (frame != nullptr);
        return *frame;
    }
}

VromToolbar::VromToolbar (InstrumentControls& shown)
    : FrameToolbar (frameOf (shown)),
      midiChannelSlider (shown.getMidiChannel(), juce::String(), false),
      instrument (&shown)
{
    browserButton.setComponentID ("BrowserButton");
    mixerButton.setComponentID ("MixerButton");
    midiSelectButton.setComponentID ("MidiSelectButton");

    for (auto* button : { &browserButton, &mixerButton, &midiSelectButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    addAndMakeVisible (midiChannelSlider);
    midiChannelSlider.setIconName ("midiChannel");

    // The callback ignores its source, so calling it by hand with null gives the switches their
    // toggle states before the first change message arrives.
    changeListenerCallback (nullptr);
    shown.getInstrumentBroadcaster().addChangeListener (this);
}

VromToolbar::~VromToolbar()
{
    // The reference is weak: when the instrument was destroyed before the toolbar, it yields null
    // and there is no broadcaster left to leave.
    if (auto* i = instrument.get())
        i->getInstrumentBroadcaster().removeChangeListener (this);

    for (auto* button : { &browserButton, &mixerButton, &midiSelectButton })
        button->removeListener (this);
}

void VromToolbar::resized()
{
    const auto w = getWidth(), h = getHeight();
    juce::Component* const row[] = { &getPowerSwitch(), &getSettingsButton(), &browserButton, &mixerButton,
                                     &midiSelectButton, &midiChannelSlider };
    int x = 0;

    // Each control gets a square cell as wide as the toolbar is high: at height 30 the six cells
    // end at x = 180.
    for (auto* c : row)
    {
        c->setBounds (x, 0, h, h);
        x += h;
    }

    getLogoButton().setBounds (w - h, 0, h, h);
    getHelpSwitch().setBounds (w - 2 * h, 0, h, h);

    if (auto* bar = getPresetBar())
    {
        bar->setBounds (x, 0, tarq::gui::TobbelLook::getInstance()->widthUnit * 20, h);
        x = bar->getRight();
    }
    else
    {
        x = getSettingsButton().getRight();
    }

    // The history takes the space between x and the two cells at the right edge. At width 800 and
    // height 30, with a preset bar ending at 500, that is 800 - 500 - 60 = 240; a narrow toolbar
    // gives 0 instead of a negative width.
    if (getHistoryPanel().isVisible())
        getHistoryPanel().setBounds (x, 0, juce::jmax (0, w - x - 2 * h), h);
}

void VromToolbar::buttonClicked (juce::Button* button)
{
    auto* i = instrument.get();

    // Clicks on the inherited controls go to the base class, and so does every click once the
    // instrument is gone.
    if (i == nullptr || (button != &browserButton && button != &mixerButton && button != &midiSelectButton))
    {
        FrameToolbar::buttonClicked (button);
        return;
    }

    if (button == &browserButton)
    {
        // The flag is a plain field that notifies nobody, so the change message has to be sent
        // here; it also brings this toolbar's toggle state up to date.
        auto& state = i->getGUIState();
        state.browserVisible = ! state.browserVisible;
        i->getInstrumentBroadcaster().sendChangeMessage();
    }
    else if (button == &mixerButton)
    {
        i->setBussesVisible (! i->areBussesVisible());
    }
    else
    {
        i->setMidiSelectOn (! i->isMidiSelectOn());
    }
}

void VromToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
    auto* i = instrument.get();

    if (i == nullptr)
        return;

    const std::pair<tarq::gui::IconButton*, bool> toggles[] = {
        { &browserButton, i->getGUIState().browserVisible },
        { &mixerButton, i->areBussesVisible() },
        { &midiSelectButton, i->isMidiSelectOn() },
    };

    for (const auto& [button, on] : toggles)
        if (button->getToggleState() != on)
            button->setToggleStateSilently (on);
}

} // namespace vrom
