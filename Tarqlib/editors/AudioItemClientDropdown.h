// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/routing/AudioItemClient.h"

namespace tarq::editors
{

/** The finder for item menus opened from a view: the history above the view when the menu
    answers, or a cancelled choice once the view has gone. */
routing::AudioItemClient::HistoryFinder historyAboveWhileShowing (juce::Component& view);

/** A small icon button that re-points an audio item client (a layer's output bus, the preview
    output) through the menu of its list's items: the items from last to first, "none" and "new".
    A release of either mouse button opens the menu; the button never fires a normal click. A
    choice is one undo step "change item" on the history found above the button when the menu
    answers. The client is not owned and held weakly: once it has gone, a click does nothing.
    [message thread] */
class AudioItemClientDropdown : public gui::IconButton,
                                public juce::ChangeListener
{
public:
    /** Shows the icon "link" until the owner sets another (setIconName). */
    explicit AudioItemClientDropdown (routing::AudioItemClient* client);
    ~AudioItemClientDropdown() override;

    routing::AudioItemClient* getClient() const                 { return clients.isEmpty() ? nullptr : clients.getFirst().get(); }

    /** Opens the first client's item menu. */
    void showMenu();

    void mouseUp (const juce::MouseEvent& e) override;

    /** The dropdown follows nothing. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    juce::Array<juce::WeakReference<routing::AudioItemClient>> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemClientDropdown)
};

} // namespace tarq::editors
