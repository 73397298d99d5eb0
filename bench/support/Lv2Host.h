// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::bench
{

/** One LV2 plug-in hosted through lilv, so that a benchmark can run a peer in the same process
    and on the same signal: stereo audio in and out, control inputs set by port symbol, control
    outputs read back. The host offers URID map and unmap, the options (minimum, maximum and
    nominal block length, sample rate), bounded block lengths and a worker whose jobs run at
    once. Atom ports get empty sequences. Every other control input keeps its default. */
class Lv2Plugin
{
public:
    /** The plug-in of that URI, instantiated and activated at the rate for blocks of at most
        maxBlockFrames; null with the reason when it is not installed or does not start. */
    static std::unique_ptr<Lv2Plugin> load (const juce::String& uri, double sampleRate, int maxBlockFrames,
                                            juce::String& whyNot);

    ~Lv2Plugin();

    /** Sets a control input; false when the plug-in has no such port. */
    bool setControl (const juce::String& symbol, float value);

    /** A control output's value (after the last run), or 0 when there is no such port. */
    float getControlOutput (const juce::String& symbol) const;

    /** Runs one block of at most maxBlockFrames: two input and two output channels. */
    void process (const float* const* inputs, float* const* outputs, int numFrames) noexcept;

private:
    struct Impl;
    explicit Lv2Plugin (std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (Lv2Plugin)
};

} // namespace tarq::bench
