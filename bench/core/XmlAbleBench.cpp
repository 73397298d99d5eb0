// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading back small persistent objects through XmlAble, beside the same state in a
// plain juce::ValueTree round trip (tree to XML and back).

#include "Tarqlib/core/XmlAble.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

using namespace tarq::core;

namespace
{
    // Measures a full save and load of many small objects. xmlAbleRoundTrip writes Pad objects
    // into child elements of one root and restores them into a second set of pads that already
    // exists. valueTreeRoundTrip builds a tree with the same three values plus an id, turns it
    // into XML elements and makes a new tree from them. Neither side produces XML text; both stop
    // at juce::XmlElement objects.
    class Pad : public XmlAble
    {
        TARQ_XMLABLE (Pad)

    public:
        void writeXmlAttributes (juce::XmlElement& e, int) override
        {
            e.setAttribute ("name", name);
            e.setAttribute ("note", note);
            e.setAttribute ("gain", gain);
        }

        // The names must match those in writeXmlAttributes. An absent attribute does not keep the
        // old member value: JUCE returns an empty string, 0 or 0.0.
        void readXmlAttributes (const juce::XmlElement& e, int, TarqHistory*) override
        {
            name = e.getStringAttribute ("name");
            note = e.getIntAttribute ("note");
            gain = e.getDoubleAttribute ("gain");
        }

        // valueTreeRoundTrip repeats these three defaults as literals, so a change here has to be
        // made there too.
        juce::String name { "pad" };
        int note = 36;
        double gain = 0.5;
    };

    /** Each object sits under its own parent, as list items do. */
    void xmlAbleRoundTrip (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        std::vector<std::unique_ptr<Pad>> pads, restored;

        for (int i = 0; i < count; ++i)
        {
            pads.push_back (std::make_unique<Pad>());
            restored.push_back (std::make_unique<Pad>());
        }

        for (auto _ : state)
        {
            juce::XmlElement root ("root");

            for (auto& p : pads)
                p->addToXml (*root.createNewChildElement ("item"), 0);

            // Children are visited in the order they were created, so item i goes to restored[i].
            // Root and restored both hold count entries, which keeps the index in range.
            int i = 0;
            for (auto* item = root.getFirstChildElement(); item != nullptr; item = item->getNextElement())
                restored[(size_t) i++]->restoreFromXml (*item, 0, nullptr);

            // back() needs a non-empty vector, so count must be at least 1.
            benchmark::DoNotOptimize (restored.back()->gain);
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    void valueTreeRoundTrip (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        // Made once outside the loop, because building an Identifier from text looks it up in
        // JUCE's string pool.
        const juce::Identifier padId ("pad"), nameId ("name"), noteId ("note"), gainId ("gain"), idId ("id");

        for (auto _ : state)
        {
            juce::ValueTree root ("root");

            for (int i = 0; i < count; ++i)
            {
                juce::ValueTree pad (padId);
                // A new Uuid for each item in each iteration puts its generation and formatting
                // inside the timing.
                pad.setProperty (idId, juce::Uuid().toString(), nullptr);
                pad.setProperty (nameId, "pad", nullptr);
                pad.setProperty (noteId, 36, nullptr);
                pad.setProperty (gainId, 0.5, nullptr);
                root.appendChild (pad, nullptr);
            }

            auto xml = root.createXml();
            auto back = juce::ValueTree::fromXml (*xml);
            double sum = 0;

            // Values read from XML come back as strings, so the cast parses text. For 10,000 items
            // the sum is 5,000.
            for (const auto& child : back)
                sum += (double) child[gainId];

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed (state.iterations() * count);
    }
}

BENCHMARK (xmlAbleRoundTrip)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (valueTreeRoundTrip)->Arg (10000)->Unit (benchmark::kMillisecond);
