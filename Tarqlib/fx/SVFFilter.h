// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/Tripanner.h"

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/gui/DrawableMap.h"

#include <atomic>

namespace tarq::fx
{

/** The process-wide value maps of the state-variable filter: the cutoff table of 5120 factors
    T[i] = 100^((i / 5119 + 0.001) / 1.001) / 100 (single precision, at least 1e-6), 0.01 to 1.
    Made on first use under a lock; deleted at shutdown. [message thread] to make, then
    read-only on the audio thread */
class SVFScaleMaps : private juce::DeletedAtShutdown
{
public:
    static SVFScaleMaps& getInstance();

    const gui::DrawableMap& getCutoffMap() const noexcept   { return cutoff; }

    /** 5119 as a float: the scale from a cutoff in [0, 1] to a table position. */
    float getCutoffScale() const noexcept                   { return cutoff.getLastIndex(); }

    /** How often the table was built in this process (once). */
    static int getBuildCount() noexcept;

    static constexpr int cutoffSteps = 5120;

private:
    SVFScaleMaps();
    ~SVFScaleMaps() override;

    gui::DrawableMap cutoff { 128 };
};

/** The normalised cutoff "cutoff", an index into the cutoff table. */
class CutParameter : public core::PercentageParameter
{
public:
    CutParameter();
};

/** The resonance "resonance"; its audio value is the damping 1 - 0.9999 x resonance. */
class ResParameter : public core::PercentageParameter
{
public:
    ResParameter();
    void updateAudioValue (double newValue) override;
};

/** The filter type "type": "low pass", "hight pass" (as stored), "band pass", "notch", "peak";
    its integer part is kept for the audio thread. */
class TypeParameter : public core::SimpleParameter
{
public:
    TypeParameter();
    void updateAudioValue (double newValue) override;
    int getType() const noexcept                    { return typeIndex.load (std::memory_order_relaxed); }

private:
    std::atomic<int> typeIndex { 0 };
};

/** The multimode state-variable filter ("SVF"): one to four identical two-pole stages run one
    after another over the block, cutoff and resonance per sample from the modulated values, the
    cutoff through the shared table, scaled by r = 44100 / fs of the prepared rate.

    Below 35.7 kHz the top of the table would make a stage unstable (F >= sqrt (q^2 + 4) - q),
    so F is held just below that bound there; at 44.1 kHz and above nothing changes.

    State pairs: 3k low, 3k + 1 high, 3k + 2 band of stage k, so every voice of a per-voice
    chain has its own. It owns a Tripanner, stored with it.

    Threading: process() [audio thread]; parameters and XML [message thread]. */
class SVFFilter : public MultiFXChainElement
{
public:
    /** "SVF", icon "svf", per voice. A filter the user adds asks for its type. */
    class Factory : public MultiFXChainElementFactoryT<SVFFilter>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<SVFFilter> ("SVF", "svf", true) {}
        std::unique_ptr<core::XmlAbleFactoryProduct> createProduct (const juce::XmlElement* element) override;
    };

    SVFFilter();
    ~SVFFilter() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processingRateChanged (double oversampledRate) override;
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The stage coefficient for a cutoff in [0, 1] (clamped) at the prepared rate. */
    double getCoefficient (double cutoff) const noexcept;

    CutParameter& cutoff;
    ResParameter& resonance;
    core::SimpleParameter& poles;
    TypeParameter& type;
    Tripanner tripanner;

private:
    class TripannerPart : public PersistablePart
    {
    public:
        explicit TripannerPart (Tripanner& t) : tripanner (t) {}
        void writeToXml (juce::XmlElement& element, int restoreMode) override   { tripanner.addToXml (element, restoreMode); }
        void readFromXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override
        {
            tripanner.restoreFromXml (element, restoreMode, history);
        }

    private:
        Tripanner& tripanner;
    };

    const double* table = nullptr;
    float tableScale = 5119.0f;
    double rateFactor = 1.0;            // r = 44100 / fs
    routing::SSE2Buffer coefficients;   // per processed frame: F (right), q (left)
    TripannerPart tripannerPart { tripanner };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVFFilter)
};

} // namespace tarq::fx
