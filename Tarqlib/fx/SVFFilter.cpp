// SPDX-License-Identifier: GPL-3.0-or-later
#include "SVFFilter.h"

#include "Tarqlib/fx/dsp/PairMath.h"
#include "Tarqlib/fx/dsp/StateGuard.h"

#include <cmath>
#include <mutex>

namespace tarq::fx
{

namespace
{
    // Filters a block in place through one to four identical state-variable stages in series. A
    // cutoff table, built once per process and shared by the filters, turns the cutoff parameter
    // into a coefficient that prepareToPlay() scales to the sample rate. process() first works out
    // the coefficients for every frame, then runs the stages one after another over the whole
    // block, each with three state pairs. The coefficient buffer is reserved when the processing
    // rate changes, so preparation has to come before processing.
    std::atomic<int> tableBuilds { 0 };

    float cutoffCurve (int i)
    {
        // An exponential curve: i = 0 gives about 0.01005, the middle about 0.1 and i = 5119
        // exactly 1, so equal steps of the control are nearly equal frequency ratios.
        const float position = (float) i / 5119.0f;
        return (float) std::max (std::pow (100.0, ((double) position + 0.001) / 1.001) / 100.0, 1.0e-6);
    }
}

//==============================================================================
SVFScaleMaps& SVFScaleMaps::getInstance()
{
    static std::mutex creation;
    // Created under the lock, so concurrent first calls build one table. It is never deleted,
    // which keeps the raw table pointer held by each filter valid.
    static SVFScaleMaps* instance = nullptr;
    const std::lock_guard<std::mutex> lock (creation);

    if (instance == nullptr)
        instance = new SVFScaleMaps();

    return *instance;
}

SVFScaleMaps::SVFScaleMaps()
{
    std::vector<double> values ((size_t) cutoffSteps);

    for (int i = 0; i < cutoffSteps; ++i)
        values[(size_t) i] = (double) cutoffCurve (i);

    cutoff.setValues (values.data(), cutoffSteps);
    ++tableBuilds;
}

SVFScaleMaps::~SVFScaleMaps() = default;

int SVFScaleMaps::getBuildCount() noexcept
{
    return tableBuilds.load();
}

//==============================================================================
CutParameter::CutParameter()
    : PercentageParameter ("cutoff", 0.0, 0.0, 1.0)
{
    setStyleName ("eqFreq");
    setValue (0.5);
}

ResParameter::ResParameter()
    : PercentageParameter ("resonance", 0.0, 0.0, 1.0)
{
    setStyleName ("eqGain");
    // While the base constructor runs, a virtual call does not reach the override below, so the
    // audio value is worked out here once more.
    updateAudioValue (getValue());
}

void ResParameter::updateAudioValue (double newValue)
{
    PercentageParameter::updateAudioValue (newValue);
    // The audio side holds damping, which falls as resonance rises: 0 gives 1.0 and 1 gives
    // 0.0001, so it never quite reaches zero.
    setAudioValue ((float) (1.0 - 0.9999 * getValue()));
}

TypeParameter::TypeParameter()
    : SimpleParameter ("type", 0.0, 4.0, 0.0)
{
    addOption ("low pass", 0.0);
    addOption ("hight pass", 1.0);
    addOption ("band pass", 2.0);
    addOption ("notch", 3.0);
    addOption ("peak", 4.0);
}

void TypeParameter::updateAudioValue (double newValue)
{
    SimpleParameter::updateAudioValue (newValue);
    typeIndex.store ((int) getValue(), std::memory_order_relaxed);
}

//==============================================================================
std::unique_ptr<core::XmlAbleFactoryProduct> SVFFilter::Factory::createProduct (const juce::XmlElement* element)
{
    auto filter = std::make_unique<SVFFilter>();

    // A filter the user adds asks for its type; one read from a file has it.
    if (element == nullptr)
        filter->type.showOptionsMenu();

    return filter;
}

namespace
{
    std::unique_ptr<core::SimpleParameter> makePoles()
    {
        auto p = std::make_unique<core::SimpleParameter> ("poles", 1.0, 4.0, 1.0);
        p->addOption ("12db", 1.0);
        p->addOption ("24db", 2.0);
        p->addOption ("36db", 3.0);
        p->addOption ("48db", 4.0);
        return p;
    }
}

SVFFilter::SVFFilter()
    : MultiFXChainElement (12),
      cutoff (addParameter (std::make_unique<CutParameter>())),
      resonance (addParameter (std::make_unique<ResParameter>())),
      poles (addParameter (makePoles())),
      type (addParameter (std::make_unique<TypeParameter>()))
{
    auto& maps = SVFScaleMaps::getInstance();
    table = maps.getCutoffMap().getValues();
    tableScale = maps.getCutoffScale();
    setReadOncePerBlock (poles);
    setReadOncePerBlock (type);
    addPersistablePart (tripannerPart);
}

SVFFilter::~SVFFilter() = default;

void SVFFilter::prepareToPlay (double newSampleRate, int blockSize)
{
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);
    cutoff.prepareToPlay (newSampleRate, blockSize);

