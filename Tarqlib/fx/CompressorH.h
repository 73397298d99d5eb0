// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/dsp/CompressorHDsp.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/RatioParameter.h"
#include "Tarqlib/core/StepWhileMoving.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tarq::fx
{

/** The compressor of the rack ("Snibsnib"): a two-stage high-passed, linked detector (optionally
    mid/side or an external side-chain on inputs 3 and 4), a follower whose release accelerates
    while the level keeps falling, four transfer curves, a range limit and the gain
    1 / (1 + ratio x excess), then makeup, mix and out. Two gauges show the input level or the
    gain reduction of a chosen channel, refreshed by a 20 ms timer, which rests once a step
    changes nothing and starts again when a block moves a hold.

    Every parameter is read once per block. State pairs: 1 and 4 the high-pass memories, 5 the
    follower level, 6 the release accumulator (channel 0, the left channel, in the second
    double).

    Threading: process() [audio thread] under the render path's locks; the holds that the
    gauges show pass through atomics; parameter changes and the timer [message thread].
*/
class CompressorH : public MultiFXChainElement,
                    public core::ParameterTextConverter,
                    public core::ParamaterRecalculator
{
public:
    /** "Snibsnib", icon "SnibsnibIcon", not per voice. */
    class Factory : public MultiFXChainElementFactoryT<CompressorH>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<CompressorH> ("Snibsnib", "SnibsnibIcon", false) {}
    };

    /** The two views a click on the compressor's item asks for. */
    enum class QuickView { transfer, follower };

    /** Opens a quick-editor window of the view and size for the compressor; installed by the
        editors (tests install a recorder). [message thread] */
    using QuickEditorOpener = std::function<void (CompressorH&, QuickView, int width, int height)>;
    static void setQuickEditorOpener (QuickEditorOpener opener);

    /** Closes the compressor's quick-editor windows; installed by the editors, called when the
        compressor goes to the trash and when it is destroyed. [message thread] */
    using QuickEditorCloser = std::function<void (CompressorH&)>;
    static void setQuickEditorCloser (QuickEditorCloser closer);

    /** Whether the compressor's quick-editor windows are open; installed by the editors.
        [message thread] */
    using QuickEditorQuery = std::function<bool (const CompressorH&)>;
    static void setQuickEditorQuery (QuickEditorQuery query);

    CompressorH();
    ~CompressorH() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;
    void processingRateChanged (double oversampledRate) override;

    /** The threshold reads "-12.00db" (the value, shown negative), the high pass "100hz". */
    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** Sidechain changes rebuild the renderers for the side-chain pair. */
    void recalculate (core::Parameter* changedParameter) override;

    void channelCountsChanged() override;
    int getInputChannelCount() const override;
    juce::Array<core::Parameter*> getMainParameters() const override;

    /** Asks the installed opener for the transfer and the follower view, 500 x 500 each; when
        they are open already, the closer closes them instead. */
    void itemClicked (const juce::MouseEvent& event) override;

    /** Closes the compressor's windows. */
    void movedToTrash (core::TarqHistory* history) override;

    /** The gauges' step, callable directly (tests): shows the holds, then lowers the input hold
        by 1 dB and raises the gain hold by 0.5 dB. [message thread] */
    void updateMeters();

    /** The holds as the gauges read them, channel 0 (left) first. */
    double getInputHold (int channel) const noexcept    { return inputHold[channel].load (std::memory_order_relaxed); }
    double getGainHold (int channel) const noexcept     { return gainHold[channel].load (std::memory_order_relaxed); }

    core::OnOffParameter& bypass;
    core::DBParameter& threshold;
    core::RatioParameter& ratio;
    core::PercentageParameter& attack;
    core::PercentageParameter& release;
    core::PercentageParameter& accel;
    core::PercentageParameter& knee;
    core::DBParameter& range;
    core::PercentageParameter& steep;
    core::SimpleParameter& highpass;
    core::SimpleParameter& ms;
    core::PercentageParameter& link;
    core::DBParameter& gain;
    core::PercentageParameter& mix;
    core::DBParameter& out;
    core::DBParameter& meter1;
    core::DBParameter& meter2;
    core::OnOffParameter& sidechain;
    core::SimpleParameter& meter1Channel;
    core::SimpleParameter& meter1Quantity;
    core::SimpleParameter& meter2Channel;
    core::SimpleParameter& meter2Quantity;

    /** Held for the views only; not listed, not stored. */
    core::SimpleParameter follower { "follower", 0.0, 5.0, 5.0 };
    core::SimpleParameter transferCurve { "transfer", 0.0, 3.0, 3.0 };

    /** Whether the gauges' timer steps (it rests while nothing moves). */
    bool areGaugesStepping() const noexcept             { return gaugeSteps.isStepping(); }

private:
    /** updateMeters(), answering whether it changed anything. */
    bool stepGauges();
    double showGauge (const core::SimpleParameter& channel, const core::SimpleParameter& quantity) const;

    double processingRate = 44100.0;
    routing::SSE2Buffer levels;         // the follower's level per frame [audio thread]
    std::atomic<double> inputHold[2] { { 0.0 }, { 0.0 } };
    std::atomic<double> gainHold[2] { { 1.0 }, { 1.0 } };
    core::StepWhileMoving gaugeSteps { [this] { return stepGauges(); }, 20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorH)
};

} // namespace tarq::fx
