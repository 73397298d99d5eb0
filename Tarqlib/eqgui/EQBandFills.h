// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ListReadInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::eq
{
class EQScene;
class EQScenes;
class EQSceneBand;
}

namespace tarq::eqgui
{

/** The filled region between one band's response and the 0 dB line on the EQ graph: hatched in
    the channel's tile for a single-channel band, a plain tint for an "all" band, at alpha 0.15
    (0.05 while the band is inactive or its scene off), half as much again while its handle is
    hovered. A dynamic band fills its current response (following the dynamic gain state that
    the audio thread stores) and outlines its static one.

    A static band paints from the image cache. A dynamic band's timer runs at the analyser
    refresh rate but repaints only when the drawn region would move by half a pixel or more; it
    stops after a second without movement, and at once while the band is not dynamic, hidden in
    the view or the fill is not showing. checkDynamicState() starts it again when the state moves
    (the editor's quiet-repaint check calls it).

    Threading: [message thread]. Band, scene and instance are held weakly; a fill whose band has
    gone draws nothing.
*/
class EQBandFill : public juce::Component,
                   public juce::ChangeListener,
                   private juce::Timer
{
public:
    /** The instance whose colours are used: the band's own instance when null. */
    EQBandFill (eq::EQSceneBand& band, eq::EQScenes* editorInstance = nullptr);
    ~EQBandFill() override;

    /** The y per column of the band's region at the size, with or without the dynamic state. */
    void computeRegion (int width, int height, bool useDynamicState, std::vector<float>& y) const;

    /** The alpha of the fill: 0.15 or 0.05, times 1.5 while hovered. */
    float getFillAlpha() const;

    /** Starts the timer when the band is dynamic, shown, and its state moved since the last
        paint. */
    void checkDynamicState();

    bool isRepainting() const                               { return isTimerRunning(); }
    eq::EQSceneBand* getBand() const;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void timerCallback() override;
    void follow();
    void region (juce::Graphics& g, bool useDynamicState, bool fillOnly);
    float movementSinceLastPaint();
    void listen (bool start);

    juce::WeakReference<eq::EQSceneBand> band;
    juce::WeakReference<eq::EQScene> scene;
    juce::WeakReference<eq::EQScenes> editor;
    juce::Path lastRegion, path;
    juce::Image tile;                   // the channel's tile in the band's colour
    juce::Colour tileColour;
    int tileKind = -1;
    std::vector<float> columns, drawnColumns;
    int quietMilliseconds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandFill)
};

/** One EQBandFill per band of a band list (the edited instance's aggregated band list), plus
    the instance's listen band, over the whole graph. The fills are built again only when the
    list's bands (count or any band) differ from those they were built from; other messages
    repaint them. Takes no mouse input. [message thread] */
class EQBandFills : public juce::Component,
                    public juce::ChangeListener
{
public:
    EQBandFills (core::ListReadInterface& bands, eq::EQScenes* editorInstance);
    ~EQBandFills() override;

    int getNumFills() const noexcept                        { return fills.size(); }
    EQBandFill* getFill (int index) const                   { return fills[index]; }

    /** Every dynamic fill whose state moved starts repainting. */
    void checkDynamicStates();

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void rebuildWhenChanged();

    juce::WeakReference<core::ListReadInterface> bandList;
    juce::WeakReference<eq::EQScenes> editor;
    juce::OwnedArray<EQBandFill> fills;
    juce::Array<eq::EQSceneBand*> builtFrom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandFills)
};

} // namespace tarq::eqgui