    // Scales the table to the rate: 88200 Hz gives 0.5. A rate of zero or less keeps the previous
    // factor.
    if (newSampleRate > 0.0)
        rateFactor = 44100.0 / newSampleRate;
}

void SVFFilter::processingRateChanged (double oversampledRate)
{
    // Rounded, so a tiny error in the rates cannot lose a step: 176400 over 44100 gives 4.
    // process() only sizes within this capacity.
    const int factor = getSampleRate() > 0.0 ? std::max (1, (int) std::lround (oversampledRate / getSampleRate())) : 1;
    coefficients.reserve (std::max (1, getMaxBlockFrames()) * factor);
}

double SVFFilter::getCoefficient (double c) const noexcept
{
    c = std::clamp (c, 0.0, 1.0);
    const double u = (double) tableScale * c;
    const int m = (int) u;
    const double phi = u - m;
    // Linear interpolation between neighbours: u = 10.25 gives 0.75 of entry 10 plus 0.25 of entry
    // 11. The modulo keeps both indices inside the table.
    return ((1.0 - phi) * table[m % SVFScaleMaps::cutoffSteps] + phi * table[(m + 1) % SVFScaleMaps::cutoffSteps]) * rateFactor;
}

void SVFFilter::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    using namespace pair;
    const int n = block.getSize();
    // Four stages of three pairs use up the 12 state pairs given to the base constructor.
    const int stages = std::min (4, (int) poles.getValue());

    if (n <= 0 || stages < 1 || pairs == nullptr || ! coefficients.setSizeWithinCapacity (n))
        return;

    const auto cut = getPerSampleValues (cutoff);
    const auto res = getPerSampleValues (resonance);

    if (cut.numValues <= 0 || res.numValues <= 0)
        return;

    // The coefficients once for all stages: F (limited where a stage would not be stable) and q.
    auto* fq = coefficients.getFrames();
    // A stage is stable while f stays below sqrt(q * q + 4) - q. That bound is lowest at q = 1,
    // about 1.236, so the per-frame limit is needed only when the rate factor exceeds it: at 22050
    // Hz the factor is 2, at 44100 Hz it is 1.
    const bool mayBeUnstable = rateFactor > std::sqrt (5.0) - 1.0;

    for (int i = 0; i < n; ++i)
    {
        const double q = std::clamp (res[i], 0.0, 1.0);
        double f = getCoefficient (cut[i]);

        if (mayBeUnstable)
            f = std::min (f, 0.999 * (std::sqrt (q * q + 4.0) - q));

        // The frame's right lane carries f and its left lane q; the stage loop reads them back
        // that way.
        fq[i] = { f, q };
    }

    // Added to each stage's input, so in silence the low state settles near this value instead of
    // decaying into very slow denormal numbers. It is subtracted again from each output.
    constexpr double delta = 1.0e-11;
    const int mode = type.getType();
    auto* frames = block.getFrames();
    const Pair offset = splat (delta);

    for (int k = 0; k < stages; ++k)
    {
        // Stage k owns pairs 3k to 3k + 2, so stage 2 uses 6, 7 and 8. Its input is what the stage
        // before it wrote into the block.
        Pair low = load (pairs[3 * k]), high = load (pairs[3 * k + 1]), band = load (pairs[3 * k + 2]);

        for (int i = 0; i < n; ++i)
        {
            const Pair f = splat (fq[i].right), q = splat (fq[i].left);
            const Pair x = load (frames[i]);
            // The order matters: low takes the band of the previous frame, high the new low, and
            // band the new high.
            low = add (low, mul (f, band));
            high = sub (sub (add (x, offset), low), mul (q, band));
            band = add (band, mul (f, high));

            Pair y;

            switch (mode)
            {
                case 1:     y = sub (high, offset); break;
                case 2:     y = sub (band, offset); break;
                case 3:     y = sub (add (band, low), offset); break;
                case 4:     y = add (sub (band, offset), x); break;
                default:    y = sub (low, offset); break;
            }

            store (frames[i], y);
        }

        store (pairs[3 * k], low);
        store (pairs[3 * k + 1], high);
        store (pairs[3 * k + 2], band);
    }

    // The states feed back into themselves, so a NaN or infinity left in them would spoil every
    // later block.
    stateguard::resetIfNotFinite (pairs, 3 * stages);
}

} // namespace tarq::fx
