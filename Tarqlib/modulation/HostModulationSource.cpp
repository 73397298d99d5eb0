// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostModulationSource.h"

#include "Tarqlib/frame/HostParameterSlot.h"
#include "Tarqlib/frame/TarqFrame.h"

namespace tarq::modulation
{

namespace
{
    float normalised (const core::Parameter& p)
    {
        return frame::HostParameterSlot::normalisedValueOf (p);
    }
}

//==============================================================================
HostModulationSource::HostModulationSource (HostModulationSources& sourcesToUse, int indexToUse)
    : parameter ("parameter-" + juce::String (indexToUse), 0.0, 1.0, 0.0),
      index (indexToUse),
      sources (sourcesToUse)
{
    // The source id is derived from the index instead of keeping whatever the base class gave;
    // setId() and the change message are skipped when it already matches.
    setPerConnectionValue (true);
    parameter.addListener (this);

    const auto fixedId = idForIndex (indexToUse);

    if (getId() != fixedId)
    {
        setId (fixedId);
        sendChangeMessage();
    }
}

HostModulationSource::~HostModulationSource()
{
    parameter.removeListener (this);
}

juce::Uuid HostModulationSource::idForIndex (int indexToUse)
{
    // Read as an id, "hostparameter50" gives the same bytes as "hostparameter5" (a trailing 0
    // adds nothing): the multiples of ten take one more digit, so that no two sources share an
    // id and a stored connection finds the source it was made with.
    const bool wouldCollide = indexToUse >= 10 && indexToUse % 10 == 0;
    // Index 5 reads "hostparameter5", 50 reads "hostparameter50f" and 0 reads "hostparameter0":
    // the >= 10 test keeps 0 out although it is divisible by ten. Changing this text changes the
    // ids, and stored connections would no longer find their source.
    return core::IdObject::parseId ("hostparameter" + juce::String (indexToUse) + (wouldCollide ? "f" : ""));
}

juce::String HostModulationSource::getName() const
{
    // targetName keeps the last target's name after a disconnect, so the connection count decides
    // whether it is shown.
    return getNumConnections() > 0 ? targetName : juce::String ("--");
}

std::unique_ptr<ModulationConnection> HostModulationSource::createConnection (ModulationTarget& target, int)
{
    if (auto* targetParameter = dynamic_cast<core::Parameter*> (&target))
        return std::make_unique<HostModulationConnection> (*this, *targetParameter);

    return {};
}

void HostModulationSource::connectionAdded (ModulationConnection* connection)
{
    if (auto* target = dynamic_cast<core::Parameter*> (connection->getTarget()))
    {
        targetName = target->getDisplayName();
        sources.publish (index, *target, true);
    }

    sendChangeMessage();
}

void HostModulationSource::connectionRemoved (ModulationConnection*)
{
    // The last argument is false: the host sees the own parameter again but gets no value message
    // for it.
    sources.publish (index, parameter, false);
    sendChangeMessage();
}

void HostModulationSource::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    const float v = normalised (parameter);

    for (auto* connection : getConnections())
        connection->setInputValue (v);
}

void HostModulationSource::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ModulationSource::writeXmlAttributes (element, restoreMode);
}

void HostModulationSource::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ModulationSource::readXmlAttributes (element, restoreMode, history);

    // The id stays the one of the index: stored connections find the source by it.
    setId (idForIndex (index));
}

//==============================================================================
HostModulationConnection::HostModulationConnection (HostModulationSource& sourceToUse, core::Parameter& target)
    : ModulationConnection (sourceToUse, target),
      targetParameter (target),
      hostSource (sourceToUse)
{
    // Gives the source its name at construction, before the first value change. A virtual call in
    // a constructor runs this class's version.
    targetValueChanged();
}

HostModulationConnection::~HostModulationConnection()
{
    // The base's disconnect runs after this part is gone: stop observing here.
    if (auto* target = getTarget())
        target->removeValueObserver (this);
}

