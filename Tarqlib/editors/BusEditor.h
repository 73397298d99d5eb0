// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MultiFxChainUI.h"

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/Send.h"

namespace tarq::gui
{
class SimpleStrecher;
class UIControllButton;
}

namespace tarq::editors
{

class SendGUI;

/** The sends that arrive at one bus, one 24-pixel strip each, in the order of the bus's
    clients: only sends whose sending list still exists and is shown. The strips are made anew
    only when the shown sends change (their number, any of them, a shown flag); other messages
    of the bus and its send notices only repaint, so a gesture on a strip survives them.
    Holds the bus and the sends weakly. [message thread]
*/
class Receives : public juce::Component,
                 public juce::ChangeListener
{
public:
    explicit Receives (routing::Bus& bus);
    ~Receives() override;

    /** The sends that have a strip now, in order. */
    juce::Array<routing::Send*> getShownSends() const;

    /** The sends that should have a strip: the bus's clients that are sends of a live, shown list. */
    juce::Array<routing::Send*> findSendsToShow() const;

    /** Makes the strips anew when the sends to show differ from the shown ones; answers whether it did. */
    bool rebuild();

    int getNumRebuilds() const noexcept                         { return rebuilds; }
    int getNumStrips() const                                    { return strips.size(); }
    SendGUI* getStrip (int index) const                         { return strips[index]; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

private:
    juce::WeakReference<routing::Bus> bus;
    juce::OwnedArray<SendGUI> strips;
    juce::Array<juce::WeakReference<routing::Send>> shown;
    gui::BevelOverlayComp bevel;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Receives)
};

/** The context editor of a bus: its name and the eye button that shows or hides the receives,
    over a stretcher that holds the receives and the bus's effect chain. The eye's choice lives
    in the UI state, so a new editor of the bus keeps it. Holds the bus weakly. [message thread]
*/
class BusEditor : public gui::AudioItemComp
{
public:
    explicit BusEditor (routing::Bus& bus);
    ~BusEditor() override;

    routing::Bus* getBus() const                                { return bus.get(); }
    Receives* getReceives() const                               { return receives.getComponent(); }
    MultiFxChainUI* getChainView() const                        { return chainView.getComponent(); }
    gui::UIControllButton& getEyeButton() noexcept              { return *eye; }
    gui::SimpleStrecher& getStretcher() noexcept                { return *stretcher; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<routing::Bus> bus;
    juce::Component::SafePointer<Receives> receives;
    juce::Component::SafePointer<MultiFxChainUI> chainView;
    std::unique_ptr<gui::UIControllButton> eye;
    std::unique_ptr<gui::SimpleStrecher> stretcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusEditor)
};

} // namespace tarq::editors
