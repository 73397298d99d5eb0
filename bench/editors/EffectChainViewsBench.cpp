// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a chain view of 16 effects with two connections each, timed apart (construction, first
// layout, first paint into an image), beside a column of 16 rows of plain sliders; and a bus strip
// painted into a 72 x 300 image beside the same rectangles drawn with fillRect.

#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/MultiFxChainUI.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/OwnedModulationSourceList.h"
#include "Tarqlib/routing/BusList.h"

#include "editors/BenchSources.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Splits the opening of an effect chain view into construction, layout and paint, and times
    // the painting of a bus strip. The chain and strip cases share one Scene, made on the first
    // call to scene() and kept until JUCE shuts down, so its set-up stays outside the timed loops.
    // Layout and first paint need a view that has not been through that step, so they make a new
    // one per iteration with the timer paused. The plain slider and rectangle cases need no Scene.
    constexpr int numEffects = 16;

    using bench::BenchSource;
    using bench::BenchSourceList;

    /** 16 stereo amps, each with two connections from two sources; deleted with the other
        objects of the framework, while its message thread still exists. */
    struct Scene : public juce::DeletedAtShutdown
    {
        // Factories and element types are registered first, since the elements below are created
        // by type name. The connection list and the sources are attached to the chain before any
        // parameter is connected.
        Scene()
        {
            gui::installEditorFactories();
            fx::registerElementTypes();
            chain.setConnectionList (&connections);
            chain.addSourceList (&sources);
            auto* a = sources.createSource (0, nullptr, nullptr);
            auto* b = sources.createSource (0, nullptr, nullptr);
            a->setName ("lfo 1");
            b->setName ("lfo 2");

            // One description serves for all the elements; createFromXml is called with it 16
            // times.
            juce::XmlElement description ("multifxchainelement");
            description.setAttribute ("typename", "Stereo Amp");

            for (int i = 0; i < numEffects; ++i)
                chain.addElement (fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description));

            chain.infoChanged();

            // Elements with fewer than two parameters are skipped, which keeps both indexes valid.
            // With two on each of the 16 effects this makes 32 connections.
            for (auto* e : chain.getTypedItems())
                if (auto params = e->getParameters(); params.size() >= 2)
                {
                    params[0]->connectTo (a, 0, nullptr);
                    params[1]->connectTo (b, 0, nullptr);
                }
        }

        // Connections and sources are declared before the chain that uses them. Destruction runs
        // in reverse, so the chain goes while both still exist.
        modulation::ModulationList connections;
        BenchSourceList sources;
        fx::MultiFXChain chain { false };
        routing::BusList buses;
    };

    Scene& scene()
    {
        // Created on first use and held by a plain pointer: DeletedAtShutdown does the deleting,
        // so a static object or a smart pointer here would delete it a second time or too late.
        static auto* s = new Scene();
        return *s;
    }

    void BM_ChainViewConstruction (benchmark::State& state)
    {
        // Fetched before the loop, so that building the scene is not timed if this is the first
        // call.
        auto& s = scene();

        for (auto _ : state)
        {
            // The view lives on the stack of the loop body, so its destruction is timed together
            // with its construction.
            editors::MultiFxChainUI view (s.chain);
            benchmark::DoNotOptimize (view.getRowViewPort().getContent());
        }

        state.SetItemsProcessed (state.iterations() * numEffects);
    }

    void BM_ChainViewFirstLayout (benchmark::State& state)
    {
        auto& s = scene();

        for (auto _ : state)
        {
            state.PauseTiming();
            auto view = std::make_unique<editors::MultiFxChainUI> (s.chain);
            state.ResumeTiming();
            // A new view has zero size, so this call triggers its first layout. Setting the same
            // bounds again on a kept view would do nothing, hence the new view per iteration.
            view->setBounds (0, 0, 400, 600);
            benchmark::DoNotOptimize (view->getRowViewPort().getBounds());
            state.PauseTiming();
            view.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * numEffects);
    }

    void BM_ChainViewFirstPaint (benchmark::State& state)
    {
        auto& s = scene();

        for (auto _ : state)
        {
            state.PauseTiming();
            auto view = std::make_unique<editors::MultiFxChainUI> (s.chain);
            // Layout is done while the timer is paused, leaving the paint alone to be measured.
            view->setBounds (0, 0, 400, 600);
            juce::Image image (juce::Image::ARGB, 400, 600, true);
            state.ResumeTiming();
            {
                // The inner block ends the Graphics object before the timer is paused again.
                juce::Graphics g (image);
                view->paintEntireComponent (g, true);
            }
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
            state.PauseTiming();
            view.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * numEffects);
    }

    /** The peer: 16 rows of a plain slider, made, laid out and painted once. */
    void BM_PlainSliderColumnOpening (benchmark::State& state)
    {
        for (auto _ : state)
        {
            // The column does not own its children; the OwnedArray does. Being declared later, the
            // array is destroyed first, and the sliders remove themselves from a column that still
            // exists.
            juce::Component column;
            juce::OwnedArray<juce::Slider> sliders;

            for (int i = 0; i < numEffects; ++i)
                column.addAndMakeVisible (sliders.add (new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft)));

            column.setBounds (0, 0, 400, 600);

            // Sixteen rows of 24 pixels fill 384 of the 600 pixels of height.
            for (int i = 0; i < numEffects; ++i)
                sliders[i]->setBounds (0, i * 24, 400, 24);

            juce::Image image (juce::Image::ARGB, 400, 600, true);
            juce::Graphics g (image);
            column.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }

        state.SetItemsProcessed (state.iterations() * numEffects);
    }

    void BM_BusStripPaint (benchmark::State& state)
    {
        auto& s = scene();
        auto* bus = new routing::Bus (s.buses);
        // The list owns the bus from here on, so it outlives the strip, which is local to this
        // function.
        bus->moveToList (&s.buses, -1, nullptr);
        editors::BusGUI strip (*bus);
        strip.setBounds (0, 0, 72, 300);
        juce::Image image (juce::Image::ARGB, 72, 300, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            strip.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    /** The peer: the strip's rectangles as plain fills. */
    void BM_PlainStripRects (benchmark::State& state)
    {
        // The rows add up to the strip's size: 24 + 204 + 24 + 24 + 24 = 300 high, with three
        // 24-pixel cells across the 72 of width. The third rectangle lies on top of the second.
        const juce::Rectangle<int> rects[] = { { 0, 0, 72, 24 }, { 0, 24, 72, 204 }, { 24, 24, 24, 204 }, { 0, 228, 72, 24 },
                                               { 0, 252, 24, 24 }, { 24, 252, 24, 24 }, { 48, 252, 24, 24 }, { 0, 276, 72, 24 } };
        juce::Image image (juce::Image::ARGB, 72, 300, true);

        for (auto _ : state)
        {
            // A new Graphics per iteration matches BM_BusStripPaint, so both include its set-up.
            juce::Graphics g (image);
            g.setColour (juce::Colours::darkgrey);

            for (auto& r : rects)
                g.fillRect (r);

            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
}

BENCHMARK (BM_ChainViewConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChainViewFirstLayout)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChainViewFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainSliderColumnOpening)->Unit (benchmark::kMillisecond);
// The strip cases are shown in microseconds and the chain cases in milliseconds; mind the unit
// when comparing them.
BENCHMARK (BM_BusStripPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PlainStripRects)->Unit (benchmark::kMicrosecond);