void HostModulationConnection::targetValueChanged()
{
    // targetParameter is a plain reference that can't tell whether its target still exists, so it
    // is read only while getTarget() returns something.
    if (getTarget() != nullptr)
        hostSource.setTargetName (targetParameter.getDisplayName());
}

void HostModulationConnection::connected()
{
    if (auto* target = getTarget())
        target->addValueObserver (this);
}

void HostModulationConnection::disconnected()
{
    if (auto* target = getTarget())
        target->removeValueObserver (this);
}

//==============================================================================
HostModulationSources::HostModulationSources (frame::TarqFrame* frameToUse)
    : frame (frameToUse)
{
    // Taken before the sources add their own parameters, so it counts only those already
    // published: with 10 there, the 64 sources get slots 10 to 73. Without a frame it stays 0.
    if (frameToUse != nullptr)
        firstIndex = frameToUse->getHostParameters().getNumParameters();

    SimpleNamableObject::setName ("host automation", false);
    // Needs firstIndex set, because createItem() numbers the new sources from it.
    updateSourceCount();
}

HostModulationSources::~HostModulationSources()
{
    // The published list keeps plain pointers: it lets go of the set's slots first.
    if (auto* f = frame.get())
    {
        auto& published = f->getHostParameters();

        // Walks backwards so that a removal doesn't shift the slots still to visit: with
        // firstIndex 10 and 64 sources it goes from 73 down to 10. The jmin() keeps the start
        // inside a list that has become shorter.
        for (int i = juce::jmin (published.getNumParameters(), firstIndex + getNumSources()); --i >= firstIndex;)
            published.removeParameter (published.getKey (i));

        f->refreshHostParameters();
    }

    for (int i = getNumItems(); --i >= 0;)
    {
        if (auto* item = getItem (i))
        {
            item->moveToList (nullptr, -1, nullptr);
            delete item;
        }
    }

    masterReference.clear();
}

frame::TarqFrame* HostModulationSources::getFrame() const
{
    return frame.get();
}

std::unique_ptr<routing::AudioItem> HostModulationSources::createItem (const juce::XmlElement*)
{
    // The number of sources present is the next free position: with firstIndex 10 and three
    // sources the new one gets index 13. A source must therefore join the list before the next is
    // created.
    return std::make_unique<HostModulationSource> (*this, firstIndex + getNumSources());
}

void HostModulationSources::updateSourceCount()
{
    auto* f = frame.get();

    while (getNumSources() < numSources)
    {
        auto item = createItem (nullptr);
        auto* source = dynamic_cast<HostModulationSource*> (item.get());
        source->moveToList (this, -1, nullptr);

        // item still owns the source here, so a list that did not take it leaves the source to be
        // deleted on return; release() gives up that ownership only after the check.
        if (source->getList() != this)
            return;

        item.release();

        // Appended in the order of creation, which keeps a source's index equal to the slot of its
        // parameter.
        if (f != nullptr)
            f->getHostParameters().addParameter (&source->getParameter());
    }

    while (getNumSources() > numSources)
    {
        auto* last = getTypedItem (getNumSources() - 1);

        if (f != nullptr)
        {
            auto& published = f->getHostParameters();
            const int at = published.indexOf (&last->getParameter());

            if (at >= 0)
                published.removeParameter (published.getKey (at));
        }

        last->moveToList (nullptr, -1, nullptr);
        delete last;
    }

    if (f != nullptr)
        f->refreshHostParameters();
}

void HostModulationSources::publish (int index, core::Parameter& parameter, bool tellValue)
{
    auto* f = frame.get();

    if (f == nullptr)
        return;

    auto& published = f->getHostParameters();

    if (! juce::isPositiveAndBelow (index, published.getNumParameters()))
        return;

    // A slot that already holds this parameter is not replaced, but the refresh below runs either
    // way.
    if (published.getParameterAt (index) != &parameter)
        published.replaceParameter (index, &parameter);

    f->refreshHostParameters();

    if (tellValue)
        if (auto* slot = f->getHostSlot (index))
            slot->sendValueChangedMessageToListeners (normalised (parameter));
}

} // namespace tarq::modulation
