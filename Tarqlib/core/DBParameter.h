// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A level in decibels. The audio side and the owner work with the linear gain, so the audio
    copy holds 10^(dB / 20), and modulation connections scale that gain rather than add to it.
    Texts read "-6.00db"; typed text takes its leading number. [message thread] */
class DBParameter : public SimpleParameter
{
public:
    DBParameter (const juce::String& name, double minimumDb, double maximumDb, double defaultDb);

    /** The linear gain of the current value. */
    double getGain() const noexcept                 { return gain; }

    /** Stores the value and makes the gain (and the audio copy) follow it. */
    void updateAudioValue (double newValueDb) override;

    /** The linear gain of the level, the level kept within the range first (also while clamping
        is off), so the audio side never gets an infinite gain. */
    AudioMapping getAudioMapping() const override;

    juce::String getTextForValue (const Parameter& parameter) override;

    /** The leading number of the text ("-6db" gives -6), else the current value. */
    double getValueForText (const Parameter& parameter, const juce::String& text) override;

private:
    double gainOf (double levelDb) const noexcept;

    double gain = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBParameter)
};

} // namespace tarq::core
