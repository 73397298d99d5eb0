// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutomationLoop.h"
#include "ModulationBuffer.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/frame/PresetSource.h"
#include "Tarqlib/gui/ContextEditorSource.h"
#include "Tarqlib/gui/DrawableMap.h"

#include <memory>

namespace tarq::modulation
{

class VeloMap;

/** An object that uses one velocity map: it is told after every rendering of the map and tells
    its own listeners. MIDI nodes and connections copy the map's table into theirs.
    [message thread] */
class VeloMapClient : public virtual juce::ChangeBroadcaster
{
public:
    /** Told when a client's map has rendered its table. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void veloMapClientChanged (VeloMapClient& client, VeloMap* map) = 0;
    };

    VeloMapClient() = default;

    /** Leaves its map's clients. */
    ~VeloMapClient() override;

    /** The input that map editors mark on the curve; -1 in the base. */
    virtual int getCurrentInput() const                 { return -1; }

    /** The map has rendered its table: tells the listeners, last first. */
    virtual void veloMapChanged (VeloMap* map);

    /** Joins the map's clients (leaving the old map's), renders from it through veloMapChanged()
        and posts a change message; the same map does nothing. */
    void setMap (VeloMap* newMap);

    /** The map in use, or null once it has gone. */
    VeloMap* getMap() const                             { return map.get(); }

    /** Takes the shared map at the index (creating "default map" when the shared list is empty);
        an index beyond the list keeps the map. */
    void getDefaultMap (int index);
    int getMapIndex() const noexcept                    { return mapIndex; }

    void addListener (Listener* listener)               { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener)            { listeners.removeAllInstancesOf (listener); }

private:
    int mapIndex = 0;
    juce::WeakReference<VeloMap> map;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (VeloMapClient)
};

/** Turns an input position (a MIDI velocity or controller value, an LFO phase) into a value by a
    table of doubles rendered from what the user edits: an automation curve (mode 0), a drawn map
    (mode 1), or nothing (mode 2: every entry 1).

    The map tells its clients after every rendering; they copy the table into their own storage
    under the lock their audio side reads it with, so the audio thread never reads the map.
    Maps are stored as their own presets ("VeloMap" in "multimap").

    Threading: [message thread] only.
*/
class VeloMap : public AutomationLoopListener,
                public juce::ChangeListener,
                public frame::PresetListListener,
                public virtual core::SimpleNamableObject,
                public frame::PresetSource,
                public gui::ContextEditorSource
{
public:
    enum Mode { curveMode = 0, drawnMode = 1, offMode = 2 };

    /** Shapes the drawn-map graph's menu offers (their menu ids). */
    enum class DrawnShape { sine = 1, rect = 2, ramp = 3, flipY = 100 };

    /** A map of numSteps entries: a curve from 0 to 1 between two fixed end nodes, and a drawn
        map filled with (i / (numSteps - 1))^(x^2); mode 0, rendered. */
    VeloMap (const juce::String& name, int numSteps, double x);
    ~VeloMap() override;

    //==============================================================================
    /** Renders the table from the current mode and answers it (numSteps doubles). */
    const double* renderTable();

    /** The table as last rendered. */
    const double* getTable() const noexcept             { return table.getData(); }
    int getNumSteps() const noexcept                    { return numSteps; }

    /** Writes the table as last rendered into a table of another length: equal lengths copy,
        others interpolate linearly across it, so that both ends meet the map's ends. */
    void resampleTable (float* destination, int destinationSize) const noexcept;

    /** Stores the mode, renders, tells the clients. */
    void setMode (int newMode);
    int getMode() const noexcept                        { return mode; }
    bool isEnabled() const noexcept                     { return mode != offMode; }

    /** Renders and tells the clients. */
    void update();

    double getExponent() const noexcept                 { return exponent; }

    /** Whether the table is one cycle that starts again after its last entry (an LFO's wave):
        the curve's time 1 then falls one entry past the end instead of on the last entry.
        Renders and tells the clients when it changes. */
    void setWrapsAround (bool shouldWrapAround);
    bool isWrappingAround() const noexcept              { return isCyclic; }

    AutomationLoop& getCurve() noexcept                 { return curve; }
    gui::DrawableMap& getDrawnMap() noexcept            { return drawnMap; }
    frame::PresetList<frame::Preset>& getPresets() noexcept    { return presets; }

    /** Fills or mirrors the drawn map, as the graph's menu does: one undoable "change map" on
        the history, or at once without one. */
    void applyDrawnShape (DrawnShape shape, core::TarqHistory* history);

    /** Fills (or mirrors) n values with a shape of the graph's menu. A ramp of one value is 1. */
    static void fillDrawnShape (DrawnShape shape, double* values, int n) noexcept;

    /** The map's second broadcaster: it tells the map's editors that a client's input may have
        moved, so that they look at the inputs again. Posted on the message thread only. */
    juce::ChangeBroadcaster& getInputBroadcaster() noexcept    { return inputBroadcaster; }

    /** Posts the input broadcaster's change message. [message thread] */
    void inputsMoved()                                  { inputBroadcaster.sendChangeMessage(); }

    //==============================================================================
    /** A new "velomap" element: "x", "mode", "name", the drawn map's element and the curve's. */
    std::unique_ptr<juce::XmlElement> writeMapXml (int restoreMode);

    /** Reads an element written by writeMapXml(); nothing for null. Missing numbers read as 0,
        a missing name keeps the name, a drawn map that does not read keeps its values and the
        answer says why (the rest is read all the same). */
    juce::Result readMapXml (const juce::XmlElement* element, int restoreMode, core::TarqHistory* history);

    //==============================================================================
    /** The clients told after every rendering, in the order they joined. */
    void addClient (VeloMapClient* client)              { clients.addIfNotAlreadyThere (client); }
    void removeClient (VeloMapClient* client)           { clients.removeAllInstancesOf (client); }
    const juce::Array<VeloMapClient*>& getClients() const   { return clients; }

    //==============================================================================
    /** The process-wide maps that clients pick by index and the map editor lists by name; they
        are deleted at shutdown. */
    static juce::OwnedArray<VeloMap>& getSharedMaps();

    /** Appends a shared map of 128 steps and x = 1 with the name; answers it. */
    static VeloMap* createNamedMap (const juce::String& name);

    //==============================================================================
    void loopChanged() override                         { update(); }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;
    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override;
    juce::String getPresetName() override               { return "map"; }

    /** The map editor belongs to the editors; until they install one there is none. */
    std::unique_ptr<juce::Component> createContextEditor() override;
    juce::String getContextName() const override        { return "map"; }

    /** Installs the maker of map editors (the editors do). [message thread] */
    static void setEditorMaker (std::function<std::unique_ptr<juce::Component> (VeloMap&)> maker);

private:
    void tellClients();

    AutomationLoop curve;
    double exponent;
    gui::DrawableMap drawnMap;
    ModulationBuffer table;
    int numSteps;
    juce::Array<VeloMapClient*> clients;
    frame::PresetList<frame::Preset> presets { "VeloMap", "multimap" };
    int mode = curveMode;
    bool isCyclic = false;
    juce::ChangeBroadcaster inputBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VeloMap)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeloMap)
};

} // namespace tarq::modulation
