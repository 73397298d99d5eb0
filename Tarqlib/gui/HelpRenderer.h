// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{

/** A control that supplies its own help panel for the help bar (a parameter slider shows the
    parameter's help panel). Renderers hold it by weak reference: one deleted while its request
    is pending shows nothing. */
class HelpCompSource
{
public:
    /** A new help panel that the caller owns, or null. */
    virtual std::unique_ptr<juce::Component> createHelpComponent() = 0;
    virtual ~HelpCompSource();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (HelpCompSource)
};

/** What shows help: the editor window for the whole editor, the help bar for the controls inside
    it (whose hooks do nothing, so controls in the bar never replace its content). Requests are
    delayed: each one restarts the delay, so a quick sweep over several controls shows only the
    last. Controls reach the renderer above them with requestHelp() and requestValueEdit().
    [message thread]
*/
class HelpRenderer : private juce::Timer
{
public:
    HelpRenderer() = default;
    ~HelpRenderer() override;

    /** Shows the component's help after the delay (dropping a pending help source); null cancels. */
    void requestHelpFor (juce::Component* component);

    /** Shows the source's panel after the delay (dropping a pending component); null cancels. */
    void requestHelpComponent (HelpCompSource* source);

    /** Asks the nearest renderer above the component (from its parent up) to show the source's
        panel, after the delay or at once. Without a renderer nothing happens. */
    static void requestHelp (juce::Component* component, HelpCompSource* source, bool delayed);

    /** Asks the nearest renderer above the component to edit the value it shows. */
    static void requestValueEdit (juce::Component* component);

    /** Tells the nearest renderer above the component that the mouse left the control of the
        source: a pending request goes, and the source's panel, when shown, is taken away unless
        the user is typing into it. */
    static void requestHelpCleared (juce::Component* component, HelpCompSource* source);

    /** The nearest renderer among the component's parents (not the component itself), or null. */
    static HelpRenderer* findAbove (const juce::Component* component);

    /** Whether a request is waiting for its delay to pass. */
    bool hasPendingRequest() const noexcept     { return isTimerRunning(); }

protected:
    virtual void showHelpFor (juce::Component*) {}
    virtual void showHelpComponent (HelpCompSource*) {}
    virtual void editHelpValue (juce::Component*) {}
    virtual void clearHelpFrom (HelpCompSource*) {}
    virtual int getHelpDelayMs()                { return 500; }

private:
    void timerCallback() override;
    void restart();

    juce::Component::SafePointer<juce::Component> pendingComponent;
    juce::WeakReference<HelpCompSource> pendingSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpRenderer)
};

} // namespace tarq::gui
