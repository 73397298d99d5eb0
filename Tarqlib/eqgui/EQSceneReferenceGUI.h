// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/SpectrumLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::eq
{
class AnalyserSettings;
class EQScenesInstanceReference;
}

namespace tarq::eqgui
{

/** The transparent view of one instance reference's analyser curves, in the reference's colour.
    The reference is held weakly and its curves are taken from it at every paint, so a reference
    that has gone (its trash cleared) draws nothing.

    It repaints at the settings' refresh rate only while frames arrive (the renderers' new-data
    flags) or its curves still move by half a pixel or more as their held spectra fall; then it
    stops, until wakeIfFramesArrived() (the editor's quiet-repaint check) sees new frames.

    Threading: [message thread]. The spectra are read as the renderers provide them, and no lock
    that the audio thread's push takes is held here.
*/
class EQSceneReferenceGUI : public juce::Component,
                            public juce::ChangeListener,
                            private juce::Timer
{
public:
    EQSceneReferenceGUI (eq::EQScenesInstanceReference& reference, eq::AnalyserSettings* settings);
    ~EQSceneReferenceGUI() override;

    eq::EQScenesInstanceReference* getReference() const;

    /** The repaint interval: 1000 / the settings' refresh rate in milliseconds. */
    int getRepaintIntervalMs() const noexcept               { return intervalMs; }
    bool isRepainting() const                               { return isTimerRunning(); }

    /** Starts repainting again when frames arrived; answers whether it did. */
    bool wakeIfFramesArrived();

    /** The number of paints so far: a read-only count for tests. */
    int getNumPaints() const noexcept                       { return paints; }

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    bool framesArrived() const;
    void restart();

    juce::WeakReference<eq::EQScenesInstanceReference> reference;
    juce::WeakReference<eq::AnalyserSettings> settings;
    std::vector<float> lastY;                   // the drawn points of the last paint, all curves
    std::vector<const std::vector<float>*> drawn;
    eq::SpectrumLayer layer;                    // every curve drawn into it, then one blit
    bool lastPaintMoved = true;
    int intervalMs = 50;
    int paints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSceneReferenceGUI)
};

/** The repaint interval of views that follow the settings' refresh rate: 1000 / "refreshRate"
    milliseconds (20 frames a second without settings). */
int curvesRepaintIntervalMs (eq::AnalyserSettings* settings);

/** Whether the drawn points moved by half a pixel or more since the last look, which then
    keeps them (sized once, no allocation after). */
bool curvesMoved (const std::vector<const std::vector<float>*>& curves, std::vector<float>& last);

} // namespace tarq::eqgui
