// SPDX-License-Identifier: GPL-3.0-or-later
// The icon sheet's share of the editor's opening time: parsing the sheet and building every icon
// once, beside a plain parse of the same text; and painting an icon button beside the plain
// rounded rectangle that is its background.

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <benchmark/benchmark.h>

using namespace tarq::gui;

namespace
{
    void BM_SheetParseAndEveryIcon (benchmark::State& state)
    {
        const auto text = SVGIcon::getSheetText();
        const auto& look = *TobbelLook::getInstance();
        int icons = 0;

        for (auto _ : state)
        {
            SVGSprites sheet (text);

            for (const auto& id : sheet.getIconIds())
            {
                auto icon = sheet.createIcon (id, look.rowHeight, look.textColour);
                benchmark::DoNotOptimize (icon.get());
                ++icons;
            }
        }

        state.SetItemsProcessed (icons);
        state.counters["icons"] = (double) SVGSprites (text).getIconIds().size();
    }

    // The peer: the framework's XML parse of the same text, which any use of the sheet needs.
    void BM_SheetXmlParseOnly (benchmark::State& state)
    {
        const auto text = SVGIcon::getSheetText();

        for (auto _ : state)
        {
            auto xml = juce::XmlDocument::parse (text);
            benchmark::DoNotOptimize (xml.get());
        }
    }

    void BM_PaintIconButton24 (benchmark::State& state)
    {
        IconButton button ("power");
        button.setBufferedToImage (false);
        button.setBounds (0, 0, 24, 24);
        juce::Image image (juce::Image::ARGB, 24, 24, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            button.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (12, 12));
        }

        state.SetItemsProcessed (state.iterations());
    }

    void BM_FillRoundedRectangle24 (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        const auto colour = TobbelLook::getInstance()->baseColour;

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.setColour (colour);
            g.fillRoundedRectangle (0.0f, 0.0f, 24.0f, 24.0f, 5.0f);
            benchmark::DoNotOptimize (image.getPixelAt (12, 12));
        }

        state.SetItemsProcessed (state.iterations());
    }
}

BENCHMARK (BM_SheetParseAndEveryIcon)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SheetXmlParseOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintIconButton24)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FillRoundedRectangle24)->Unit (benchmark::kMicrosecond);
