// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressorCurveComp.h"

#include "Tarqlib/fx/CompressorH.h"
#include "Tarqlib/gui/QuickEditorWindow.h"

#include <cmath>

namespace tarq::editors
{

namespace
{
    // Draws two curves of a compressor, the motion of its follower and its static transfer, as one
    // filled pixel column per computed value. The base class listens to the parameters, and a
    // change leads to a repaint, in which paint() calls the subclass's computeColumns(). That
    // reads the current values and passes them to a static function that needs no view, so nothing
    // is cached between paints. installCompressorPanels() hands the compressor class the functions
    // that open, close and query the windows around these views.
    constexpr double defaultRate = 44100.0;
    constexpr int stepsPerColumn = 100;

    double curveC (double z)
    {
        const double p = ((z + 3.0) * z + 6.0) * z + 6.0;
        return (p - 6.0) / (p + 6.0);
    }
}

//==============================================================================
CompressorCurveComp::CompressorCurveComp (fx::CompressorH& c, juce::Array<core::Parameter*> watched)
    : compressor (&c)
{
    for (auto* p : watched)
    {
        parameters.add (p);
        // There is no null check, so each watched parameter must exist when the view is made.
        p->addChangeListener (this);
    }

    setOpaque (false);
}

CompressorCurveComp::~CompressorCurveComp()
{
    // A parameter may go before the view does; its weak reference then gives null and there is
    // nothing to unregister from.
    for (auto& p : parameters)
        if (auto* parameter = p.get())
            parameter->removeChangeListener (this);
}

fx::CompressorH* CompressorCurveComp::getCompressor() const
{
    // The reference is held as the base type, but the constructor accepts only a CompressorH, so
    // the static cast holds.
    return static_cast<fx::CompressorH*> (compressor.get());
}

void CompressorCurveComp::paint (juce::Graphics& g)
{
    // A column per pixel of an input axis needs two of them at least.
    if (getCompressor() == nullptr || getWidth() < 2 || getHeight() <= 0)
        return;

    const auto columns = computeColumns (getWidth());
    const float h = (float) getHeight();
    g.setColour (juce::Colours::black);

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const float y = columns[i];
        // With h = 200, y = 0.5 gives top = 150, a bar 50 pixels tall, and y = 2 just reaches the
        // upper edge. Larger values are cut there; zero, negative and non-finite ones paint
        // nothing.
        const float top = h - 0.5f * y * h;

        if (std::isfinite (top) && top < h)
            g.fillRect (juce::Rectangle<float> ((float) i, juce::jmax (0.0f, top), 1.0f, h - juce::jmax (0.0f, top)));
    }
}

//==============================================================================
FollowComp::FollowComp (fx::CompressorH& c)
    : CompressorCurveComp (c, { &c.attack, &c.release, &c.accel, &c.follower })
{
}

