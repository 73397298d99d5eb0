// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconButton.h"

#include "Tarqlib/routing/MuteSolo.h"

namespace tarq::gui
{

/** Shows and toggles the mute flag of an item: icon "power" lit while it sounds, or (after
    useMuteIcon()) icon "mute" lit while it is muted. A click is one undo step "toggle mute" on
    the history above, under the lock above. Without an item the button is faded and deaf.
    [message thread] */
class MuteButton : public IconButton,
                   public juce::ChangeListener
{
public:
    explicit MuteButton (routing::MuteSoloItem* item);
    ~MuteButton() override;

    void useMuteIcon();
    routing::MuteSoloItem* getItem() const              { return item.get(); }

    void refresh();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::WeakReference<routing::MuteSoloItem> item;
    int iconMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteButton)
};

/** Shows and toggles the solo flag of an item (not undoable); an exclusive solo set un-solos the
    others. Without an item the button is faded and deaf. [message thread] */
class SoloButton : public IconButton,
                   public juce::ChangeListener
{
public:
    explicit SoloButton (routing::MuteSoloItem* item);
    ~SoloButton() override;

    routing::MuteSoloItem* getItem() const              { return item.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<routing::MuteSoloItem> item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoloButton)
};

} // namespace tarq::gui
