// SPDX-License-Identifier: GPL-3.0-or-later
#include "UVorn.h"

#include "Tarqlib/fx/dsp/NoiseDsp.h"
#include "Tarqlib/fx/dsp/StateGuard.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    // Returns the concrete parameter type, so addParameter() can bind the result to a typed
    // reference member.
    template <class P>
    std::unique_ptr<P> styled (std::unique_ptr<P> p, const char* style)
    {
        p->setStyleName (style);
        return p;
    }

    // The option values are the curve numbers process() gets by casting to int, so the two must
    // change together. The default, 2, is "clean".
    std::unique_ptr<core::SimpleParameter> makeType()
    {
        auto p = styled (std::make_unique<core::SimpleParameter> ("type", 0.0, 4.0, 2.0), "saturation");
        p->setDisplayText ("ClipType");

        for (auto [text, value] : { std::pair { "classic", 0.0 }, std::pair { "noisy", 1.0 }, std::pair { "clean", 2.0 },
                                    std::pair { "cleanII", 3.0 }, std::pair { "glassy", 4.0 } })
            p->addOption (text, value);

        return p;
    }

    /** a^p as exp (p ln a): 0 for a = 0. */
    inline double power (double a, double p) noexcept       { return std::exp (p * std::log (a)); }

    /** The soft knee S (a, theta) on a magnitude. */
    inline double knee (double a, double theta) noexcept
    {
        // Up to theta the magnitude is unchanged; above it the rest is squeezed towards 1. With
        // theta 0.5, a magnitude of 1 becomes 0.5 + 0.5 x 0.762 = 0.881. Theta must stay below 1
        // for the division.
        return a > theta ? theta + (1.0 - theta) * UVorn::lambert ((a - theta) / (1.0 - theta)) : a;
    }

    struct Lane
    {
        double e1, e2, noise;
    };

    /** One sample of the curve; e1, e2 and the noise value are this lane's. */
    inline double clip (int curve, double x, double k, double u, double v, Lane& lane, double noiseValue) noexcept
    {
        // The curves bend the magnitude and put the sign back afterwards.
        const double s = x < 0.0 ? -1.0 : 1.0;
        const double a = std::abs (x);

        switch (curve)
        {
            case UVorn::classic:
            {
                // A knee of 0 would make 1 - theta zero and divide by it below, so the hard clip
                // is a case of its own.
                if (k == 0.0)
                    return std::clamp (x, -1.0, 1.0);

                const double theta = 1.0 - k;
                return a > theta ? s * (theta + (1.0 - theta) * std::tanh ((a - theta) / (1.0 - theta))) : x;
            }
            case UVorn::noisy:
            {
                // The floor keeps both thetas below 1, so knee() does not divide by 0 when the
                // knee is 0.
                const double kappa = std::max (k, 1.0e-5);
                // The followed value x^2 / (1 + x^2) stays below 1. A louder signal raises it,
                // which lowers theta and lets the curve bend earlier.
                lane.e1 = (1.0 - u) * lane.e1 + u * x * x / (1.0 + x * x);
                const double b = s * knee (a, 1.0 - std::min (1.0, lane.e1 + kappa));
                lane.e2 = (1.0 - u) * lane.e2 + u * noiseValue;
                const double m = knee (a, 1.0 - 0.5 * kappa) - a;
                // m is minus what the second knee takes off, so it is 0 below that knee and noise
                // comes in just where the signal is being bent. The fraction stays between -1 and
                // 0, and k = 0 removes the noise.
                return b + m / (std::abs (m) + 1.0) * lane.e2 * s * 0.5 * k;
            }
            case UVorn::clean:
            case UVorn::cleanII:
            {
                lane.e1 = (1.0 - v) * lane.e1 + v * a;

                // "clean" takes the step twice per sample and so follows faster: at 48000 Hz v is
                // about 0.91, leaving 9% of the old value after one step and 0.8% after two.
                if (curve == UVorn::clean)
                    lane.e1 = (1.0 - v) * lane.e1 + v * a;

                lane.e1 = std::max (0.0, lane.e1);
                // p runs from 1 towards 6 as the level rises, and a knee of 1 holds it at 1. With
                // k = 0 and e1 = 1, p is 3.5, and a magnitude of 1 gives about 0.925 instead of
                // 0.762: a harder corner.
                const double p = 1.0 + 5.0 * (1.0 - k) * lane.e1 / (lane.e1 + 1.0);
                return s * power (UVorn::lambert (power (a, p)), 1.0 / p);
            }
            case UVorn::glassy:
            {
                // This follower takes the signed sample, not the magnitude, and its coefficients
                // do not depend on the rate.
                lane.e1 = 0.96667 * lane.e1 + 0.03333 * x;
                const double q = 5.0 * std::abs (lane.e1);
                // With k = 0, p is 6 while the follower is at 0 and falls towards 2.95 as it moves
                // away, so the curve softens, the reverse of the clean ones.
                const double p = 1.0 + 5.0 * (1.0 - k) * (0.39 + 0.61 * (1.0 - k) * (1.0 - q / (q + 1.0)));
                return s * power (UVorn::lambert (power (a, p)), 1.0 / p);
            }
            default:
                return x;
        }
    }
}

