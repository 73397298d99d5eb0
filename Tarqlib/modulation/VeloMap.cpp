// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeloMap.h"

#include "StoredNumbers.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"

#include <cmath>
#include <vector>

namespace tarq::modulation
{

namespace
{
    // Turns an edited curve or a drawn map into a table of doubles and tells the clients after
    // each rendering. Edits arrive through loopChanged() or changeListenerCallback(), and both end
    // in update(), which renders first and then calls the clients. A client holds its map weakly
    // while the map holds plain pointers to its clients, so a client has to leave the map before
    // it dies; its destructor and setMap() see to that. The shared maps and the editor maker exist
    // once for the whole process.
    struct SharedMapStore : public juce::DeletedAtShutdown
    {
        ~SharedMapStore() override      { clearSingletonInstance(); }

        juce::OwnedArray<VeloMap> maps;

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedMapStore)
    };

    JUCE_IMPLEMENT_SINGLETON (SharedMapStore)

    std::function<std::unique_ptr<juce::Component> (VeloMap&)>& editorMaker()
    {
        // Made on first use, so a maker can be installed at any time without depending on the
        // order of static initialisation.
        static std::function<std::unique_ptr<juce::Component> (VeloMap&)> maker;
        return maker;
    }
}

//==============================================================================
VeloMapClient::~VeloMapClient()
{
    // Null when the map died first; there is then nothing to leave.
    if (auto* m = map.get())
        m->removeClient (this);
}

void VeloMapClient::veloMapChanged (VeloMap* changedMap)
{
    // A listener may remove itself or others while it is called. Counting down keeps the entries
    // still to come in place, and the second test skips an index that the shrunken array no longer
    // has.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->veloMapClientChanged (*this, changedMap);
}

void VeloMapClient::setMap (VeloMap* newMap)
{
    if (newMap == map.get())
        return;

    if (auto* old = map.get())
        old->removeClient (this);

    map = newMap;

    if (newMap != nullptr)
        newMap->addClient (this);

    // Called directly because joining a map does not render it. It also runs for null, so
    // listeners learn that the client has no map any more.
    veloMapChanged (newMap);
    sendChangeMessage();
}

void VeloMapClient::getDefaultMap (int index)
{
    auto& shared = VeloMap::getSharedMaps();

    if (shared.isEmpty())
        shared.add (new VeloMap ("default map", 128, 1.0));

    // The map and mapIndex change together or not at all; a negative index fails this test too.
    if (juce::isPositiveAndBelow (index, shared.size()))
    {
        setMap (shared.getUnchecked (index));
        mapIndex = index;
    }
}

//==============================================================================
VeloMap::VeloMap (const juce::String& name, int stepsToUse, double x)
    : exponent (x * x),
      drawnMap (juce::jmax (1, stepsToUse)),
      numSteps (juce::jmax (1, stepsToUse))
{
    SimpleNamableObject::setName (name, false);

    // Upside down: the node at 0 renders 0, the node at 1 renders 1.
    curve.setGrowOnRelease (false);
    curve.addNode (1.0f, 0.0f, false, nullptr);
    curve.addNode (0.0f, 1.0f, false, nullptr);

    for (int i = 0; i < curve.getNumNodes(); ++i)
        curve.getNode (i)->setFixed (true);

    // The end nodes are in place before the map listens, so adding them does not start a rendering
    // into the table, which gets its size only further down.
    curve.addLoopListener (this);

    std::vector<double> ramp ((size_t) numSteps);

    // With 128 steps and x = 2 the exponent is 4, so entry 64 is (64 / 127)^4, about 0.064; with x
    // = 1 it is about 0.504. A single step has no span to divide by and gets 0.
    for (int i = 0; i < numSteps; ++i)
        ramp[(size_t) i] = numSteps > 1 ? std::pow ((double) i / (numSteps - 1), exponent) : 0.0;

    drawnMap.setValues (ramp.data(), numSteps);
    drawnMap.addChangeListener (this);

    table.setSize (numSteps);
    table.clear();

    presets.addListener (this);
    presets.setPresetSource (this);

    // No client can have joined yet, so this only fills the table.
    update();
}

VeloMap::~VeloMap()
{
    drawnMap.removeChangeListener (this);
    curve.removeLoopListener (this);
    presets.removeListener (this);
    presets.setPresetSource (nullptr);
    // From here the clients' weak pointers read null, so a client that outlives the map does not
    // call removeClient() on it.
    masterReference.clear();
}

const double* VeloMap::renderTable()
{
    auto* out = table.getData();

    if (mode == curveMode)
        curve.renderCurve (out, numSteps, isCyclic);
    else if (mode == drawnMode)
        drawnMap.renderTo (out, numSteps);
    else
        std::fill (out, out + numSteps, 1.0);

    return out;
}

void VeloMap::resampleTable (float* destination, int destinationSize) const noexcept
{
    if (destination == nullptr || destinationSize <= 0)
        return;

    const auto* source = table.getData();

    // These cases need no interpolation, and the last two would make a span of zero below. A
    // one-step map repeats its only entry, and a destination of one entry takes the map's first.
    if (destinationSize == numSteps || numSteps == 1 || destinationSize == 1)
    {
        for (int i = 0; i < destinationSize; ++i)
            destination[i] = (float) source[juce::jmin (i, numSteps - 1)];

        return;
    }

    // For 3 map entries and 5 destination entries this is 2 / 4 = 0.5: entry 1 lands at x = 0.5
    // and is the mean of map entries 0 and 1, while entry 4 lands at x = 2, where next is held at
    // the last entry.
    const double stepsPerEntry = (double) (numSteps - 1) / (double) (destinationSize - 1);

    for (int i = 0; i < destinationSize; ++i)
    {
        const double x = i * stepsPerEntry;
        const int k = juce::jmin ((int) x, numSteps - 1);
        const int next = juce::jmin (k + 1, numSteps - 1);
        const double f = x - k;
        destination[i] = (float) ((1.0 - f) * source[k] + f * source[next]);
    }
}

