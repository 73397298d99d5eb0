// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The editor's one floating popup: a borderless desktop window that shows one content component
    centred under an anchor control, fades in and out through the desktop's animator and fades away
    one second after the mouse has left it. It lives outside the editor's component tree, so it
    answers the history and lock look-ups of its content through its anchor.

    Threading: [message thread]; getInstance() may run on any thread.
*/
class CompPopup : public juce::DeletedAtShutdown,
                  public juce::Component,
                  public juce::Timer,
                  public juce::ChangeListener,
                  public juce::ComponentListener,
                  public core::LockSource,
                  public core::HistorySource
{
public:
    /** The alpha of a shown popup. */
    static constexpr float shownAlpha = 0.7f;
    /** How long fades and moves take. */
    static constexpr int fadeMs = 500;
    /** The hide countdown after the mouse has left the popup. */
    static constexpr int hideDelayMs = 1000;

    /** The shared popup, made on first use; null only when asked from inside its construction. */
    static CompPopup* getInstance();

    /** The shared popup if it exists (never makes one). */
    static CompPopup* getInstanceWithoutCreating();

    ~CompPopup() override;

    /** Shows content (owned from now on; the previous content is deleted) against the anchor. A
        null content keeps the current one, a null anchor the previous one. */
    static void showFor (juce::Component* content, juce::Component* anchor);

    /** A delay above 0 starts the hide countdown, 0 fades out at once; nothing when no popup exists. */
    static void hide (int delayMs);

    /** Places the popup centred under its anchor and fades it in (or keeps it shown). Without
        content or with the anchor gone it fades out instead. */
    void updatePosition();

    /** Fades out over 500 ms and hides at the end; clicks are ignored from now on. */
    void fadeOut();

    /** The shown content (the first child), or null. */
    juce::Component* getContent() const noexcept        { return getChildComponent (0); }
    juce::Component* getAnchor() const noexcept         { return anchor.getComponent(); }
    float getTargetAlpha() const noexcept               { return targetAlpha; }

    /** Where the popup goes for the current content and anchor (screen coordinates). */
    juce::Rectangle<int> getTargetBounds() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    /** The anchor going fades the popup out. */
    void componentBeingDeleted (juce::Component& component) override;

    /** The anchor's history; null once the anchor has gone. */
    core::TarqHistory* getHistory() override;
    /** The anchor's lock; the process-wide fallback lock once the anchor has gone. */
    juce::CriticalSection& getLock() override;

private:
    CompPopup();

    void listenToContentMouse (bool shouldListen);
    void deleteContent (juce::Component* except);

    float targetAlpha = 0.0f;
    juce::Component::SafePointer<juce::Component> anchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompPopup)
};

} // namespace tarq::gui
