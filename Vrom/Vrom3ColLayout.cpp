// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom3ColLayout.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace vrom
{

//==============================================================================
LibraryBrowserStandIn::LibraryBrowserStandIn()
{
    setComponentID ("LibraryBrowser");
    addChildComponent (resizeBorder);
}

int LibraryBrowserStandIn::getPreferredWidth() const
{
    return 8 * tarq::gui::TobbelLook::getInstance()->rowHeight;
}

void LibraryBrowserStandIn::paint (juce::Graphics& g)
{
    const auto& look = *tarq::gui::TobbelLook::getInstance();
    g.fillAll (look.baseColour);
    g.setColour (look.dimTextColour);
    g.setFont (look.getFontForHeight ((float) look.rowHeight));
    g.drawText ("sample library", getLocalBounds().removeFromTop (look.rowHeight), juce::Justification::centred);
}

void LibraryBrowserStandIn::resized()
{
    resizeBorder.setBounds (getLocalBounds());
}

//==============================================================================
Vrom3ColLayout::Vrom3ColLayout (InstrumentControls& shown)
    : SimpleStrecher (false, false),
      instrument (&shown)
{
    setComponentID ("MainLayout");
    shown.getInstrumentBroadcaster().addChangeListener (this);

    resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    addAndMakeVisible (*resizeBorder);
    resizeBorder->setVisible (false);
    resizeBorder->setAlwaysOnTop (true);

    auto browser = std::make_unique<LibraryBrowserStandIn>();
    browser->getResizeBorder().setVisible (false);

    auto* frame = shown.getInstrumentProduct().getFrame();
    auto padGrid = std::make_unique<tarq::editors::PadGridGUI> (dynamic_cast<tarq::sampler::PadGrid*> (&shown.getPads()));
    padGrid->setComponentID ("PadGrid");
    auto busses = std::make_unique<tarq::gui::ListAndEditor> (shown.getBusses());
    busses->setIDs ("Busses");
    auto contextEditor = std::make_unique<tarq::gui::ContextEditor> (frame != nullptr ? &frame->getContextEditorManager() : nullptr);
    auto padEditor = std::make_unique<tarq::gui::AudioItemListEditorComp> (&shown.getPads());

    auto middle = std::make_unique<tarq::gui::SimpleStrecher> (true, false);
    middle->setComponentID ("MiddleBar");
    middle->addComponent (std::move (contextEditor), -0.2, -0.8, -0.2, false, true);
    middle->addComponent (std::move (padGrid), -0.2, -0.8, -0.8, false, true);

    auto right = std::make_unique<tarq::gui::SimpleStrecher> (true, false);
    right->setComponentID ("RightBar");
    right->addComponent (std::move (padEditor), -0.2, -0.8, -0.66, false, true);
    bussesPane = busses.get();
    right->addComponent (std::move (busses), -0.2, -0.8, -0.33, false, true);

    const auto h = (double) browser->getPreferredWidth();
    browserColumn = browser.get();
    middleBar = middle.get();
    rightBar = right.get();

    // The middle column takes what the others leave, so the layout always fills its width.
    addComponent (std::move (browser), h, h, h, false, true);
    addComponent (std::move (middle), -0.2, -0.8, 2.0 * h, true, true);
    addComponent (std::move (right), -0.2, -0.8, 1.5 * h, false, true);

    changeListenerCallback (nullptr);
}

Vrom3ColLayout::~Vrom3ColLayout()
{
    if (auto* i = instrument.get())
        i->getInstrumentBroadcaster().removeChangeListener (this);

    resizeBorder.reset();
}

void Vrom3ColLayout::resized()
{
    SimpleStrecher::resized();

    if (resizeBorder != nullptr)
        resizeBorder->setBounds (getLocalBounds());
}

void Vrom3ColLayout::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* i = instrument.get();

    if (i == nullptr)
        return;

    if (auto* browser = browserColumn.getComponent())
        browser->setVisible (i->getGUIState().browserVisible);

    if (auto* busses = bussesPane.getComponent())
        busses->setVisible (i->areBussesVisible());
}

} // namespace vrom