double UVorn::lambert (double t) noexcept
{
    // Lambert's continued fraction for tanh, cut off at 13. The cut form keeps growing for large
    // t, so the result is capped at 1. The cap works on the upper side alone: callers pass
    // magnitudes.
    const double t2 = t * t;
    return std::min (1.0, t / (1.0 + t2 / (3.0 + t2 / (5.0 + t2 / (7.0 + t2 / (9.0 + t2 / (11.0 + t2 / 13.0)))))));
}

UVorn::UVorn()
    : MultiFXChainElement (3),
      threshold (addParameter (styled (std::make_unique<core::DBParameter> ("threshold", -24.0, 0.0, 0.0), "threshold"))),
      knee (addParameter (styled (std::make_unique<core::PercentageParameter> ("knee", 0.0, 0.0, 1.0), "knee"))),
      makeup (addParameter (styled (std::make_unique<core::DBParameter> ("makeup", 0.0, 24.0, 0.0), "makeup"))),
      autoGain (addParameter (styled (std::make_unique<core::OnOffParameter> ("autoGain", false), "autoMakeup"))),
      bypass (addParameter (styled (std::make_unique<core::OnOffParameter> ("bypass", false), "power"))),
      monitor (addParameter (styled (std::make_unique<core::OnOffParameter> ("monitor", false), "listen"))),
      ceiling (addCeiling()),
      type (addParameter (makeType()))
{
    meter.setName ("reduction");

    for (auto* g : { &meter.getGain1(), &meter.getGain2() })
    {
        g->setMinimum (0.0);
        g->setMaximum (24.0);
    }

    readEveryParameterOncePerBlock();
}

core::DBParameter& UVorn::addCeiling()
{
    // The meter's first gain enters the list just ahead of the ceiling, so the meter must already
    // be constructed when this member is initialised.
    addParameter (meter.getGain1());
    return addParameter (styled (std::make_unique<core::DBParameter> ("ceiling", -6.0, 0.0, -0.5), "ceiling"));
}

UVorn::~UVorn() = default;

void UVorn::resetState (StatePair* pairs) noexcept
{
    if (pairs == nullptr)
        return;

    pairs[0] = {};
    pairs[1] = {};
    // The noise generator restarts from its own start state, while the followers restart from
    // zero.
    pairs[2] = noise::startState;
}

void UVorn::processingRateChanged (double)
{
    // Under the render locks: the element's own followers start again.
    resetState (const_cast<StatePair*> (getStatePairs()));
}

juce::Array<core::Parameter*> UVorn::getMainParameters() const
{
    auto& self = const_cast<UVorn&> (*this);
    return { &self.threshold, &self.knee, &self.makeup };
}

juce::Array<core::Parameter*> UVorn::getMeters() const
{
    auto& self = const_cast<UVorn&> (*this);
    return { &self.type, &self.ceiling };
}

void UVorn::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    const int n = block.getSize();

    if (n <= 0 || pairs == nullptr || bypass.getValue() != 0.0)
        return;

    const int curve = (int) type.getValue();

    // An unknown curve leaves the block untouched; clip() would return its input, but the gain g
    // would still be applied.
    if (curve < classic || curve > glassy)
        return;

    const double t = (double) threshold.getAudioValue();
    const double inverseT = 1.0 / t;
    // The curves top out around 1, so g sets the output level: monitor, which wins, restores the
    // input scale, auto gain puts 1 at the ceiling, and otherwise a -12 dB threshold with 6 dB
    // makeup puts it at -6 dB.
    const double g = monitor.getValue() != 0.0 ? t
                   : autoGain.getValue() != 0.0 ? (double) ceiling.getAudioValue()
                                                : t * (double) makeup.getAudioValue();
    const double k = knee.getValue();

    // The followers' coefficients at most 1: above, they would ring and leave their range.
    const double rate = std::max (1.0, getOversampledRate());
    // At 48000 Hz u is about 0.0092 and v about 0.91; at 22050 Hz v would be 1.98 and is held at
    // 1.
    const double u = std::min (1.0, 441.0 / rate), v = std::min (1.0, 43659.0 / rate);

    Lane right { pairs[0].right, pairs[1].right, 0.0 }, left { pairs[0].left, pairs[1].left, 0.0 };
    auto noiseState = pairs[2];
    auto* frames = block.getFrames();
    double peak = 0.0;

    for (int i = 0; i < n; ++i)
    {
        // Dividing by the threshold puts it at 1, the level the curves are built around.
        const double xr = frames[i].right * inverseT, xl = frames[i].left * inverseT;
        // The generator advances once per frame and for the noisy curve alone.
        const auto h = curve == noisy ? noise::next (noiseState) : routing::SSE2Frame {};
        const double yr = clip (curve, xr, k, u, v, right, h.right);
        const double yl = clip (curve, xl, k, u, v, left, h.left);
        // Input over output is the reduction as a linear ratio: 2 bent to 1 reads 2. An output of
        // 0 counts as 1, no reduction, and avoids the division.
        const double qr = yr != 0.0 ? xr / yr : 1.0;
        const double ql = yl != 0.0 ? xl / yl : 1.0;
        peak = std::max ({ peak, qr, ql });
        frames[i] = { yr * g, yl * g };
    }

    meter.raisePeak ({ peak, peak });
    // The followers ran on local copies, right channel first as in a frame; storing them lets the
    // next block continue from here.
    pairs[0] = { right.e1, left.e1 };
    pairs[1] = { right.e2, left.e2 };
    pairs[2] = noiseState;

    // A bad sample must not leave the followers stuck.
    if (! stateguard::isFinite (pairs, 3))
        resetState (pairs);
}

} // namespace tarq::fx
