// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplitChainUI.h"

#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Adds two chain views, their solo buttons and a type knob to the inherited effect row. A lane
// that changes its size reports through watcher, which calls fitHeight(); getWantedHeight()
// supplies the sum of the inherited part and both lanes, and resized() stacks them. The mouse
// handlers pass on only events that began outside the lanes.
SplitChainUI::SplitChainUI (fx::SplitChain& s)
    : MultiFXChainElemtGUI (s),
      splitChain (&s)
{
    laneA = std::make_unique<MultiFxChainUI> (s.getBranchA());
    laneB = std::make_unique<MultiFxChainUI> (s.getBranchB());

    for (auto [lane, name] : { std::pair { laneA.get(), "A" }, std::pair { laneB.get(), "B" } })
    {
        lane->setComponentID (juce::String ("lane") + name);
        lane->getTitleButton().setButtonText (name);
        lane->setMaxHeight (-1);
    }

    typeKnob = std::make_unique<gui::ToolbarSlider> (&s.getTypeParameter(), juce::String(), false);
    typeKnob->setComponentID ("type");
    addAndMakeVisible (*typeKnob);
    addAndMakeVisible (*laneA);
    addAndMakeVisible (*laneB);

    soloA = std::make_unique<gui::SoloButton> (&s.getBranchA());
    soloB = std::make_unique<gui::SoloButton> (&s.getBranchB());

    for (auto [solo, name] : { std::pair { soloA.get(), "A" }, std::pair { soloB.get(), "B" } })
    {
        solo->setComponentID (juce::String ("solo") + name);
        solo->setButtonText (name);
        solo->setIconName (name);
        addAndMakeVisible (*solo);
        solo->addListener (this);
    }

    // The row listens to no child's mouse: presses inside a lane never reach it.
    laneA->addComponentListener (&watcher);
    laneB->addComponentListener (&watcher);
    fitHeight();
}

SplitChainUI::~SplitChainUI()
{
    // watcher is declared after the lanes and is destroyed before them, so it must be unregistered
    // while both still exist.
    laneA->removeComponentListener (&watcher);
    laneB->removeComponentListener (&watcher);
    soloA->removeListener (this);
    soloB->removeListener (this);
}

fx::SplitChain* SplitChainUI::getSplitChain() const
{
    return dynamic_cast<fx::SplitChain*> (splitChain.get());
}

int SplitChainUI::getWantedHeight() const
{
    // The lanes count only once they have been created. An inherited height of 60 with lanes of 40
    // and 80 gives 180.
    return MultiFXChainElemtGUI::getWantedHeight() + (laneA != nullptr ? laneA->getHeight() + laneB->getHeight() : 0);
}

void SplitChainUI::buttonClicked (juce::Button* button)
{
    // The solo buttons switch their lane themselves; the row only lays out again.
    if (button == soloA.get() || button == soloB.get())
        resized();
    else
        MultiFXChainElemtGUI::buttonClicked (button);
}

bool SplitChainUI::isInsideLane (const juce::MouseEvent& e) const
{
    // originalComponent is where the event first occurred, even if a listener passed it on.
    // isParentOf() also covers children nested deeper in a lane.
    auto* c = e.originalComponent;

    for (auto* lane : { laneA.get(), laneB.get() })
        if (c != nullptr && (c == lane || lane->isParentOf (c)))
            return true;

    return false;
}

void SplitChainUI::mouseDown (const juce::MouseEvent& e)
{
    // Press, drag and release use the same test, so the inherited code gets a gesture either whole
    // or not at all.
    if (! isInsideLane (e))
        MultiFXChainElemtGUI::mouseDown (e);
}

void SplitChainUI::mouseDrag (const juce::MouseEvent& e)
{
    if (! isInsideLane (e))
        MultiFXChainElemtGUI::mouseDrag (e);
}

void SplitChainUI::mouseUp (const juce::MouseEvent& e)
{
    if (! isInsideLane (e))
        MultiFXChainElemtGUI::mouseUp (e);
}

void SplitChainUI::resized()
{
    // The inherited layout goes first: the name is then narrowed, and the lanes start at the
    // bottom of the connection list.
    MultiFXChainElemtGUI::resized();

    if (laneA == nullptr)
        return;

    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();

    // With w = 400 and h = 20 the name spans 20 to 300, the solo buttons start at 300 and 320 and
    // the knob at 340; the last two cells are left alone.
    soloA->setBounds (w - 5 * h, 0, h, h);
    soloB->setBounds (w - 4 * h, 0, h, h);
    typeKnob->setBounds (w - 3 * h, 0, h, h);

    // The name ends before the solo buttons, so that its text and rename clicks stay clear of them.
    if (auto* label = getNameLabel())
        label->setBounds (h, 0, juce::jmax (0, w - 6 * h), h);

    const auto top = getConnectionList().getBottom();
    const auto laneWidth = juce::jmax (0, w - 3 * h);
    // Each lane keeps its own height. A must be placed before B, whose top is A's new bottom.
    laneA->setBounds (h, top, laneWidth, laneA->getHeight());
    laneB->setBounds (h, laneA->getBottom(), laneWidth, laneB->getHeight());
}

} // namespace tarq::editors
