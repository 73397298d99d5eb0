// SPDX-License-Identifier: GPL-3.0-or-later
// The per-sample values that an element fills for its parameters before every pass: additive
// and scaling connections, muted sources and sources without values, and later passes of a
// block longer than prepared.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/dsp/ParameterFill.h"

#include "Tarqlib/modulation/ModulationFill.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // Copies the values out, so a later pass that refills the parameter cannot change what a test
    // already holds. The size of the copy is the number of values the pass filled.
    std::vector<double> valuesOf (const core::Parameter& p)
    {
        const auto& v = p.getValues();
        return std::vector<double> (v.getData(), v.getData() + v.getNumSamples());
    }

    // A rising ramp from 0.1 to just under 0.9. No two samples are equal, so a value read from the
    // wrong position shows up. With n = 32, sample 5 is 0.1 + 0.8 * 5 / 32 = 0.225.
    std::vector<double> sourceBlock (int n)
    {
        std::vector<double> s ((size_t) n);

        for (int k = 0; k < n; ++k)
            s[(size_t) k] = 0.1 + 0.8 * k / n;

        return s;
    }
}

TEST (ParameterFill, AdditiveAndScalingConnections)
{
    struct Case { const char* name; bool additive; double depth; double base; };

    for (auto c : { Case { "additive, depth 0.5", true, 0.5, 1.5 }, Case { "additive, depth -1", true, -1.0, 2.0 },
                    Case { "scaling, depth 1", false, 1.0, 1.5 }, Case { "scaling, depth 0.5", false, 0.5, 1.5 },
                    Case { "scaling, depth 0", false, 0.0, 2.0 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        e.gain.setValue (c.base);
        e.gain.setAdditiveModulation (c.additive);
        ElementModulation modulation (e);
        auto* connection = modulation.connect (e.gain, 1.0);
        ASSERT_NE (connection, nullptr);
        connection->getDepthParameter().setValue (c.depth);
        e.prepareToPlay (48000.0, 64);

        const auto s = sourceBlock (64);
        modulation.render (s);
        routing::SSE2Buffer block (64);
        e.processStereoBlock (block);

        const auto v = valuesOf (e.gain);
        ASSERT_EQ (v.size(), 64u);

        // Steps of 9 reach both ends of the block: 0, 9, 18 and so on up to 63.
        for (int k = 0; k < 64; k += 9)
        {
            SCOPED_TRACE (k);
            const double sk = s[(size_t) k];
            // At k = 0 the source is 0.1. Additive with depth 0.5 on base 1.5 gives 1.5 + 0.05 =
            // 1.55. Scaling with the same depth and base gives 1.5 * (0.05 + 0.5) = 0.825. At
            // depth 0 the scaling factor is 1, so the base comes through unchanged.
            const double expected = c.additive ? c.base + c.depth * sk
                                               : c.base * (c.depth * sk + (1.0 - c.depth));
            EXPECT_NEAR (v[(size_t) k], expected, 1.0e-12);
        }
    }
}

TEST (ParameterFill, MutedSourcesAndSourcesWithoutValuesAreSkipped)
{
    GainElement e;
    e.gain.setValue (1.0);
    ElementModulation modulation (e);
    modulation.connect (e.gain, 1.0);
    // A second connected source that never gets any values. It must drop out of the sum rather
    // than feed it anything.
    auto* silent = modulation.context.lfos.add ("never rendered");
    ASSERT_NE (e.gain.connectTo (silent, 0, nullptr), nullptr);
    e.prepareToPlay (48000.0, 32);

    const auto s = sourceBlock (32);
    routing::SSE2Buffer block (32);

    // Only the rendered source counts.
    modulation.render (s);
    e.processStereoBlock (block);
    EXPECT_NEAR (valuesOf (e.gain)[5], 1.0 + s[5], 1.0e-12);

    // A muted source changes nothing.
    modulation.source->setMuted (true);
    modulation.render (s);
    e.processStereoBlock (block);
    const auto v = valuesOf (e.gain);

    // With one source muted and the other without values, each sample is exactly the base.
    for (double x : v)
        EXPECT_EQ (x, 1.0);

    // Muting must not stick: after the next render the source counts again.
    modulation.source->setMuted (false);
    modulation.render (s);
    e.processStereoBlock (block);
    EXPECT_NEAR (valuesOf (e.gain)[5], 1.0 + s[5], 1.0e-12);
}

TEST (ParameterFill, LaterPassesReadTheSourcesFromTheirOffset)
{
    struct Case { const char* name; bool additive; int offset; int length; };

    for (auto c : { Case { "additive", true, 100, 64 }, Case { "scaling", false, 37, 50 },
                    Case { "past the source's values", true, 180, 40 } })
    {
        SCOPED_TRACE (c.name);
        GainElement e;
        e.gain.setValue (0.5);
        e.gain.setAdditiveModulation (c.additive);
        ElementModulation modulation (e, 48000.0, 200);
        modulation.connect (e.gain, 0.75);

        modulation.render (sourceBlock (200));
        // The reference is 220 long so that the last case, 180 + 40, still fits. Its final 20
        // values lie past the 200 that were rendered, and both fills must agree there too.
        std::vector<double> whole (220), part ((size_t) c.length);
        modulation::ModulationFill::fillValues (e.gain, whole.data(), 220);
        fx::parameterfill::fillValuesFrom (e.gain, part.data(), c.length, c.offset, 0.0, 1.0);

        for (int k = 0; k < c.length; ++k)
            EXPECT_DOUBLE_EQ (part[(size_t) k], whole[(size_t) (c.offset + k)]) << k;
    }
}
