// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarq::eqgui
{

/** The quiet-repaint check of an EQ editor: four times a second, while the editor shows, it
    calls the editor's look at the states that its audio-driven views follow (the dynamic bands'
    gains, the analysers' new-data flags), which wakes a view whose data moved. It repaints
    nothing itself, and it stops as soon as the editor, or one of its parents, no longer shows.
    [message thread]
*/
class QuietRepaintCheck : private juce::ComponentMovementWatcher,
                          private juce::Timer
{
public:
    QuietRepaintCheck (juce::Component& editor, std::function<void()> look);
    ~QuietRepaintCheck() override;

    /** Whether the check's timer runs. */
    bool isChecking() const                                 { return isTimerRunning(); }

    /** One tick of the check, now. */
    void checkNow();

    /** How often the check looked (a test's view of its work). */
    int getNumChecks() const noexcept                       { return checks; }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override                    { follow(); }
    void componentVisibilityChanged() override              { follow(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void timerCallback() override;
    void follow();

    juce::Component::SafePointer<juce::Component> editor;
    std::function<void()> look;
    int checks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuietRepaintCheck)
};

} // namespace tarq::eqgui
