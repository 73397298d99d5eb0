// SPDX-License-Identifier: GPL-3.0-or-later
// Plans of new transform lengths, made where they cannot freeze the editor: a new DFT size and a
// loaded EQ with a linear-phase band plan nothing on the message thread, messages posted
// meanwhile are handled before the plan is done, the filter runs once it is; measured plans
// are kept in the wisdom file of the cache folder and read back; an analyser waits for its
// plan instead of making it.

#include "EqTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/AnalyserSettings.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/StereoAnalyzer.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/core/ProductInfo.h"

#include <fftw3.h>
#include <gtest/gtest.h>

using namespace tarq;
using eq::FFTWrapper;

namespace
{
    /** The process-wide wrapper measuring (quickly) while it lives, as the program plans. */
    struct MeasuringSharedWrapper
    {
        MeasuringSharedWrapper() : wrapper (*FFTWrapper::getInstance()), flags (wrapper.getPlanningFlags())
        {
            wrapper.setPlanningFlags (FFTWrapper::defaultPlanningFlags);
            wrapper.setPlanningTimeLimit (0.02);
        }

        ~MeasuringSharedWrapper()
        {
            wrapper.holdPlanningForTesting (false);
            test::pumpMessagesUntil ([this] { return ! wrapper.isPlanning(); }, 20000);
            wrapper.setPlanningFlags (flags);
            wrapper.setPlanningTimeLimit (0.5);
        }

        /** An order of 14 to 16 that has no plan yet in this process (0 when all have one). */
        int unplannedOrder() const
        {
            for (int order = 16; order >= 14; --order)
                if (! wrapper.hasPlansFor (order))
                    return order;

            return 0;
        }

        FFTWrapper& wrapper;
        const unsigned flags;
    };

    /** An EQ with one linear-phase peak band, in a chain of its own. */
    struct LinearPhaseEQ
    {
        LinearPhaseEQ()
        {
            fx::registerElementTypes();
            juce::XmlElement description ("multifxchainelement");
            description.setAttribute ("typename", "Ommatavel");
            eq = dynamic_cast<eq::EQScenes*> (chain.addElement (fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description)));
            jassert (eq != nullptr);
        }

        eq::EQSceneBand& addLinearBand()
        {
            auto& band = test::addSceneBand (eq->getScene());
            test::setBand (band, eq::peak, 1000.0, 6.0);
            band.getLinearPhaseParameter().setValue (1.0);
            return band;
        }

        fx::MonoPhonicMultiFXChain chain;
        eq::EQScenes* eq = nullptr;
    };

    /** Whether a message posted now is handled while no plan of the order exists yet. */
    bool aMessageIsHandledBeforeThePlan (FFTWrapper& wrapper, int order)
    {
        std::atomic<int> answer { -1 };
        juce::MessageManager::callAsync ([&] { answer = wrapper.hasPlansFor (order) ? 0 : 1; });
        return test::pumpMessagesUntil ([&] { return answer.load() >= 0; }) && answer.load() == 1;
    }
}

TEST (LinearPhasePlanningThreads, ANewDFTSizePlansNothingOnTheMessageThread)
{
    MeasuringSharedWrapper measuring;
    const int order = measuring.unplannedOrder();

    if (order == 0)
        GTEST_SKIP() << "every long order is planned in this process already";

    LinearPhaseEQ e;
    auto& band = e.addLinearBand();
    e.chain.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! band.getSpectralTransformer().isWaitingForPlan(); }, 20000));

    const int before = FFTWrapper::getPlansMadeOnMessageThread();
    measuring.wrapper.holdPlanningForTesting (true);
    e.eq->getSpectralTransformer().getOrderParameter().setValue (order);

    EXPECT_EQ (band.getSpectralTransformer().getWorkingOrder(), order);
    EXPECT_TRUE (band.getSpectralTransformer().isWaitingForPlan());
    EXPECT_TRUE (aMessageIsHandledBeforeThePlan (measuring.wrapper, order));

    measuring.wrapper.holdPlanningForTesting (false);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return measuring.wrapper.findComplexTransform (order) != nullptr
                                                      && ! band.getSpectralTransformer().isWaitingForPlan(); }, 20000));
    EXPECT_EQ (FFTWrapper::getPlansMadeOnMessageThread(), before);
}

