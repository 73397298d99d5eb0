// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScenesInstanceReference.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/ViewMakers.h"

namespace tarq::eq
{

// Keeps a link by id from an owning EQ instance to another instance, and feeds that instance's
// spectra to eight curves. Both constructors run through the id-based one. getEQScenes() resolves
// the id afresh on each call, and colour and state access go through it. boundInstance instead
// remembers where updateBinding() last attached the listeners, so the two can differ once the
// target leaves the group. Mode and binding changes are passed on to the owner's list as well as
// to this object's own listeners.
EQScenesInstanceReference::EQScenesInstanceReference (EQScenes& instance, EQScenes* ownerInstance)
    : EQScenesInstanceReference (instance.getId(), ownerInstance)
{
}

EQScenesInstanceReference::EQScenesInstanceReference (const juce::Uuid& id, EQScenes* ownerInstance)
    : owner (ownerInstance)
{
    // The renderers and curves must exist first, because updateBinding() dereferences both
    // renderers when it binds.
    build();

    if (id != getId())
        setId (id);

    // Needs the id set above, since a registered owner looks the instance up by getId().
    updateBinding();
    // Both modes already start at 1, so these two calls change no value and only send the change
    // messages.
    setAnalyserMode (1);
    setCurveMode (1);
}

EQScenesInstanceReference::~EQScenesInstanceReference()
{
    // The instance holds this object as a plain listener, so it has to be detached before anything
    // is torn down.
    unbind();

    for (int i = numCurves; --i >= 0;)
    {
        removeColourListener (curves[(size_t) i].get());
        curves[(size_t) i].reset();
    }

    // The curves were given raw pointers to these renderers, so the renderers are released only
    // after the last curve.
    inputRenderer.reset();
    outputRenderer.reset();
    masterReference.clear();
}

void EQScenesInstanceReference::build()
{
    auto* o = owner.get();
    // Without an owner, both renderers are created with null settings.
    auto* settings = o != nullptr ? &o->getTaps().getSettings().getSettings() : nullptr;
    inputRenderer = std::make_unique<StereoAnalyzerRenderer> (settings);
    outputRenderer = std::make_unique<StereoAnalyzerRenderer> (settings);

    for (int channel = 0; channel < 4; ++channel)
    {
        for (int output = 0; output < 2; ++output)
        {
            // Inputs land on even indices and outputs on odd ones: channel 2 with output 1 gives 2
            // * 2 + 1 = 5.
            auto& curve = curves[(size_t) (2 * channel + output)];
            curve = std::make_unique<StereoAnalyzerClientChannel> (channel, output == 0 ? inputRenderer.get() : outputRenderer.get(),
                                                                   output == 0 ? "pre" : "post");
            channelGroup.addParameter (curve->getEnabledParameter());
            addColourListener (curve.get());

            if (channel == 2 && output == 1)
                curve->getEnabledParameter()->setValue (1.0);
        }
    }
}

EQScenes* EQScenesInstanceReference::getOwner() const
{
    return owner.get();
}

EQScenes* EQScenesInstanceReference::getBoundInstance() const
{
    return boundInstance.get();
}

juce::String EQScenesInstanceReference::getBoundName() const
{
    return boundName.isNotEmpty() ? boundName : getName();
}

EQScenes* EQScenesInstanceReference::getEQScenes() const
{
    auto* o = owner.get();

    if (o == nullptr)
        return nullptr;

    // The id is not looked at here: an unregistered owner stands in for whatever the reference
    // names.
    if (! o->isRegistered())
        return o;

    auto* registry = EQInstanceList::getInstance();
    auto* found = registry != nullptr ? registry->findInstanceById (getId()) : nullptr;

    // An instance that exists but sits in another group counts as unresolved: owner group 1 and
    // found group 2 give null.
    if (found != nullptr && found->getReferenceGroupParameter().getValue() == o->getReferenceGroupParameter().getValue())
        return found;

    return nullptr;
}

void EQScenesInstanceReference::updateBinding()
{
    auto* resolved = getEQScenes();

    if (resolved != nullptr && resolved != boundInstance.get())
    {
        // Must run before boundInstance is replaced, because unbind() detaches from whatever
        // boundInstance points to.
        unbind();
        boundInstance = resolved;
        // The base version is called by name because this class's own setColour() would write the
        // colour back into the instance.
        SimpleColorableObject::setColour (resolved->getColour());
        resolved->addColourListener (this);
        boundName = resolved->getName();
        SimpleNamableObject::setName (boundName, true);
        resolved->addChangeListener (this);
        listening = true;
        // Change messages are delivered later from the message loop, so listeners run after the
        // renderers below have their new analysers.
        sendChangeMessage();
        tellOwnerList();
        inputRenderer->setAnalyzer (&resolved->getTaps().getInputTap().getAnalyser());
        outputRenderer->setAnalyzer (&resolved->getTaps().getOutputTap().getAnalyser());
    }

    // Sent even when the binding stayed the same; after a new binding it merges with the message
    // still pending from above.
    sendChangeMessage();
}

void EQScenesInstanceReference::unbind()
{
    auto* bound = boundInstance.get();

    // Covers an instance already deleted (the weak reference is null) and a repeated call.
    // boundInstance itself is kept, so getBoundInstance() still answers afterwards.
    if (bound == nullptr || ! listening)
        return;

    bound->removeChangeListener (this);
    bound->removeColourListener (this);
    listening = false;
}

void EQScenesInstanceReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* resolved = getEQScenes();

