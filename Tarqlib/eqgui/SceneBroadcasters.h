// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::eq
{
class EQScene;
class EQScenes;
}

namespace tarq::eqgui
{

/** What a view of a scene's curves follows: the scene, its "view" and "proc" switches, its power,
    its own instance, and the editor instance's curve selection (those that exist). */
juce::Array<juce::ChangeBroadcaster*> getSceneBroadcasters (eq::EQScene* scene, eq::EQScenes* editorInstance);

/** Joins (or leaves) each broadcaster's listeners. [message thread] */
void followBroadcasters (juce::ChangeListener& listener, const juce::Array<juce::ChangeBroadcaster*>& sources, bool start);

} // namespace tarq::eqgui
