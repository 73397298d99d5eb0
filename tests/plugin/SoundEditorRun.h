// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The way a user reaches a sound's editor in a deliverable: a click on a pad, then on a layer in
// the pad's editor, whose sound the context area then shows with its wave. The state (a few pads
// loaded from generated samples) is made by the program's own classes in the test's process, and
// opened there too, at the size the deliverable opens it: the same clicks, synthesised there,
// tell where the deliverable's window shows the pad, the layer's row and the wave, and what the
// wave's area shows.

#include "../vrom/InstrumentTestRig.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/SoundSetupLayerEditor.h"
#include "Tarqlib/editors/TobbelSoundGUI.h"
#include "Tarqlib/editors/VromPadEditor.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Vrom/Vrom3ColLayout.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tarq::test
{

/** The deliverable's own state with a stereo generated sample on each of its first three pads,
    its editor kept at the given size. */
inline std::unique_ptr<juce::XmlElement> stateWithLoadedPads (juce::Point<int> editorSize)
{
    vrom::test::Instrument instrument;

    for (int p = 0; p < 3; ++p)
        instrument.addLayer (instrument.pad (p), vrom::test::writeStepWav ("deliverable-pad" + juce::String (p + 1) + ".wav",
                                                                           44100.0, 22050 + 11025 * p, 0.6f, 2));

    juce::MemoryBlock block;
    instrument.frame.getStateInformation (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (state != nullptr)
    {
        state->setAttribute ("guiw", editorSize.x);
        state->setAttribute ("guih", editorSize.y);
    }

    return state;
}

/** Where the clicks go in the editor, where the wave shows, and the editor's picture with it. */
struct SoundEditorClicks
{
    juce::Point<int> pad, layer;
    juce::Rectangle<int> wave;
    juce::Image picture;
    juce::String problem;       // empty when the run in the test's process showed the wave
};

/** Opens the state in the test's process, clicks the second pad and its first layer's name, and
    answers where these were and where the sound editor's wave shows; the picture and the dump
    are kept under the name. The window is gone again when it answers. */
inline SoundEditorClicks findSoundEditorClicks (const juce::XmlElement& state, const juce::String& name)
{
    SoundEditorClicks result;
    gui::installEditorFactories();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope { choices };
    vrom::test::Instrument instrument;
    instrument.restore (state);

    auto editor = openEditorWindow (instrument.frame);
    auto* layout = editor != nullptr ? dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent()) : nullptr;

    if (layout == nullptr)
        return { {}, {}, {}, {}, "no editor" };

    pumpMessages (200);
    auto* grid = dynamic_cast<editors::PadGridGUI*> (layout->getMiddleBar()->getPane (1));
    auto* view = grid != nullptr ? grid->getPadView (0, 1) : nullptr;

    if (view == nullptr)
        return { {}, {}, {}, {}, "no second pad in the grid" };

    result.pad = editor->getLocalPoint (view, juce::Point<int> (40, 4));
    SyntheticInput::click (*view, { 40.0f, 4.0f });
    pumpMessages (200);

    editors::VromPadEditor* padEditor = nullptr;
    editors::SoundSetupLayerEditor* row = nullptr;
    const auto findRow = [&]
    {
        auto* pane = dynamic_cast<gui::AudioItemListEditorComp*> (layout->getRightBar()->getPane (0));
        padEditor = pane != nullptr ? dynamic_cast<editors::VromPadEditor*> (pane->getEditor()) : nullptr;
        auto* list = padEditor != nullptr ? padEditor->getLayerList().getListComp() : nullptr;
        row = nullptr;

        for (int i = 0; list != nullptr && i < list->getNumItems() && row == nullptr; ++i)
            row = dynamic_cast<editors::SoundSetupLayerEditor*> (list->getItem (i));

        return row != nullptr && row->getNameLabel() != nullptr && padEditor->getPad() == &instrument.pad (1);
    };

    if (! pumpMessagesUntil (findRow))
        return { {}, {}, {}, {}, padEditor == nullptr ? "no pad editor" : (row == nullptr ? "the pad editor shows no layer"
                                                                                            : "the pad editor is not the second pad's") };

    result.layer = editor->getLocalPoint (row->getNameLabel(), juce::Point<int> (5, 5));
    SyntheticInput::click (*row->getNameLabel(), { 5.0f, 5.0f });
    pumpMessages (200);

    std::function<juce::Component* (juce::Component&)> findWave = [&] (juce::Component& c) -> juce::Component*
    {
        if (c.getComponentID() == "WaveView" && c.isShowing())
            return &c;

        for (auto* child : c.getChildren())
            if (auto* found = findWave (*child))
                return found;

        return nullptr;
    };

    juce::Component* wave = nullptr;
    pumpMessagesUntil ([&] { return (wave = findWave (*editor)) != nullptr; });
    auto* soundEditor = wave != nullptr ? wave->findParentComponentOfClass<editors::TobbelSoundGUI>() : nullptr;

    if (soundEditor == nullptr)
        return { {}, {}, {}, {}, "no sound editor in the context area" };

    for (int i = 0; i < 100 && ! soundEditor->hasAudio(); ++i)
        pumpMessages (50);

    pumpMessages (300);
    result.wave = editor->getLocalArea (wave, wave->getLocalBounds());
    result.picture = editor->createComponentSnapshot (editor->getLocalBounds());
    Snapshots::saveImage (result.picture, name + "-in-process");
    Snapshots::saveDump (*editor, name + "-in-process");

    if (! soundEditor->hasAudio())
        result.problem = "the sound editor has no audio";

    editor.reset();
    pumpMessages (50);
    return result;
}

/** The fraction of an area's pixels that are alike in two pictures (each channel within a few
    steps), the second picture's area moved by the offset. */
inline double alikeFraction (const juce::Image& a, juce::Rectangle<int> area, const juce::Image& b, juce::Point<int> offset)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds() - offset);
    int alike = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x + offset.x, y + offset.y);
            alike += std::abs (p.getRed() - q.getRed()) <= 8 && std::abs (p.getGreen() - q.getGreen()) <= 8
                     && std::abs (p.getBlue() - q.getBlue()) <= 8 ? 1 : 0;
        }

    return area.isEmpty() ? 0.0 : alike / (double) (area.getWidth() * area.getHeight());
}

} // namespace tarq::test