TEST (LinearPhasePlanningThreads, LoadingAnEQWithALinearPhaseBandPlansNothingOnTheMessageThread)
{
    MeasuringSharedWrapper measuring;
    const int order = measuring.unplannedOrder();

    if (order == 0)
        GTEST_SKIP() << "every long order is planned in this process already";

    juce::XmlElement stored ("preset");

    {
        LinearPhaseEQ made;
        made.addLinearBand();
        made.eq->getSpectralTransformer().getOrderParameter().setValue (order);
        made.eq->addToXml (stored, 0);
    }

    const int before = FFTWrapper::getPlansMadeOnMessageThread();
    measuring.wrapper.holdPlanningForTesting (true);

    LinearPhaseEQ loaded;
    loaded.chain.prepareToPlay (44100.0, 512);
    loaded.eq->restoreFromXml (stored, 0, nullptr);
    ASSERT_EQ (loaded.eq->getScene().getNumItems(), 1);
    auto& band = *loaded.eq->getScene().getTypedItem (0);

    EXPECT_TRUE (band.isLinearPhase());
    EXPECT_TRUE (aMessageIsHandledBeforeThePlan (measuring.wrapper, order));

    measuring.wrapper.holdPlanningForTesting (false);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return measuring.wrapper.findComplexTransform (order) != nullptr
                                                      && ! band.getSpectralTransformer().isWaitingForPlan(); }, 20000));
    EXPECT_EQ (FFTWrapper::getPlansMadeOnMessageThread(), before);

    // The loaded EQ filters: a tone at the band's centre comes out 6 dB up.
    routing::SSE2Buffer block (512);
    double peak = 0.0;

    for (int start = 0; start < 6 * 44100; start += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const double v = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / 44100.0);
            block[i] = { v, v };
        }

        loaded.eq->processStereoBlock (block);

        if (start > 5 * 44100)
            for (int i = 0; i < 512; ++i)
                peak = std::max (peak, std::abs (block[i].left));

        // Paced loosely, so that the workers keep up as on an audio thread.
        if (start % (16 * 512) == 0)
            test::pumpMessages (1);
    }

    EXPECT_NEAR (juce::Decibels::gainToDecibels (peak / 0.25), 6.0, 0.2);
}

TEST (LinearPhasePlanningThreads, MeasuredPlansAreKeptInTheCacheFolderAndReadBack)
{
    FFTWrapper measuring (FFTWrapper::defaultPlanningFlags, 0.02);
    const int before = FFTWrapper::getPlansMadeOnMessageThread();
    FFTWrapper::getWisdomFile().deleteFile();

    measuring.holdPlanningForTesting (true);
    EXPECT_EQ (measuring.findOrRequestComplexTransform (11), nullptr);
    EXPECT_TRUE (aMessageIsHandledBeforeThePlan (measuring, 11));
    measuring.holdPlanningForTesting (false);

    // The estimated plan comes first, the measured one after it; then the wisdom is written.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return measuring.findComplexTransform (11) != nullptr && ! measuring.isPlanning(); }, 20000));
    EXPECT_NE (measuring.findEstimatedComplexTransform (11), nullptr);
    EXPECT_EQ (FFTWrapper::getPlansMadeOnMessageThread(), before);

    const auto file = FFTWrapper::getWisdomFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (core::ProductInfo::getUserCacheFolder()));
    EXPECT_TRUE (file.loadFileAsString().contains ("fftw"));

    // A process that starts afresh: FFTW knows nothing until the file is read, then all that
    // was measured, so nothing is measured again.
    const auto lines = [] (const juce::String& text)
    {
        auto all = juce::StringArray::fromLines (text.trim());
        all.sort (false);
        return all.joinIntoString ("\n");
    };

    const auto known = [&lines]
    {
        const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
        auto* text = fftw_export_wisdom_to_string();
        const auto wisdom = lines (juce::String::fromUTF8 (text));
        fftw_free (text);
        return wisdom;
    };

    const auto kept = lines (file.loadFileAsString());
    EXPECT_EQ (known(), kept);

    {
        const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
        fftw_forget_wisdom();
    }

    EXPECT_NE (known(), kept);
    EXPECT_TRUE (FFTWrapper::readWisdom());
    EXPECT_EQ (known(), kept);
}

TEST (LinearPhasePlanningThreads, AnAnalyserWaitsForItsPlanInsteadOfMakingIt)
{
    MeasuringSharedWrapper measuring;
    const int order = measuring.unplannedOrder();

    if (order == 0 || order > 16)
        GTEST_SKIP() << "every long order is planned in this process already";

    eq::AnalyserSettings settings;
    settings.getOrderParameter().setValue (order);
    eq::StereoAnalyzer analyser (&settings);
    eq::StereoAnalyzerRenderer renderer (&settings);
    renderer.setAnalyzer (&analyser);

    routing::SSE2Buffer block (1 << order);
    for (int i = 0; i < block.getSize(); ++i)
        block[i] = { 0.5 * std::sin (0.1 * i), 0.5 * std::sin (0.1 * i) };

    const int before = FFTWrapper::getPlansMadeOnMessageThread();
    measuring.wrapper.holdPlanningForTesting (true);
    analyser.push (block);

    EXPECT_EQ (renderer.getSpectra().getNumSamples(), 0);
    EXPECT_TRUE (renderer.hasNewData());
    EXPECT_TRUE (aMessageIsHandledBeforeThePlan (measuring.wrapper, order));

    measuring.wrapper.holdPlanningForTesting (false);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return measuring.wrapper.findTransform (order) != nullptr; }, 20000));
    EXPECT_EQ (renderer.getSpectra().getNumSamples(), 1 << order);
    EXPECT_EQ (FFTWrapper::getPlansMadeOnMessageThread(), before);
}
