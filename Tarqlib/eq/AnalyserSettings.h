// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/FreqPane.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"

#include <atomic>

namespace tarq::eq
{

/** How an analyser is measured and drawn: the release of the drawn curve, its vertical window
    (center and range in dB), its tilt (dB per octave), the smoothing across frequency, the
    transform order and the views' refresh rate; the sample rate of the tap; and a count of
    peak-reset requests. It is also the analyser's frequency axis: its top is half the rate, its
    ratio 2205.

    Everything that shows one tap's analyser shares one settings object; a change of range or
    order sends its (asynchronous) change message, and so does each peak-reset request, which
    raises the count so that every curve resets its held peaks once.

    Threading: [message thread]; the audio thread never reads it.
*/
class AnalyserSettings : public core::XmlAble,
                         public FreqPane,
                         public core::ParameterListener
{
    TARQ_XMLABLE (AnalyserSettings)

public:
    AnalyserSettings();
    ~AnalyserSettings() override;

    virtual double getCenter() const                { return center.getValue(); }
    virtual double getRange() const                 { return range.getValue(); }
    virtual double getSmoothFactor() const;
    virtual double getSlope() const                 { return slope.getValue(); }

    /** release^0.1. */
    double getReleaseFactor() const;

    /** The order value truncated; getDFTSize() is 2 to its power. */
    int getOrder() const;
    int getDFTSize() const;

    /** Half the sample rate: -0.5 before any rate was set. */
    double getTopFrequency() const override         { return sampleRate * 0.5; }
    double getGainRange() const override            { return getRange(); }
    double getFrequencyRatio() const override       { return 2205.0; }

    /** A grid shows the curves' axis: 22000 Hz at the right edge once the tap has a rate (the top
        frequency before), -center dB at the top edge and range dB down to the bottom edge. */
    double getDisplayTopFrequency() const override  { return sampleRate > 0.0 ? 22000.0 : getTopFrequency(); }
    double getDisplayTopLevel() const override      { return -getCenter(); }
    double getDisplayLevelSpan() const override     { return getRange(); }

    double getSampleRate() const noexcept           { return sampleRate; }
    void setSampleRate (double newSampleRate)       { sampleRate = newSampleRate; }

    /** One more reset of the held peaks; sends the change message. */
    void requestPeakReset();

    /** The number of reset requests so far: a curve resets when it differs from the last it saw. */
    int getPeakResetCount() const noexcept          { return peakResets.load(); }

    /** Range and order: the change message. */
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

    /** The display smoothing over y positions (smaller is higher): a forward then a backward
        pass, each point taking the larger of itself and its neighbour's decayed value upwards,
        with c = getSmoothFactor(). Smooth 0 leaves the curve; smooth 1 flattens it to its
        highest point. */
    void smooth (float* y, int count) const;

    core::SimpleParameter& getReleaseParameter() noexcept       { return release; }
    core::DBParameter& getCenterParameter() noexcept            { return center; }
    core::DBParameter& getRangeParameter() noexcept             { return range; }
    core::DBParameter& getSlopeParameter() noexcept             { return slope; }
    core::SimpleParameter& getSmoothParameter() noexcept        { return smoothing; }
    core::SimpleParameter& getOrderParameter() noexcept         { return order; }
    core::SimpleParameter& getRefreshRateParameter() noexcept   { return refreshRate; }

    /** The seven parameters in their stored order. */
    juce::Array<core::Parameter*> getParameters();

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    core::SimpleParameter release { "release", 0.0, 1.0, 0.5 };
    core::DBParameter center { "center", -150.0, 150.0, 45.0 };
    core::DBParameter range { "range", 0.1, 140.0, 60.0 };
    core::DBParameter slope { "slope", -20.0, 20.0, 4.5 };
    core::SimpleParameter smoothing { "smooth", 0.0, 1.0, 0.0 };
    core::SimpleParameter order { "order", 1.0, 16.0, 14.0 };
    core::SimpleParameter refreshRate { "refreshRate", 1.0, 100.0, 20.0 };
    double sampleRate = -1.0;
    std::atomic<int> peakResets { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserSettings)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserSettings)
};

} // namespace tarq::eq
