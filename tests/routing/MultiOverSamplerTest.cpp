// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/routing/MultiOverSampler.h"

#include "support/RealTimeCounters.h"

#include "Tarqlib/core/TarqHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using tarq::routing::MultiOverSampler;
using tarq::routing::OverSamplingSettings;
using tarq::routing::SSE2Buffer;

namespace
{
    // Checks an oversampler that turns a ratio, a filter mode and a minimum rate into a set of
    // settings, and the renderers that filter blocks with it. Each change that affects the
    // settings recomputes them and tells the listeners the new oversampled rate; a bound renderer
    // follows in the same way. An oversampler can also follow a source, whose rate and settings
    // then stand in for its own until sync is switched off and the renderers are bound again. The
    // last tests read the settings while another thread holds the lock or while they are changing.
    constexpr int poly = OverSamplingSettings::polyphase;
    constexpr int linear = OverSamplingSettings::linearPhase;

    // Keeps every rate it is told in order, so a test can check both the last rate and how many
    // messages came.
    struct RateListener : public MultiOverSampler::Listener
    {
        void oversamplingChanged (double rate) override     { rates.push_back (rate); }
        std::vector<double> rates;
    };
}

TEST (MultiOverSampler, StartsOffInLinearPhaseWithoutARate)
{
    MultiOverSampler o;
    EXPECT_EQ (o.getName(), "Oversampler");
    EXPECT_EQ (o.getRatio(), 0);
    EXPECT_EQ (o.getMode(), linear);
    EXPECT_EQ (o.getMinRate(), 20000.0);
    // Sync starts on, but without a source the oversampler uses its own settings.
    EXPECT_TRUE (o.getSync());
    EXPECT_EQ (o.getStages(), 0);
    EXPECT_EQ (o.getFactor(), 1);
    EXPECT_EQ (o.getSampleRate(), 0.0);
    EXPECT_EQ (o.getLatencySamples(), 0);
}

TEST (MultiOverSampler, ListenersHearEveryRateOnceEach)
{
    MultiOverSampler o;
    RateListener a, b;
    o.addListener (&a);
    // Added twice on purpose: the listener must still hear each change once.
    o.addListener (&a);
    o.addListener (&b);

    o.setSampleRate (48000);
    o.setRatio (2);
    // The ratio is an exponent, so 2 means x4 and 48000 Hz becomes 192000 Hz.
    EXPECT_EQ (a.rates, (std::vector<double> { 48000, 192000 }));
    EXPECT_EQ (o.getLatencySamples(), 54);          // what an impulse takes through x4

    o.setMode (poly);
    EXPECT_EQ (o.getLatencySamples(), 5);           // what an impulse takes through x4

    // One removal is enough despite the two adds. The count stays at 3, for the rate, the ratio
    // and the mode, while b hears the next change.
    o.removeListener (&a);
    o.setRatio (1);
    EXPECT_EQ (a.rates.size(), 3u);
    EXPECT_EQ (b.rates.back(), 96000.0);
}

// The ratio stays at 0, so the minimum rate alone sets the factor: it doubles until the rate
// reaches 96000 Hz. From 44100 Hz, x2 gives only 88200, so x4 is used; from 11025 Hz, x8 gives
// 88200 and x16 is needed; 96000 Hz is enough as it is.
TEST (MultiOverSampler, MinimumRateFollowsTheHostRateAndRenderersAgreeWithListeners)
{
    MultiOverSampler o;
    o.setMode (poly);
    o.setMinRate (96000);
    MultiOverSampler::Renderer renderer (&o);
    RateListener listener;
    o.addListener (&listener);

    struct Case { int mode; double rate; int factor; };

    for (auto c : { Case { poly, 44100, 4 }, Case { linear, 44100, 4 }, Case { poly, 96000, 1 }, Case { linear, 11025, 16 } })
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " at " << c.rate);
        o.setMode (c.mode);
        o.setSampleRate (c.rate);
        EXPECT_EQ (o.getFactor(), c.factor);
        EXPECT_EQ (listener.rates.back(), c.rate * c.factor);
        EXPECT_EQ (renderer.getSettings(), o.getSettings());

        SSE2Buffer in (100), up, down;
        // Rendering is done under the oversampler's lock, so that its settings can't change
        // between upsample and downsample.
        const juce::ScopedLock sl (o.getLock());
        renderer.upsample (in, up);
        EXPECT_EQ (up.getSize(), 100 * c.factor);   // the block length the listeners expect
        renderer.downsample (up, down);
        EXPECT_EQ (down.getSize(), 100);
    }
}

