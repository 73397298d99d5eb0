// SPDX-License-Identifier: GPL-3.0-or-later
#include "MuteSoloButtons.h"

#include "TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::gui
{

namespace
{
    // Both buttons mirror a flag kept in a shared item and flip it on a click. Each one registers
    // with the item as a change listener, so a change made elsewhere comes back through the
    // callback, which copies the flag into the toggle state silently. The item is held weakly and
    // may die before its button, so the methods test it for null before use.
    juce::ChangeBroadcaster* broadcasterOf (routing::MuteSoloItem* item)
    {
        return item != nullptr ? static_cast<juce::ChangeBroadcaster*> (item) : nullptr;
    }
}

MuteButton::MuteButton (routing::MuteSoloItem* muteSoloItem)
    : IconButton ("power"), item (muteSoloItem)
{
    if (muteSoloItem != nullptr)
    {
        muteSoloItem->addChangeListener (this);
        refresh();
    }
    else
    {
        setActive (false);
    }
}

MuteButton::~MuteButton()
{
    if (auto* i = item.get())
        i->removeChangeListener (this);
}

void MuteButton::useMuteIcon()
{
    // Mode 0 lights the icon for the opposite of the mute flag, mode 1 for the flag itself: a
    // muted item is dark as "power" and lit as "mute".
    iconMode = 1;
    setIconName ("mute");
    refresh();
}

void MuteButton::refresh()
{
    if (auto* i = item.get())
        setToggleStateSilently (iconMode == 0 ? ! i->isMuted() : i->isMuted());

    updateColours();
}

void MuteButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* i = item.get(); i != nullptr && source == broadcasterOf (i))
        refresh();

    repaint();
}

void MuteButton::mouseUp (const juce::MouseEvent& e)
{
    auto* i = item.get();

    if (i == nullptr)
        return;

    const juce::ScopedLock sl (core::LockSource::findLock (*this));

    // With a history the flip runs as an action in its own transaction; without one the flag is
    // set directly and its listeners must be told here.
    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("toggle mute");
        history->perform (new routing::UndoAbleMutoSoloChange (*i));
    }
    else
    {
        i->setMuted (! i->isMuted());
        i->sendMuteSoloChange();
    }

    // Brings the toggle state up to date at once, whenever the item's change message may arrive.
    refresh();
    IconButton::mouseUp (e);
}

void MuteButton::paintOverChildren (juce::Graphics& g)
{
    // The tint marks an item that is soloed and muted at once, which the toggle state alone cannot
    // show.
    if (auto* i = item.get(); i != nullptr && i->isSoloed() && i->isMuted())
        g.fillAll (TobbelLook::getInstance()->highlightColour.withAlpha (0.5f));

    IconButton::paintOverChildren (g);
}

//==============================================================================
SoloButton::SoloButton (routing::MuteSoloItem* muteSoloItem)
    : IconButton ("solo"), item (muteSoloItem)
{
    setActive (muteSoloItem != nullptr);

    if (muteSoloItem != nullptr)
    {
        muteSoloItem->addChangeListener (this);
        // Takes over the solo state the item already has, since listening reports later changes
        // only.
        changeListenerCallback (broadcasterOf (muteSoloItem));
    }
}

SoloButton::~SoloButton()
{
    if (auto* i = item.get())
        i->removeChangeListener (this);
}

void SoloButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* i = item.get(); i != nullptr && source == broadcasterOf (i) && i->isSoloed() != getToggleState())
        setToggleStateSilently (i->isSoloed());

    repaint();
}

void SoloButton::mouseUp (const juce::MouseEvent& e)
{
    auto* i = item.get();

    if (i == nullptr)
        return;

    const juce::ScopedLock sl (core::LockSource::findLock (*this));
    i->setSoloed (! i->isSoloed());
    i->sendMuteSoloChange();
    IconButton::mouseUp (e);
}

} // namespace tarq::gui