// Runs 100 steps per column from rest. The state in u and b carries over from one column to the
// next, so a column cannot be computed without all those before it.
std::vector<float> FollowComp::computeFollower (double rate, double attack, double release, double accel,
                                                int mode, int width)
{
    std::vector<float> out ((size_t) juce::jmax (0, width), 0.0f);

    if (mode < 0 || mode > 5)
        return out;

    // Written as a negation so that NaN, for which every comparison is false, also falls back to
    // the default. The rate is a divisor below.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        rate = defaultRate;

    // g is the base step while the level rises and o while it falls; both shrink as the rate
    // grows. At 48000 Hz an attack of 0 gives g = 2, and an attack of 1 about 0.002.
    const double g = (1.0 - 0.99900001 * std::pow (attack, 0.0999999998)) * 2.0 / (rate / 48000.0);
    const double o = (1.0 - std::pow ((std::pow (release, 1.5) + 0.001) * 0.85000002, 0.025) + 9.9999997e-05) * 1000.0 / rate;
    const double v = 100.0 / rate * std::pow (accel, 8.0) + 4.41 / (rate * 10.0);

    double e = 1.0, u = 0.0, b = 0.0;

    for (auto& column : out)
    {
        for (int step = 0; step < stepsPerColumn; ++step)
        {
            const double x = std::sqrt (e);
            const double d = u - x;
            const double d2 = d * d;
            const bool falling = x <= u;
            double k = 0.0;

            switch (mode)
            {
                case 0:
                {
                    const double d8 = d2 * d2 * d2 * d2;
                    const double s = d > 0.0 ? std::pow (d8 / (d8 + 1.0), 32.0) : 0.0;
                    k = (falling ? o : g) / (1.0 + 0.5 * s);
                    break;
                }
                case 1:
                case 2:
                case 3:
                {
                    double r;

                    if (mode == 1)
                    {
                        const double p = ((d2 + 3.0) * d2 + 6.0) * d2 + 6.0;
                        r = (p - 6.0) / (p + 6.0);
                    }
                    else
                    {
                        r = d2 / (d2 + 1.0);
                    }

                    // b starts at 0 and closes on o by the share v per step, during the rise as
                    // well. The fall therefore starts faster after a long rise, and a larger accel
                    // speeds this up.
                    b = (1.0 - v) * b + v * o;
                    k = falling ? b : (1.0 + r) * g;
                    break;
                }
                case 4:
                {
                    const double r = d2 / (d2 + 1.0);
                    // b is held at 1 during the rise and fades during the fall. The divisor 1 + 2
                    // b * b thus goes from nearly 3 towards 1, so the fall starts at about a third
                    // of its later speed.
                    b = falling ? (1.0 - v) * b : 1.0;
                    k = (falling ? (1.0 + r) * o / (1.0 + 2.0 * b * b) : (1.0 + r) * g) / 2.2;
                    break;
                }
                // Only mode 5 gets here, as the range check at the top has turned away the rest.
                default:
                {
                    const double r = d2 / (d2 + 1.0);
                    // Each rising step starts b afresh, so the fall begins slowly and gathers
                    // speed as b closes on (1 + r) * o.
                    b = (falling ? b : 0.0) * (1.0 - 10.0 * v) + 10.0 * v * (1.0 + r) * o;
                    k = (falling ? b : (1.0 + r) * g) / 2.2;
                    break;
                }
            }

            // A step beyond 1 overshoots and swings; the compressor's own follower keeps it within.
            k = std::isfinite (k) ? juce::jlimit (0.0, 1.0, k) : 0.0;
            u = (1.0 - k) * u + k * x;

            // The input goes off once and stays off, when u reaches about 0.949. With a rise too
            // slow to get there, the view shows no fall at all.
            if (u * u >= 0.9 && e > 0.5)
                e = 0.0;
        }

        column = (float) (u * u);
    }

    return out;
}

std::vector<float> FollowComp::computeColumns (int width) const
{
    auto* c = getCompressor();

    if (c == nullptr)
        return {};

    return computeFollower (c->getSampleRate(), c->attack.getValue(), c->release.getValue(), c->accel.getValue(),
                            juce::roundToInt (c->follower.getValue()), width);
}

//==============================================================================
TransferComp::TransferComp (fx::CompressorH& c)
    : CompressorCurveComp (c, { &c.transferCurve, &c.knee, &c.ratio, &c.range, &c.steep })
{
}

