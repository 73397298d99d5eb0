// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::core
{
class Parameter;
}

namespace tarq::fx
{
class CompressorH;
class MultiFXChainElement;
}

namespace tarq::editors
{

/** The base of the compressor's curve views: it holds the compressor and the parameters it draws
    weakly, repaints when one of them changes, and fills one column per pixel from the values a
    subclass computes on every paint. Draws nothing once the compressor has gone. Runs no timer
    and takes no lock. [message thread]
*/
class CompressorCurveComp : public juce::Component,
                            public juce::ChangeListener
{
public:
    ~CompressorCurveComp() override;

    /** The compressor, or null once it has gone. */
    fx::CompressorH* getCompressor() const;

    /** The column values of the view's width (y = 1 reaches half the height). */
    virtual std::vector<float> computeColumns (int width) const = 0;

    /** Fills column i from H - y H / 2 down, in opaque black. */
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override        { repaint(); }

protected:
    CompressorCurveComp (fx::CompressorH& compressor, juce::Array<core::Parameter*> watched);

private:
    juce::WeakReference<fx::MultiFXChainElement> compressor;
    juce::Array<juce::WeakReference<core::Parameter>> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorCurveComp)
};

/** The response of the compressor's follower to a test signal that switches on, and off once the
    level reaches 0.9: 100 follower steps per pixel column, from "attack", "release", "accel" and
    "follower" and the effect's rate (44100 Hz while it has none). */
class FollowComp : public CompressorCurveComp
{
public:
    explicit FollowComp (fx::CompressorH& compressor);

    /** The curve of the values, without a view. A mode outside 0 to 5 gives zeros. */
    static std::vector<float> computeFollower (double sampleRate, double attack, double release, double accel,
                                               int mode, int width);

    std::vector<float> computeColumns (int width) const override;
};

/** The compressor's static transfer curve: output over input level 0 to 2, from "transfer",
    "knee", "ratio", "range" and "steep". A view narrower than 2 pixels draws nothing. */
class TransferComp : public CompressorCurveComp
{
public:
    explicit TransferComp (fx::CompressorH& compressor);

    static std::vector<float> computeTransfer (int mode, double knee, double steep, double rangeGain,
                                               double ratio, int width);

    std::vector<float> computeColumns (int width) const override;
};

/** Installs what opens the compressor's two windows from its row and closes them when it goes.
    [message thread] */
void installCompressorPanels();

} // namespace tarq::editors