void VeloMap::setMode (int newMode)
{
    // Unlike setWrapsAround(), this renders and tells the clients even when the mode stays the
    // same.
    mode = newMode;
    update();
}

void VeloMap::setWrapsAround (bool shouldWrapAround)
{
    if (isCyclic == shouldWrapAround)
        return;

    isCyclic = shouldWrapAround;
    update();
}

void VeloMap::update()
{
    renderTable();
    tellClients();
}

void VeloMap::tellClients()
{
    // A copy, because clients may join or leave while they are told. The contains() test skips one
    // that left before its turn and may already be deleted; one that joins meanwhile is not called
    // in this round.
    const auto current = clients;

    for (auto* client : current)
        if (clients.contains (client))
            client->veloMapChanged (this);
}

void VeloMap::applyDrawnShape (DrawnShape shape, core::TarqHistory* history)
{
    const int n = drawnMap.getNumSteps();

    if (n <= 0)
        return;

    std::vector<double> before (drawnMap.getValues(), drawnMap.getValues() + n);
    // Starts as a copy because flipY computes from the values already there.
    std::vector<double> after (before);
    fillDrawnShape (shape, after.data(), n);

    // An unchanged map returns before a transaction is begun, so no empty step enters the history.
    if (before == after)
        return;

    if (history != nullptr)
    {
        history->beginNewTransaction ("change map");
        history->perform (new gui::DrawableMap::UndoableChange (drawnMap, before.data(), n, after.data(), n));
    }
    else
    {
        drawnMap.setValues (after.data(), n);
        // The message is posted, so the table is rendered in changeListenerCallback() after this
        // method has returned.
        drawnMap.sendChangeMessage();
    }
}

void VeloMap::fillDrawnShape (DrawnShape shape, double* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        auto& v = values[i];

        // For n = 4, sine gives 0.5, 1, 0.5, 0: it divides by n, so the cycle can repeat without a
        // doubled end point. A ramp divides by n - 1 and gives 0, 1/3, 2/3, 1. For n = 5, rect
        // gives two zeros and three ones, since n / 2 is 2.
        switch (shape)
        {
            case DrawnShape::sine:  v = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * i / n); break;
            case DrawnShape::rect:  v = i < n / 2 ? 0.0 : 1.0; break;
            case DrawnShape::ramp:  v = n > 1 ? (double) i / (n - 1) : 1.0; break;
            case DrawnShape::flipY: v = 1.0 - v; break;
        }
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> VeloMap::writeMapXml (int restoreMode)
{
    auto element = std::make_unique<juce::XmlElement> ("velomap");
    // Holds the exponent itself, which is the constructor's x already squared: x = 3 is stored as
    // 9, and readMapXml() takes it back without squaring.
    element->setAttribute ("x", core::toStoredText (exponent));
    element->setAttribute ("mode", mode);
    element->setAttribute ("name", getName());
    element->addChildElement (drawnMap.writeXml().release());
    curve.addToXml (*element, restoreMode);
    return element;
}

juce::Result VeloMap::readMapXml (const juce::XmlElement* element, int restoreMode, core::TarqHistory* history)
{
    if (element == nullptr)
        return juce::Result::ok();

    exponent = readStoredNumber (*element, "x", 0.0);
    mode = element->getIntAttribute ("mode", 0);
    update();

    if (element->hasAttribute ("name"))
        setName (element->getStringAttribute ("name"));

    // A drawn map that does not read keeps its values; the rest of the map still loads.
    auto result = drawnMap.readXml (core::findChildIgnoringCase (*element, "drawablemap"));

    curve.restoreFromXml (*element, restoreMode, history);
    // The drawn map and the curve were read after the first rendering, so the table is rendered
    // again from both.
    update();
    sendChangeMessage();
    return result;
}

void VeloMap::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &drawnMap)
        update();
}

void VeloMap::presetChanged (frame::PresetListBase*, const juce::XmlElement& element,
                             core::TarqHistory* history, int restoreMode)
{
    readMapXml (&element, restoreMode, history);
}

std::unique_ptr<frame::Preset> VeloMap::createPreset (frame::PresetListBase*, int)
{
    // The requested restore mode is not used; a map's presets are written with mode 1.
    return std::make_unique<frame::Preset> (*writeMapXml (1));
}

std::unique_ptr<juce::Component> VeloMap::createContextEditor()
{
    if (auto& maker = editorMaker())
        return maker (*this);

    return {};
}

void VeloMap::setEditorMaker (std::function<std::unique_ptr<juce::Component> (VeloMap&)> maker)
{
    editorMaker() = std::move (maker);
}

//==============================================================================
juce::OwnedArray<VeloMap>& VeloMap::getSharedMaps()
{
    return SharedMapStore::getInstance()->maps;
}

VeloMap* VeloMap::createNamedMap (const juce::String& name)
{
    // The array owns the new map. It goes to the end, so the indexes that clients already hold
    // still name the same maps.
    return getSharedMaps().add (new VeloMap (name, 128, 1.0));
}

} // namespace tarq::modulation
