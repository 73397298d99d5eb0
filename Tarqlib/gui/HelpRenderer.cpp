// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpRenderer.h"

namespace tarq::gui
{

// Keeps at most one pending request, a component or a source, and hands it to the matching hook
// when the timer fires. Setting one pending pointer clears the other, so restart() only has to see
// whether either is left. The static functions look for the nearest renderer among the parents and
// call its member functions; an undelayed request goes straight to the hook without the timer.
HelpCompSource::~HelpCompSource()
{
    masterReference.clear();
}

//==============================================================================
HelpRenderer::~HelpRenderer()
{
    stopTimer();
}

void HelpRenderer::restart()
{
    // Starting a running timer begins its interval again, which is how a newer request pushes the
    // delay back.
    if (pendingComponent == nullptr && pendingSource == nullptr)
        stopTimer();
    else
        startTimer (juce::jmax (1, getHelpDelayMs()));
}

void HelpRenderer::requestHelpFor (juce::Component* component)
{
    pendingSource = nullptr;
    pendingComponent = component;
    restart();
}

void HelpRenderer::requestHelpComponent (HelpCompSource* source)
{
    pendingComponent = nullptr;
    pendingSource = source;
    restart();
}

HelpRenderer* HelpRenderer::findAbove (const juce::Component* component)
{
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (auto* renderer = dynamic_cast<HelpRenderer*> (c))
            return renderer;

    return nullptr;
}

void HelpRenderer::requestHelp (juce::Component* component, HelpCompSource* source, bool delayed)
{
    if (auto* renderer = findAbove (component))
    {
        if (delayed)
            renderer->requestHelpComponent (source);
        else
            renderer->showHelpComponent (source);
    }
}

void HelpRenderer::requestHelpCleared (juce::Component* component, HelpCompSource* source)
{
    if (auto* renderer = findAbove (component))
    {
        // A null source empties both pending pointers and stops the timer, so nothing can fire
        // after the hook below.
        renderer->requestHelpComponent (nullptr);
        renderer->clearHelpFrom (source);
    }
}

void HelpRenderer::requestValueEdit (juce::Component* component)
{
    if (auto* renderer = findAbove (component))
        renderer->editHelpValue (component);
}

void HelpRenderer::timerCallback()
{
    // Copied and cleared before the hooks run, so a request made from inside a hook is kept with
    // its own delay.
    const auto component = pendingComponent;
    const auto source = pendingSource;
    pendingComponent = nullptr;
    pendingSource = nullptr;
    stopTimer();

    if (auto* c = component.getComponent())
        showHelpFor (c);

    if (auto* s = source.get())
        showHelpComponent (s);
}

} // namespace tarq::gui
