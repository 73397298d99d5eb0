// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusEditor.h"

#include "MultiFxChainUI.h"
#include "SendGUI.h"

#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UIControllButton.h"
#include "Tarqlib/routing/Sends.h"

namespace tarq::editors
{

Receives::Receives (routing::Bus& b)
    : bus (&b)
{
    setComponentID ("BusEditor.Receives");
    // The bevel covers the whole component, so it must let the mouse through to the strips.
    bevel.setInterceptsMouseClicks (false, false);
    bevel.setAlwaysOnTop (true);
    addAndMakeVisible (bevel);

    b.addChangeListener (this);
    // The bus has a separate broadcaster for its receives; both lead to the same rebuild(), which
    // sorts out whether anything relevant changed.
    b.getReceiveBroadcaster().addChangeListener (this);
    rebuild();
}

Receives::~Receives()
{
    if (auto* b = bus.get())
    {
        b->removeChangeListener (this);
        b->getReceiveBroadcaster().removeChangeListener (this);
    }
}

// Walks the bus's clients in order and keeps those that are sends with an owner list that is
// present and selected. Clients of other types drop out at the cast, and no entry of the result is
// null.
juce::Array<routing::Send*> Receives::findSendsToShow() const
{
    juce::Array<routing::Send*> sends;

    if (auto* b = bus.get())
        for (auto* client : b->getClients())
            if (auto* send = dynamic_cast<routing::Send*> (client))
                if (auto* owner = send->getOwnerList(); owner != nullptr && owner->isSelected())
                    sends.add (send);

    return sends;
}

juce::Array<routing::Send*> Receives::getShownSends() const
{
    juce::Array<routing::Send*> sends;

    // A send that has gone stays in the result as null. Since findSendsToShow() never yields null,
    // rebuild() then sees a difference and replaces the strips.
    for (auto& s : shown)
        sends.add (s.get());

    return sends;
}

bool Receives::rebuild()
{
    const auto wanted = findSendsToShow();

    // The lists are compared by identity and order, so the same sends in another order also cause
    // new strips.
    if (wanted == getShownSends() && strips.size() == wanted.size())
    {
        repaint();
        return false;
    }

    strips.clear();
    // Both arrays are emptied and refilled together, which keeps strip i matched to shown send i.
    shown.clear();

    for (auto* send : wanted)
    {
        auto* strip = strips.add (new SendGUI (*send, send->getSenderName()));
        addAndMakeVisible (strip);
        shown.add (send);
    }

    ++rebuilds;
    // The new strips were added after the bevel, so it is raised again.
    bevel.toFront (false);
    // Called directly because the component's own size has not changed and no resize would follow
    // by itself.
    resized();
    return true;
}

void Receives::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void Receives::resized()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;

    // Strips are squares' width apart: with a row height of 24 the third one starts at x = 48 and
    // takes the full height.
    for (int i = 0; i < strips.size(); ++i)
        strips.getUnchecked (i)->setBounds (i * a, 0, a, getHeight());

    bevel.setBounds (getLocalBounds());
}

//==============================================================================
BusEditor::BusEditor (routing::Bus& b)
    : gui::AudioItemComp (b),
      bus (&b)
{
    setComponentID ("BusEditor");

    auto ownReceives = std::make_unique<Receives> (b);
    auto chain = std::make_unique<MultiFxChainUI> (b);
    chain->getRowViewPort().setComponentID ("busFX");
    // The plain pointers are taken before the move hands both components to the stretcher. They
    // are kept as SafePointers, which turn null if the stretcher deletes its content.
    receives = ownReceives.get();
    chainView = chain.get();

    stretcher = std::make_unique<gui::SimpleStrecher> (true, false);
    stretcher->setComponentID ("BusEditorStrecher");
    stretcher->addComponent (std::move (ownReceives), -0.2, -0.8, -0.2, false, true);
    stretcher->addComponent (std::move (chain), -0.2, -0.8, -0.8, false, true);
    addAndMakeVisible (*stretcher);

    // The first argument is the same text as the component ID that Receives gives itself.
    eye = std::make_unique<gui::UIControllButton> ("BusEditor.Receives", true, "eye");
    eye->setComponentID ("eye");
    addAndMakeVisible (*eye);
}

BusEditor::~BusEditor() = default;

void BusEditor::resized()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();
    const auto h = getHeight();

    // Empty bounds take the inherited drop areas out of use in this editor; the delete, mute and
    // solo buttons below get the same treatment.
    dropAreas[0]->bounds = {};
    dropAreas[1]->bounds = {};

    if (auto* label = getNameLabel())
        label->setBounds (0, 0, juce::jmax (0, w - a), a);

    // With a width of 200 and a row height of 24, the name gets 176 pixels and the eye the last
    // 24; the stretcher starts at y = 24. The lower limit of 0 avoids negative sizes in a tiny
    // editor.
    eye->setBounds (w - a, 0, a, a);
    stretcher->setBounds (0, a, w, juce::jmax (0, h - a));

    getDeleteButton().setBounds ({});
    getMuteButton().setBounds ({});
    getSoloButton().setBounds ({});
}

void BusEditor::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.darkColour, 5.0f);
}

} // namespace tarq::editors
