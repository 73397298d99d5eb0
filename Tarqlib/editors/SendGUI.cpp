// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/routing/MuteSolo.h"
#include "Tarqlib/routing/Sends.h"

namespace tarq::editors
{

// Shows a send as a gain slider that also toggles mute, inside a strip with a mute button. The
// inner slider listens to the send and darkens itself while the send is muted. The outer strip
// listens to the slider's mouse events as well as its own, and highlights the list that owns the
// send while the pointer is over either. Both hold the send weakly.
SendGUI2::SendGUI2 (routing::Send& s, const juce::String& label)
    : gui::ToolbarSlider (&s.getGainParameter(), label, false),
      send (&s)
{
    s.addChangeListener (this);
}

SendGUI2::~SendGUI2()
{
    if (auto* s = send.get())
        s->removeChangeListener (this);
}

void SendGUI2::toggleMute()
{
    auto* s = send.get();

    if (s == nullptr)
        return;

    // The lock is held over the mute change and the message that follows it, on both paths below.
    const juce::ScopedLock sl (core::LockSource::findLock (*this));

    // With a history, the change is made by performing an undoable action in its own transaction.
    // Without one, the send is switched directly and the message sent by hand.
    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("toggle mute");
        history->perform (new routing::UndoAbleMutoSoloChange (*s));
    }
    else
    {
        s->setMuted (! s->isMuted());
        s->sendMuteSoloChange();
    }

    repaint();
}

void SendGUI2::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The slider's base class receives its own messages through this same callback, so those from
    // other sources must be passed on.
    if (source == send.get())
        repaint();
    else
        gui::ToolbarSlider::changeListenerCallback (source);
}

void SendGUI2::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // Only a click toggles mute: a Shift drag is the slider's fine drag and ends as its gesture.
    if (e.mods.isShiftDown() && juce::roundToInt (e.getDistanceFromDragStart()) == 0)
    {
        toggleMute();
        return;
    }

    gui::ToolbarSlider::mouseUp (e);
}

void SendGUI2::paintOverChildren (juce::Graphics& g)
{
    gui::ToolbarSlider::paintOverChildren (g);

    // Drawn after the base class, so the dark layer also covers the slider's own drawing.
    if (auto* s = send.get(); s != nullptr && s->isMuted())
    {
        g.setColour (gui::TobbelLook::getInstance()->darkColour.withAlpha (0.75f));
        g.fillAll();
    }
}

//==============================================================================
SendGUI::SendGUI (routing::Send& s, const juce::String& label)
    : gui::AudioItemComp (s),
      send (&s)
{
    level = std::make_unique<SendGUI2> (s, label);
    level->setComponentID ("level");
    addAndMakeVisible (*level);
    // The pointer's entry to and exit from the slider also reach this strip, which would otherwise
    // miss a pointer that leaves straight from the slider.
    level->addMouseListener (this, false);

    getMuteButton().setComponentID ("mute");

    // An empty kind leaves the button's icon as it is.
    if (const auto kind = s.getSourceKind(); kind.isNotEmpty())
        getMuteButton().setIconName (kind);
}

SendGUI::~SendGUI()
{
    if (level != nullptr)
        level->removeMouseListener (this);

    // A strip deleted under the pointer gets no mouseExit(), so the highlight is cleared here.
    setSenderHighlighted (false);
}

void SendGUI::setSenderHighlighted (bool shouldBeHighlighted)
{
    auto* s = send.get();
    auto* owner = s != nullptr ? s->getOwnerList() : nullptr;

    // A send that has gone or has no owner is skipped, and an unchanged state sends no message, so
    // moves between strip and slider cause no repeats.
    if (owner == nullptr || owner->isHighlighted() == shouldBeHighlighted)
        return;

    owner->setHighlighted (shouldBeHighlighted);
    owner->sendChangeMessage();
}

void SendGUI::mouseEnter (const juce::MouseEvent&)
{
    setSenderHighlighted (true);
}

void SendGUI::mouseExit (const juce::MouseEvent&)
{
    // Moving onto the level slider stays inside the strip.
    if (! isMouseOver (true))
        setSenderHighlighted (false);
}

void SendGUI::resized()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    getMuteButton().setBounds (0, 0, a, a);
    // The slider takes the height below the button row, or none if the strip is lower than one
    // row.
    level->setBounds (0, a, getWidth(), juce::jmax (0, getHeight() - a));

    // Empty bounds keep the inherited name label, delete button and solo button out of view
    // without removing them.
    if (auto* label = getNameLabel())
        label->setBounds ({});

    getDeleteButton().setBounds ({});
    getSoloButton().setBounds ({});
}

void SendGUI::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look.baseColour, 5.0f);
}

} // namespace tarq::editors
