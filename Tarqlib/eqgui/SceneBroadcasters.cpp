// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneBroadcasters.h"

#include "Tarqlib/eq/EQScenes.h"

namespace tarq::eqgui
{

// Collects the change sources of a curve view, which followBroadcasters() then joins or leaves.
// The array owns nothing, so its sources must outlive its use. Scene, owner and editor instance
// together give six entries, two nulls none.
juce::Array<juce::ChangeBroadcaster*> getSceneBroadcasters (eq::EQScene* scene, eq::EQScenes* editorInstance)
{
    juce::Array<juce::ChangeBroadcaster*> sources;

    if (scene != nullptr)
    {
        sources.addArray (juce::Array<juce::ChangeBroadcaster*> { scene, &scene->getViewSwitches(), &scene->getProcSwitches(),
                                                                  &scene->getBypassParameter() });

        if (auto* owner = scene->getOwner())
            sources.add (owner);
    }

    if (editorInstance != nullptr)
        sources.add (&editorInstance->getChildren().getCurveSelection());

    return sources;
}

void followBroadcasters (juce::ChangeListener& listener, const juce::Array<juce::ChangeBroadcaster*>& sources, bool start)
{
    for (auto* source : sources)
    {
        // Leave with the array used for joining: one collected after the scene's owner changed
        // would miss the former owner.
        if (start)
            source->addChangeListener (&listener);
        else
            source->removeChangeListener (&listener);
    }
}

} // namespace tarq::eqgui
