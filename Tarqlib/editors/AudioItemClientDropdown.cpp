// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemClientDropdown.h"

#include "Tarqlib/core/HistorySource.h"

namespace tarq::editors
{

// Opens an audio item client's menu in place of a button click. The finder made here is handed to
// the menu and looks for the history only when called; its false return means the view has gone.
routing::AudioItemClient::HistoryFinder historyAboveWhileShowing (juce::Component& view)
{
    juce::Component::SafePointer<juce::Component> self (&view);

    return [self] (core::TarqHistory*& history)
    {
        if (self == nullptr)
            return false;

        history = core::HistorySource::findHistory (self.getComponent());
        return true;
    };
}

AudioItemClientDropdown::AudioItemClientDropdown (routing::AudioItemClient* client)
    : IconButton ("link")
{
    clients.add (client);
}

AudioItemClientDropdown::~AudioItemClientDropdown() = default;

void AudioItemClientDropdown::showMenu()
{
    auto* client = getClient();

    if (client == nullptr)
        return;

    client->showItemMenu (historyAboveWhileShowing (*this), "change item");
}

void AudioItemClientDropdown::mouseUp (const juce::MouseEvent& e)
{
    // The button's own release would fire a click: the menu takes its place.
    setState (isMouseOver() ? buttonOver : buttonNormal);

    // A drag released outside the button cancels; one that ends inside still opens the menu.
    if (e.mouseWasDraggedSinceMouseDown() && ! contains (e.getPosition()))
        return;

    showMenu();
}

} // namespace tarq::editors