TEST (MultiOverSampler, FollowersReportTheirSourcesRate)
{
    MultiOverSampler realtime, offline ("offline");
    realtime.setName ("realtime oversampling");
    // Sync is on from the start, so giving the source is enough to make this oversampler a
    // follower.
    offline.setSyncSource (&realtime);
    EXPECT_EQ (offline.getSyncDisplayText(), "same as: realtime oversampling");
    EXPECT_TRUE (offline.isSynced());

    realtime.setSampleRate (48000);
    realtime.setRatio (3);
    RateListener listener;
    offline.addListener (&listener);
    offline.setSampleRate (44100);
    // The follower's own 44100 Hz doesn't count here; the listener gets the source's 48000 * 8.
    EXPECT_EQ (listener.rates.back(), 384000.0);

    // A renderer bound to a follower uses the source; switching sync off counts once re-bound.
    MultiOverSampler::Renderer renderer (&offline);
    EXPECT_EQ (renderer.getOverSampler(), &realtime);

    offline.setSync (false);
    EXPECT_EQ (renderer.getOverSampler(), &realtime);
    renderer.setOverSampler (&offline);
    EXPECT_EQ (renderer.getOverSampler(), &offline);
    EXPECT_EQ (renderer.getSettings(), offline.getSettings());     // rebuilt on binding
    // The follower never had a ratio of its own, and 44100 Hz is above its minimum rate, so it
    // runs at x1.
    EXPECT_EQ (renderer.getSettings().factor, 1);

    // Asks for the message explicitly, and the rate is now the oversampler's own.
    offline.sendRateChange();
    EXPECT_EQ (listener.rates.back(), 44100.0);
}

TEST (MultiOverSampler, RenderersLeaveWithTheirBinding)
{
    MultiOverSampler a, b;
    a.setSampleRate (48000);
    b.setSampleRate (48000);
    b.setRatio (2);

    {
        MultiOverSampler::Renderer renderer (&a);
        renderer.setOverSampler (&b);
        EXPECT_EQ (renderer.getSettings().factor, 4);
        // Were the renderer still bound to a, it would drop to x2 here.
        a.setRatio (1);                             // no longer a listener of a
        EXPECT_EQ (renderer.getSettings().factor, 4);
        b.setRatio (3);
        EXPECT_EQ (renderer.getSettings().factor, 8);
    }

    // A renderer has to stop listening when it is destroyed. Otherwise this change would call into
    // an object that is gone, so reaching the end is the whole check.
    b.setRatio (1);                                 // the destroyed renderer is not called
    SUCCEED();
}

TEST (MultiOverSampler, XmlKeepsRatioModeAndMinimumRate)
{
    MultiOverSampler o ("offline");
    o.setRatio (4);
    o.setMode (poly);
    // The fraction shows that the minimum rate is stored without rounding to whole hertz.
    o.setMinRate (44100.5);

    juce::XmlElement parent ("parent");
    o.addToXml (parent, 0);
    auto* e = parent.getChildElement (0);
    ASSERT_NE (e, nullptr);
    // The constructor's name becomes a prefix of the tag, while the type attribute is the same for
    // each oversampler.
    EXPECT_EQ (e->getTagName(), "offlinemultioversampler");
    EXPECT_EQ (e->getStringAttribute ("type"), "multioversampler");
    EXPECT_EQ (e->getStringAttribute ("minRate"), "44100.5");
    EXPECT_EQ (e->getStringAttribute ("ratio"), "4");
    EXPECT_EQ (e->getStringAttribute ("mode"), "0");

    MultiOverSampler back ("offline");
    back.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (back.getRatio(), 4);
    EXPECT_EQ (back.getMode(), poly);
    EXPECT_EQ (back.getMinRate(), 44100.5);
    EXPECT_EQ (back.getId(), o.getId());

    struct Case { const char* attributes; int ratio; int mode; double minRate; };

    // Each row leaves out or spoils some attributes. A missing ratio reads as 1, a missing mode as
    // linear phase and a missing minimum rate as 20000. Out of range, ratio 12 is cut to 6, mode 5
    // becomes linear phase and a rate that is not a number becomes 20000.
    for (auto c : { Case { "mode=\"0\" minRate=\"30000\"", 1, poly, 30000 },
                    Case { "ratio=\"2\" minRate=\"30000\"", 2, linear, 30000 },
                    Case { "ratio=\"0\" mode=\"0\"", 0, poly, 20000 },
                    Case { "ratio=\"12\" mode=\"5\" minRate=\"nan\"", 6, linear, 20000 } })
    {
        SCOPED_TRACE (c.attributes);
        auto xml = juce::parseXML (juce::String ("<p><multioversampler type=\"multioversampler\" ") + c.attributes + "/></p>");
        ASSERT_NE (xml, nullptr);
        MultiOverSampler r;
        // Set to a value that no row expects, so a ratio left over from before the restore would
        // show.
        r.setRatio (5);
        r.restoreFromXml (*xml, 0, nullptr);
        EXPECT_EQ (r.getRatio(), c.ratio);
        EXPECT_EQ (r.getMode(), c.mode);
        EXPECT_EQ (r.getMinRate(), c.minRate);
    }
}

