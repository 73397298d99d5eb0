// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubChainUI.h"

#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Shows a sub-chain as an effect row with a view of its inner chain below the connections. The
// nested view sets its own height; the watcher hears each resize and calls fitHeight(), which
// needs getWantedHeight() to add the nested height to the base row's. resized() therefore sets the
// nested view's position and width but hands its height back unchanged. Mouse handlers pass an
// event to the base row only when it did not start in the nested view.
SubChainUI::SubChainUI (fx::MultiFXSubChain& s)
    : MultiFXChainElemtGUI (s),
      subChain (&s)
{
    nested = std::make_unique<MultiFxChainUI> (s.getNestedChain());
    nested->setComponentID ("nested");
    nested->setMaxHeight (-1);
    addAndMakeVisible (*nested);
    nested->addComponentListener (&watcher);
    // The nested view may already have got its height before the watcher was attached, so the
    // first fit is asked for by hand.
    fitHeight();
}

SubChainUI::~SubChainUI()
{
    // The watcher is declared after the nested view and so is destroyed before it; left
    // registered, the view would keep a dangling listener.
    nested->removeComponentListener (&watcher);
}

fx::MultiFXSubChain* SubChainUI::getSubChain() const
{
    return dynamic_cast<fx::MultiFXSubChain*> (subChain.get());
}

int SubChainUI::getWantedHeight() const
{
    return MultiFXChainElemtGUI::getWantedHeight() + (nested != nullptr ? nested->getHeight() : 0);
}

bool SubChainUI::isInsideNested (const juce::MouseEvent& e) const
{
    // originalComponent is the component first hit, even if a mouse listener relayed the event, so
    // deeper children of the nested view are recognised too.
    return e.originalComponent != nullptr
        && (e.originalComponent == nested.get() || nested->isParentOf (e.originalComponent));
}

void SubChainUI::mouseDown (const juce::MouseEvent& e)
{
    if (! isInsideNested (e))
        MultiFXChainElemtGUI::mouseDown (e);
}

void SubChainUI::mouseDrag (const juce::MouseEvent& e)
{
    if (! isInsideNested (e))
        MultiFXChainElemtGUI::mouseDrag (e);
}

void SubChainUI::mouseUp (const juce::MouseEvent& e)
{
    if (! isInsideNested (e))
        MultiFXChainElemtGUI::mouseUp (e);
}

void SubChainUI::resized()
{
    MultiFXChainElemtGUI::resized();

    if (nested == nullptr)
        return;

    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    // With a row height of 20 and a width of 300 the view starts at x = 20 and is 240 wide, which
    // leaves 40 on the right.
    nested->setBounds (h, getConnectionList().getBottom(), juce::jmax (0, getWidth() - 3 * h), nested->getHeight());
}

void SubChainUI::paintOverChildren (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    const auto h = (float) look.rowHeight;
    look.drawGradientBox (g, h, (float) getConnectionList().getBottom(), (float) getWidth() - h,
                          (float) nested->getHeight(), 10.0f, 5.0f, juce::Colour (0xff525150));
}

} // namespace tarq::editors