// Shapes x into t by the chosen mode, adds back what exceeds the range, then blends the result
// with the plain input.
std::vector<float> TransferComp::computeTransfer (int mode, double knee, double steep, double rangeGain,
                                                  double ratio, int width)
{
    if (width < 2)
        return {};

    std::vector<float> out ((size_t) width, 0.0f);
    // Scaled to stay just below 1, because 1 - kneeK is a divisor further down and would be 0 at a
    // knee of 1. The same goes for steepS.
    const double kneeK = knee * 0.99999;
    const double steepS = steep * 0.99999;
    const double gain = rangeGain > 0.0 ? rangeGain : 1.0;

    const auto q = [] (double x)
    {
        // About 2 x for small x, levelling off at 1; x = 0.5 gives z = 1 and about 0.841.
        const double z = std::pow (2.0 * x, 4.0);
        return std::pow (z / (1.0 + z), 0.25);
    };

    for (int i = 0; i < width; ++i)
    {
        // The columns span 0 to 2 with both ends included: a width of 3 gives 0, 1 and 2.
        const double x = 2.0 * i / (width - 1);
        const double w = 0.25 * std::sqrt (2.0 * std::pow (juce::jmin (x, 1.0), 2.0));
        double t = 0.0;

        switch (mode)
        {
            case 0:  t = (1.0 - w) * std::pow (curveC (std::pow (2.0 * x, 4.0)), 0.25) + w * x; break;
            case 1:  t = (1.0 - w) * q (x) + w * x; break;
            case 2:  { const double qx = q (x); t = (1.0 - qx * qx) * x + qx * qx * qx; break; }
            // The factor 2 makes up for curveC's slope of one half at 0, so the bend leaves the
            // straight line without a kink. A knee of 0.5 takes x = 1 to about 0.864.
            case 3:  t = x <= kneeK ? x : juce::jmin (x, kneeK + (1.0 - kneeK) * curveC (2.0 * (x - kneeK) / (1.0 - kneeK))); break;
            default: t = 0.0; break;
        }

        const double a = x / gain;
        const double l = a <= steepS ? a : juce::jmin (a, steepS + (1.0 - steepS) * curveC (2.0 * (a - steepS) / (1.0 - steepS)));
        // l levels off at 1, so input far above gain comes back as about x - gain and the curve
        // climbs again. With gain and steep at 1, x = 2 adds 1.
        t += juce::jmax (0.0, x - gain * l);

        // A ratio of 0 gives the straight input line and 1 the shaped curve alone.
        const double y = (1.0 - ratio) * x + ratio * t;
        out[(size_t) i] = std::isfinite (y) ? (float) y : 0.0f;
    }

    return out;
}

std::vector<float> TransferComp::computeColumns (int width) const
{
    auto* c = getCompressor();

    if (c == nullptr)
        return {};

    return computeTransfer ((int) c->transferCurve.getValue(), c->knee.getValue(), c->steep.getValue(),
                            c->range.getGain(), c->ratio.getValue(), width);
}

//==============================================================================
namespace
{
    /** Whether a window of the compressor already shows a view of that type. */
    template <typename View>
    bool hasWindowWith (const fx::CompressorH& c)
    {
        for (int i = 0; i < gui::QuickEditorWindow::getNumWindows(); ++i)
            if (auto* window = gui::QuickEditorWindow::getWindow (i))
                if (window->getObject() == &c && dynamic_cast<View*> (window->getContentComponent()) != nullptr)
                    return true;

        return false;
    }
}

void installCompressorPanels()
{
    fx::CompressorH::setQuickEditorOpener ([] (fx::CompressorH& c, fx::CompressorH::QuickView view, int w, int h)
    {
        const bool isTransfer = view == fx::CompressorH::QuickView::transfer;

        // Both views can be open for one compressor, so the test is for the view type as well as
        // the object.
        if (isTransfer ? hasWindowWith<TransferComp> (c) : hasWindowWith<FollowComp> (c))
        {
            gui::QuickEditorWindow::bringToFrontFor (&c);
            return;
        }

        std::unique_ptr<juce::Component> panel;

        if (isTransfer)
            panel = std::make_unique<TransferComp> (c);
        else
            panel = std::make_unique<FollowComp> (c);

        panel->setSize (w, h);
        auto* near = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        gui::QuickEditorWindow::open (&c, panel.release(), near);
    });

    fx::CompressorH::setQuickEditorCloser ([] (fx::CompressorH& c)
    {
        gui::QuickEditorWindow::closeWindowsFor (&c);
    });

    fx::CompressorH::setQuickEditorQuery ([] (const fx::CompressorH& c)
    {
        return gui::QuickEditorWindow::hasWindowFor (&c);
    });
}

} // namespace tarq::editors