TEST (MultiOverSampler, SettingsAreParametersWithTheirTexts)
{
    MultiOverSampler o;

    struct Case { tarq::core::Parameter* p; juce::String name, display, key; double min, max, value; int options; };

    // The last four numbers are minimum, maximum, initial value and number of options. The minimum
    // rate is continuous and therefore has 0 options.
    for (auto& c : { Case { &o.getRatioParameter(),   "ratio",   "oversampling ratio",       "OverSamplingRatio", 0, 6, 0, 7 },
                     Case { &o.getTypeParameter(),    "type",    "oversampling filter type", "OverSamplingType",  0, 1, 1, 2 },
                     Case { &o.getMinRateParameter(), "minRate", "minimum sample rate",      "MinRate",           20000, 1000000, 20000, 0 },
                     Case { &o.getSyncParameter(),    "sync",    "",                         "OverSamplingSync",  0, 1, 1, 2 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.p->getName(), c.name);
        EXPECT_EQ (c.p->getDisplayText(), c.display);
        EXPECT_EQ (c.p->getTranslationKey(), c.key);
        EXPECT_EQ (c.p->getMinimum(), c.min);
        EXPECT_EQ (c.p->getMaximum(), c.max);
        EXPECT_EQ (c.p->getValue(), c.value);
        EXPECT_EQ (c.p->getNumOptions(), c.options);
    }

    juce::StringArray ratioTexts;

    for (int i = 0; i <= 6; ++i)
    {
        // Option i stands for a factor of 2 to the power i, so the texts run from x1 to x64.
        o.getRatioParameter().setValue (i);
        ratioTexts.add (o.getRatioParameter().getValueText());
    }

    EXPECT_EQ (ratioTexts, juce::StringArray ({ "x1", "x2", "x4", "x8", "x16", "x32", "x64" }));
    EXPECT_EQ (o.getTypeParameter().getValueText(), "linearphase");
    o.setMode (poly);
    EXPECT_EQ (o.getTypeParameter().getValueText(), "polyphase");
    EXPECT_EQ (o.getSyncParameter().getValueText(), "on");
    EXPECT_EQ (o.getSyncDisplayText(), "sync");
}

TEST (MultiOverSampler, ParameterChangesRecomputeExceptSync)
{
    MultiOverSampler o, source;
    RateListener listener;
    o.setSampleRate (48000);
    o.addListener (&listener);

    o.getRatioParameter().setValue (2);
    EXPECT_EQ (o.getFactor(), 4);
    EXPECT_EQ (listener.rates.back(), 192000.0);

    o.getTypeParameter().setValue (poly);
    EXPECT_EQ (o.getLatencySamples(), 5);

    o.getMinRateParameter().setValue (500000);
    EXPECT_EQ (o.getFactor(), 16);                  // 48 kHz needs x11, polyphase doubles to x16
    // Remembered to show that neither setting a source nor switching sync off sends a rate.
    const auto told = listener.rates.size();

    // Sync only matters to the owner when it binds its renderers again.
    o.setSyncSource (&source);
    o.getSyncParameter().setValue (0);
    EXPECT_FALSE (o.isSynced());
    EXPECT_EQ (listener.rates.size(), told);

    // The setters keep their clamping; the parameters clamp too.
    o.setRatio (-4);
    EXPECT_EQ (o.getRatio(), 0);
    // Unlike the filter speed in the smoothing tests, a value that is not a number isn't ignored
    // here: the minimum rate falls from 500000 back to its lowest value.
    o.setMinRate (std::nan (""));
    EXPECT_EQ (o.getMinRate(), 20000.0);
    o.getMinRateParameter().setValue (5.0e6);
    EXPECT_EQ (o.getMinRate(), 1.0e6);
    o.getRatioParameter().setValue (2.6);           // between the options: the nearest step
    EXPECT_EQ (o.getRatio(), 3);
}

TEST (MultiOverSampler, XmlHoldsTheSyncParameterElementFirst)
{
    MultiOverSampler o;
    // The opposite of the initial value, so that finding sync off after a restore proves it was
    // read.
    o.setSync (false);
    o.setRatio (2);

    juce::XmlElement parent ("parent");
    o.addToXml (parent, 0);
    auto* e = parent.getFirstChildElement();
    ASSERT_NE (e, nullptr);
    auto* syncElement = e->getFirstChildElement();
    ASSERT_NE (syncElement, nullptr);
    EXPECT_EQ (syncElement->getTagName(), "parameter");
    EXPECT_EQ (syncElement->getStringAttribute ("name"), "sync");
    EXPECT_EQ (syncElement->getStringAttribute ("value"), "0");

    MultiOverSampler back;
    ASSERT_TRUE (back.getSync());
    back.restoreFromXml (parent, 0, nullptr);
    EXPECT_FALSE (back.getSync());
    EXPECT_EQ (back.getRatio(), 2);

    // An element without the sync parameter keeps the current sync setting.
    auto older = juce::parseXML ("<p><multioversampler type=\"multioversampler\" ratio=\"1\"/></p>");
    back.restoreFromXml (*older, 0, nullptr);
    EXPECT_FALSE (back.getSync());

    // With a history the sync change is an undo step; ratio, type and minimum rate are not.
    tarq::core::TarqHistory history;
    MultiOverSampler undoable;
    // Opens the transaction that collects the sync change, so that the undo below takes back this
    // load.
    history.beginNewTransaction ("load");
    undoable.restoreFromXml (parent, 0, &history);
    EXPECT_FALSE (undoable.getSync());
    EXPECT_EQ (undoable.getRatio(), 2);
    history.undo();
    EXPECT_TRUE (undoable.getSync());
    EXPECT_EQ (undoable.getRatio(), 2);
}

TEST (MultiOverSamplerThreads, TheSettingsAreReadWithoutWaitingForABlockThatRenders)
{
    MultiOverSampler o;
    o.setSampleRate (44100.0);
    o.setRatio (2);
    // Without a working counter the zero expected at the end would prove nothing.
    ASSERT_TRUE (tarq::test::ScopedLockWaitCounter::isAvailable());

    // The audio thread holds the lock for its whole block; a latency query meanwhile.
    const tarq::test::LockHeldElsewhere block (o.getLock());
    const tarq::test::ScopedLockWaitCounter waits;
    const auto settings = o.getSettings();

    EXPECT_EQ (settings.factor, 4);
    EXPECT_EQ (o.getFactor(), 4);
    EXPECT_EQ (o.getStages(), 2);
    EXPECT_EQ (o.getSampleRate(), 44100.0);
    // The latency query must agree with the copy of the settings taken above, as both describe x4
    // in two stages.
    EXPECT_EQ (o.getLatencySamples(), settings.getLatencySamples());
    EXPECT_GT (o.getLatencySamples(), 0);
    EXPECT_EQ (waits.getCount(), 0);
}

// One thread changes the ratio while another copies the settings and checks that their parts
// belong together. For ratio 3, the stages must be 3 and the factor 8; a factor of 8 next to 2
// stages would count as torn.
TEST (MultiOverSamplerThreads, AReaderNeverSeesHalfAChange)
{
    MultiOverSampler o;
    // Set before the reader starts, so 48000 Hz is the only rate it may find.
    o.setSampleRate (48000.0);
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // Copied once, so that the rate, factor and stages compared below come from a single
            // read.
            const auto s = o.getSettings();

            // Every set the oversampler computes: x1 off, or 2^stages with the rate it was made for.
            if (s.sampleRate != 48000.0 || s.factor != (s.stages == 0 ? 1 : 1 << s.stages))
                ++torn;

            ++reads;
        }
    });

    // Goes through ratios 0 to 6 over and over, so each change alters both the stages and the
    // factor.
    for (int i = 0; i < 2000; ++i)
        o.setRatio (i % 7);

    // The changes may be done before the reader has run much. Waiting for 1000 reads ensures that
    // the check was really made.
    while (reads.load() < 1000)
        std::this_thread::yield();

    stop = true;
    // Joined before the result is read and before the oversampler goes out of scope, since the
    // reader uses both.
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}