    // A bound instance that no longer resolves is ignored, so the last name it had in the group
    // stays.
    if (resolved == nullptr || source != static_cast<juce::ChangeBroadcaster*> (resolved))
        return;

    if (resolved->getName() != boundName)
    {
        boundName = resolved->getName();
        SimpleNamableObject::setName (boundName, true);
    }
}

void EQScenesInstanceReference::tellOwnerList()
{
    if (auto* o = owner.get())
        o->getChildren().sendChangeMessage();
}

void EQScenesInstanceReference::setCurveMode (int mode)
{
    // Any non-zero mode is stored as 1, so -3 becomes 1. The messages go out even when the value
    // is unchanged.
    curveFollowsSelection = mode != 0 ? 1 : 0;
    tellOwnerList();
    sendChangeMessage();
}

void EQScenesInstanceReference::setAnalyserMode (int mode)
{
    analyserFollowsSelection = mode != 0 ? 1 : 0;
    tellOwnerList();
    sendChangeMessage();
}

//==============================================================================
juce::Colour EQScenesInstanceReference::getColour() const
{
    if (auto* resolved = getEQScenes())
        return resolved->getColour();

    return SimpleColorableObject::getColour();
}

void EQScenesInstanceReference::setColour (juce::Colour newColour)
{
    for (int i = numCurves; --i >= 0;)
        curves[(size_t) i]->setColour (newColour);

    if (auto* resolved = getEQScenes())
        resolved->setColour (newColour);

    // Kept as well so that getColour() still returns this colour once the instance stops
    // resolving.
    SimpleColorableObject::setColour (newColour);
}

juce::Array<AnalyzerClient*> EQScenesInstanceReference::getGraphClients()
{
    juce::Array<AnalyzerClient*> clients;

    // The array holds plain pointers; the curves stay owned here and end with this reference.
    for (auto& c : curves)
        clients.add (c.get());

    return clients;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> EQScenesInstanceReference::getStateXml() const
{
    auto* resolved = getEQScenes();

    if (resolved == nullptr)
        return {};

    auto state = std::make_unique<juce::XmlElement> ("state");
    resolved->writeXmlAttributes (*state, 1);
    return state;
}

void EQScenesInstanceReference::applyState (const juce::XmlElement& state, core::TarqHistory* history)
{
    auto* resolved = getEQScenes();

    if (resolved == nullptr || resolved->getLockParameter().getValue() != 0.0)
        return;

    // The flags value 1 matches the one getStateXml() writes with.
    resolved->readXmlAttributes (state, 1, history);
}

void EQScenesInstanceReference::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    for (int i = numCurves; --i >= 0;)
        curves[(size_t) i]->getEnabledParameter()->addParameterXml (element, restoreMode);

    element.setAttribute ("analyser", analyserFollowsSelection);
    element.setAttribute ("curve", curveFollowsSelection);
    AudioItem::writeXmlAttributes (element, restoreMode);
}

void EQScenesInstanceReference::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);
    // The current value is the default, so an element without the attribute leaves the mode as it
    // was.
    setAnalyserMode (element.getIntAttribute ("analyser", analyserFollowsSelection));
    setCurveMode (element.getIntAttribute ("curve", curveFollowsSelection));

    for (int i = numCurves; --i >= 0;)
        curves[(size_t) i]->getEnabledParameter()->restoreParameterXml (element, restoreMode, history);
}

std::unique_ptr<juce::Component> EQScenesInstanceReference::createComponent()
{
    if (auto view = ViewMaker<EQScenesInstanceReference>::make (*this))
        return view;

    return AudioItem::createComponent();
}

} // namespace tarq::eq
