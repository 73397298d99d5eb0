// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietRepaintCheck.h"

namespace tarq::eqgui
{

QuietRepaintCheck::QuietRepaintCheck (juce::Component& shown, std::function<void()> lookAtStates)
    : juce::ComponentMovementWatcher (&shown),
      editor (&shown),
      look (std::move (lookAtStates))
{
    follow();
}

QuietRepaintCheck::~QuietRepaintCheck()
{
    stopTimer();
}

void QuietRepaintCheck::follow()
{
    auto* e = editor.getComponent();

    if (e != nullptr && e->isShowing())
    {
        if (! isTimerRunning())
            startTimerHz (4);
    }
    else
    {
        stopTimer();
    }
}

void QuietRepaintCheck::checkNow()
{
    ++checks;

    if (look)
        look();
}

void QuietRepaintCheck::timerCallback()
{
    // Hidden or taken off the screen, the watcher has stopped the timer; a minimised window
    // gives no such message, so the tick only skips its look there and resumes once restored.
    auto* e = editor.getComponent();

    if (e == nullptr)
        stopTimer();
    else if (e->isShowing())
        checkNow();
}

} // namespace tarq::eqgui
