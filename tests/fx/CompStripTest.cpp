// SPDX-License-Identifier: GPL-3.0-or-later
// The "GR-U-M-E" compressor strip: its colouring stage measured on a sine, the fade-in, the
// saturation curve, the order of its sections, 22.05 kHz; the instance registry, master links
// and Alt-bypass-all; the styles file; the gain-reduction meter; the list and its XML.

#include "FxTestHelpers.h"
#include "support/RealTimeCounters.h"

#include "Tarqlib/fx/CompStrip.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <thread>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 44100.0;

    /** The magnitude of the component at hz over the last whole second of frames. */
    double componentAt (const SSE2Buffer& b, double hz, int start, int n)
    {
        std::complex<double> sum;
        // Correlates the left channel with a unit vector turning at hz. When n is one second,
        // every whole-number frequency completes full cycles, so the other whole-Hz components
        // cancel out of the sum. The factor 2 / n turns the sum into a peak amplitude: a sine of
        // 0.5 reads as 0.5.
        for (int i = start; i < start + n; ++i)
            sum += b[i].left * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        return 2.0 * std::abs (sum) / n;
    }

    /** Every section and saturation off, colouring off. */
    void allOff (fx::CompStrip& s)
    {
        // On this strip a bypass value of 0 is the off state; a new strip starts at 1. The
        // saturation amounts are not touched here, and preSaturation still acts with these three
        // at 0, which the saturation test uses.
        s.bypass.setValue (0.0);
        s.compressorState.setValue (0.0);
        s.eqState.setValue (0.0);
    }

    // Puts a styles file in the place the strip reads for as long as the object lives. An existing
    // file there is overwritten, and the destructor deletes it, so a later case can run without
    // one. Create it before the strip whose options should come from it.
    struct StylesFile
    {
        explicit StylesFile (const juce::String& text)
            : file (core::ProductInfo::getCommonFileForWriting ("GR-U-M-E/styles.json"))
        {
            // Writing the text does not create missing folders, so the parent has to exist first.
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }

        ~StylesFile()   { file.deleteFile(); }

        // Open to the tests, so that one can rewrite the contents while a strip is using them.
        juce::File file;
    };
}

TEST (CompStrip, ColouringAddsTheOddHarmonic)
{
    fx::CompStrip s;
    s.prepareToPlay (rate, 512);
    auto b = makeSine ((int) rate * 2, rate, 1000.0, 0.5);
    renderInBlocks (s, b, 512);

    // Only the second of the two seconds is measured; the first leaves time for the fade-in and
    // the filters to settle.
    const int start = (int) rate, n = (int) rate;
    const double fundamental = componentAt (b, 1000.0, start, n);
    const double third = componentAt (b, 3000.0, start, n);
    // -79.1 dB is a ratio of about 1.1e-4 between the third harmonic and the fundamental.
    EXPECT_NEAR (20.0 * std::log10 (third / fundamental), -79.1, 0.3);

    // Noise (and the even term) stay below -90 dB.
    const double elsewhere = componentAt (b, 5500.0, start, n);
    // 5500 Hz is no multiple of 1000 Hz, so none of the sine's harmonics lies there and the
    // reading is the noise floor.
    EXPECT_LT (20.0 * std::log10 (elsewhere / fundamental), -90.0);
}

TEST (CompStrip, FadeInThenUnchanged)
{
    fx::CompStrip s;
    allOff (s);
    s.prepareToPlay (rate, 256);
    const auto input = makeStereoSine (1024, 11.0, 0.7, 0.5);
    auto b = copyOf (input);
    renderInBlocks (s, b, 256);

    for (int j = 0; j < 1024; ++j)
    {
        // A linear ramp that starts at silence and reaches 1 after 44100 / 100 = 441 frames, or 10
        // ms. With blocks of 256 it ends inside the second block, so the ramp has to carry on
        // across block borders.
        const double fade = std::min (1.0, j * 100.0 / rate);
        ASSERT_NEAR (b[j].left, input[j].left * fade, 1e-12) << j;
        ASSERT_NEAR (b[j].right, input[j].right * fade, 1e-12) << j;
    }
}

TEST (CompStrip, SaturationCurve)
{
    fx::CompStrip s;
    allOff (s);
    s.preSaturation.setValue (0.5);
    s.prepareToPlay (rate, 512);

    SSE2Buffer warm (512);
    renderInBlocks (s, warm, 512);      // past the fade-in

    SSE2Buffer b (3);
    b[0] = { 1.0e-4, 1.0e-4 };
    b[1] = { 50.0, 50.0 };
    b[2] = { -50.0, -50.0 };
    s.processStereoBlock (b);
    // The drive is the setting squared times ten: 0.5 * 0.5 * 10 = 2.5. Small inputs pass with
    // unit gain, and large ones settle at 1 / 2.5 = 0.4 on either side. The tight tolerance also
    // fixes the shape: x / (1 + 2.5 |x|) would give only 0.3968 at 50.
    const double d = 0.5 * 0.5 * 10.0;
    EXPECT_NEAR (b[0].left, 1.0e-4, 1e-10);
    EXPECT_NEAR (b[1].left, 1.0 / d, 1e-9);
    EXPECT_NEAR (b[2].left, -1.0 / d, 1e-9);
}

TEST (CompStrip, OrderDecidesWhatTheCompressorHears)
{
    // Indexed by order, then by boost; holds the gain reduction in dB as a positive amount.
    double reductions[2][2];

    for (int order = 0; order < 2; ++order)
    {
        for (int boost = 0; boost < 2; ++boost)
        {
            // A new strip for each combination, so that no envelope or filter state carries over
            // from the one before.
            fx::CompStrip s;
            allOff (s);
            s.compressorState.setValue (1.0);
            s.eqState.setValue (1.0);
            s.order.setValue (order);
            s.getCompressor().threshold.setValue (-30.0);
            s.getCompressor().ratio.setValue (0.75);

            auto& peak = s.getBand (3);     // "pk1"
            // The band takes a parameter value rather than Hz, so 420 Hz is converted first. It
            // sits exactly on the sine's frequency, which gives the boost its full effect on the
            // signal.
            peak.getFrequencyParameter().setValue (peak.getFrequencyParameter().frequencyToValue (420.0));
            peak.getGainParameter().setValue (boost ? 12.0 / 15.0 : 0.0);

            s.prepareToPlay (rate, 512);
            auto b = makeSine ((int) rate, rate, 420.0, 0.3);
            renderInBlocks (s, b, 512);
            // The compressor keeps its peak as a negative number of dB, so the sign is turned to
            // make a larger value mean more reduction.
            reductions[order][boost] = -s.getCompressor().getReductionPeak (0);
        }
    }

    // "ce": the compressor comes first, so the boost does not reach it; "ec": it does.
    EXPECT_NEAR (reductions[0][1], reductions[0][0], 0.01);
    // Asks for at least 1 dB of extra reduction, far more than the 0.01 dB by which the other
    // order may differ.
    EXPECT_GT (reductions[1][1], reductions[1][0] + 1.0);
}

TEST (CompStrip, StableAtTheLowestRate)
{
    fx::CompStrip s;
    s.prepareToPlay (22050.0, 512);
    auto b = makeSine (22050, 22050.0, 5000.0, 0.9);
    renderInBlocks (s, b, 512);
    EXPECT_TRUE (isFinite (b));
    // Looks at the second half of the one-second render. The limit of 4.0 for a sine of 0.9 is
    // loose on purpose: it catches a filter that runs away, not a small error in level.
    EXPECT_LT (peakOf (b, 11025, 11025), 4.0);
}

TEST (CompStrip, InstancesLabelsAndMasters)
{
    // The labels expected below start at "1", so a strip still alive from elsewhere would shift
    // them; the test stops here in that case.
    ASSERT_TRUE (fx::CompStrip::getLiveStrips().isEmpty());
    fx::registerElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    // Strips as the registry makes them, so that they store their "typename".
    const auto makeStrip = [&registry]
    {
        juce::XmlElement typed ("multifxchainelement");
        typed.setAttribute ("typename", "GR-U-M-E");
        auto made = registry.findElementFactory (typed)->createTypedProduct (nullptr);
        // Ownership passes from the factory's base-class pointer to one of the concrete type, so
        // the tests can destroy each strip at a chosen moment.
        return std::unique_ptr<fx::CompStrip> (dynamic_cast<fx::CompStrip*> (made.release()));
    };

    auto first = makeStrip();
    auto second = makeStrip();
    auto third = makeStrip();
    EXPECT_EQ (first->getInstanceLabel(), "1");
    EXPECT_EQ (second->getInstanceLabel(), "2");
    EXPECT_EQ (third->getInstanceLabel(), "3");
    EXPECT_EQ (first->getInstanceId().length(), 32);
    EXPECT_TRUE (first->getInstanceId().containsOnly ("0123456789abcdef"));

    // Destroying a strip has to remove it from the selectors of the others, while the remaining
    // labels stay as they are: "1" and "3", not "1" and "2". With nothing picked, each strip is
    // its own master.
    second.reset();
    for (auto* s : { first.get(), third.get() })
    {
        ASSERT_EQ (s->masterSelector.getNumOptions(), 2);
        EXPECT_EQ (s->masterSelector.getOption (0)->getName(), "1");
        EXPECT_EQ (s->masterSelector.getOption (1)->getName(), "3");
        EXPECT_EQ (s->getMaster(), s);
    }

    // Picking the third strip in the first one's selector stores its id as the reference.
    first->masterSelector.selectOption (2, 0, nullptr);
    // The selection counts from one: 2 picks option 1, the strip labelled "3".
    EXPECT_EQ (first->getReferencedId(), third->getInstanceId());
    EXPECT_EQ (first->getMaster(), third.get());

    // Saved and restored, both strips link again.
    juce::XmlElement one ("a"), three ("b");
    first->addToXml (one, 0);
    third->addToXml (three, 0);
    // The id is copied before both strips are destroyed. They have to be gone before the restore,
    // because a strip restored while its id is still in use gets a new one, as the end of this
    // test shows.
    const auto thirdId = third->getInstanceId();
    first.reset();
    third.reset();

    // The stored child element tells the registry which type to make; restoreFromXml then takes
    // the parent and the child's index. The third strip comes back first, so the target exists
    // when the strip that refers to it is restored.
    auto restoredThird = registry.createFromXml (*three.getChildElement (0));
    ASSERT_NE (restoredThird, nullptr);
    restoredThird->restoreFromXml (three, 0, nullptr);
    auto restoredFirst = registry.createFromXml (*one.getChildElement (0));
    restoredFirst->restoreFromXml (one, 0, nullptr);
    auto* a = dynamic_cast<fx::CompStrip*> (restoredFirst.get());
    auto* c = dynamic_cast<fx::CompStrip*> (restoredThird.get());
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (c->getInstanceId(), thirdId);
    EXPECT_EQ (a->getMaster(), c);

    // The same preset loaded again: the copy gets a fresh id.
    auto copy = registry.createFromXml (*three.getChildElement (0));
    copy->restoreFromXml (three, 0, nullptr);
    // restoredThird is still alive with this id. Two live strips sharing one would leave a stored
    // reference with two possible masters.
    EXPECT_NE (dynamic_cast<fx::CompStrip*> (copy.get())->getInstanceId(), thirdId);
}

TEST (CompStrip, AltSwitchesEveryStrip)
{
    fx::CompStrip a, b, c;
    // Set without Alt, so only this strip changes; the check on a confirms it.
    b.bypass.setValue (0.0);
    EXPECT_EQ (a.bypass.getValue(), 1.0);

    // Alt counts as held from here to the end of the test. Every write to one strip's bypass now
    // reaches all three, and b, switched off on its own before, comes back on together with the
    // others.
    gui::ScopedModifierKeys alt (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    a.bypass.setValue (0.0);
    EXPECT_EQ (b.bypass.getValue(), 0.0);
    EXPECT_EQ (c.bypass.getValue(), 0.0);

    c.bypass.setValue (1.0);
    EXPECT_EQ (a.bypass.getValue(), 1.0);
    EXPECT_EQ (b.bypass.getValue(), 1.0);
}

TEST (CompStrip, RendersWhileTheRegistryIsHeld)
{
    fx::CompStrip s;
    s.prepareToPlay (rate, 256);
    auto b = makeStereoSine (256, 4.0, 0.5, 0.5);
    // Taken after the strip is built and prepared, so that only the render runs while the lock is
    // held. A render that waited for it would show in the wait count, and one that gave up on the
    // block would show in the skipped count.
    const test::LockHeldElsewhere held (fx::CompStrip::getRegistryLock());
    const test::ScopedLockWaitCounter waits (fx::CompStrip::getRegistryLock());
    s.processStereoBlock (b);

    EXPECT_TRUE (held.isHeld());     // the block came back while the registry was still held
    EXPECT_EQ (waits.getCount(), 0);
    EXPECT_EQ (s.getSkippedBlockCount(), 0);
}

TEST (CompStrip, StylesFromTheFactoryFile)
{
    {
        StylesFile styles (R"([{"name": "warm", "noise": -90, "odd": 10, "even": -20},
                                {"name": "bright", "noise": -80, "odd": 20, "even": -30}])");
        fx::CompStrip s;
        ASSERT_EQ (s.style.getNumOptions(), 2);
        EXPECT_EQ (s.style.getOption (1)->getName(), "bright");
        EXPECT_EQ (s.getPropertyParameters().size(), 1);

        // The parameter's value is the index of the entry, so 1.0 chooses "bright" and copies its
        // three numbers into the strip.
        s.style.setValue (1.0);
        EXPECT_EQ (s.noise.getValue(), -80.0);
        EXPECT_EQ (s.odd.getValue(), 20.0);
        EXPECT_EQ (s.even.getValue(), -30.0);

        // The file lost an entry since: the index beyond the entries sets nothing.
        styles.file.replaceWithText (R"([{"name": "warm", "noise": -90, "odd": 10, "even": -20}])");
        // 3.0 is a marker that neither entry contains. Choosing index 0 replaces it with 10, while
        // index 1, no longer in the file, leaves it alone. The entries are therefore looked up
        // when a style is chosen, not kept from construction.
        s.odd.setValue (3.0);
        s.style.setValue (0.0);
        EXPECT_EQ (s.odd.getValue(), 10.0);
        s.odd.setValue (3.0);
        s.style.setValue (1.0);
        EXPECT_EQ (s.odd.getValue(), 3.0);
    }

    // Three ways to have no styles: no file at all, text that does not parse, and valid JSON that
    // is an object instead of an array. Each must leave the strip without options and make a
    // choice do nothing.
    for (auto text : { juce::String(), juce::String ("not json {"), juce::String (R"({"name": "x"})") })
    {
        SCOPED_TRACE (text);
        std::unique_ptr<StylesFile> styles;

        if (text.isNotEmpty())
            styles = std::make_unique<StylesFile> (text);

        fx::CompStrip s;
        EXPECT_EQ (s.style.getNumOptions(), 0);
        EXPECT_TRUE (s.getPropertyParameters().isEmpty());
        s.odd.setValue (7.0);
        s.style.setValue (1.0);
        EXPECT_EQ (s.odd.getValue(), 7.0);
    }
}

TEST (CompStrip, TheShippedStylesAreOfferedAndEachChoiceSetsItsColouring)
{
    const auto shipped = juce::File (TARQ_SHIPPED_STYLES);
    ASSERT_TRUE (shipped.existsAsFile()) << shipped.getFullPathName();
    // Copies the shipped file to where the strip looks for its styles; this has to happen before
    // the strip is built.
    const StylesFile installed (shipped.loadFileAsString());

    // What the file says, read on its own.
    const auto parsed = juce::JSON::parse (shipped);
    // Points into parsed, which therefore has to outlive every use of entries.
    const auto* entries = parsed.getArray();
    ASSERT_NE (entries, nullptr);
    ASSERT_GE (entries->size(), 5);

    fx::CompStrip s;
    ASSERT_EQ (s.style.getNumOptions(), entries->size());
    EXPECT_EQ (s.getPropertyParameters().size(), 1);

    // The first style is the strip's own start: choosing it changes nothing.
    EXPECT_EQ ((double) (*entries)[0]["noise"], s.noise.getValue());
    EXPECT_EQ ((double) (*entries)[0]["odd"], s.odd.getValue());
    EXPECT_EQ ((double) (*entries)[0]["even"], s.even.getValue());

    juce::StringArray names;

    // Runs backwards so that entry 0 is chosen last, after other styles were set. Chosen first, it
    // would pass even if it set nothing, because a new strip already has its values.
    for (int i = entries->size(); --i >= 0;)
    {
        const auto& entry = (*entries)[i];
        SCOPED_TRACE (entry["name"].toString());
        EXPECT_EQ (s.style.getOption (i)->getName(), entry["name"].toString());
        names.addIfNotAlreadyThere (entry["name"].toString());

        s.style.setValue ((double) i);
        EXPECT_EQ (s.noise.getValue(), (double) entry["noise"]);
        EXPECT_EQ (s.odd.getValue(), (double) entry["odd"]);
        EXPECT_EQ (s.even.getValue(), (double) entry["even"]);
    }

    // Duplicates were not added to names, so the sizes agree only if all names differ.
    EXPECT_EQ (names.size(), entries->size()) << "every style has a name of its own";
}

TEST (CompStrip, GainReductionMeter)
{
    fx::CompStrip s;
    auto& comp = s.getCompressor();
    comp.setReductionPeak (0, -6.0);
    comp.setReductionPeak (1, -3.0);
    // The meter shows the stronger of the two channels as a positive number: peaks of -6 and -3
    // give 6.
    s.meterTick();
    EXPECT_EQ (s.reduction.getValue(), 6.0);

    // Falls by 0.1, 0.2, 0.4 dB per tick.
    for (double expected : { 5.9, 5.7, 5.3 })
    {
        s.meterTick();
        EXPECT_NEAR (s.reduction.getValue(), expected, 1e-9);
    }

    // A higher peak is shown at once and sets the fall back to its first step, so the next tick
    // gives 8.9.
    comp.setReductionPeak (0, -9.0);
    s.meterTick();
    EXPECT_EQ (s.reduction.getValue(), 9.0);
    s.meterTick();
    EXPECT_NEAR (s.reduction.getValue(), 8.9, 1e-9);
}

TEST (CompStrip, ListXmlAndRegistry)
{
    fx::registerElementTypes();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    fx::MultiFXChain chain (false);
    // The answer is scripted before the chain asks for it and arrives through
    // deliverPendingAnswers, so the new item is checked after that call.
    choices.chooseItem ("dynamic > GR-U-M-E");
    chain.addNewItem (nullptr);
    choices.deliverPendingAnswers();
    ASSERT_EQ (chain.getNumItems(), 1);
    auto* s = dynamic_cast<fx::CompStrip*> (chain.getTypedItem (0));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getIconName(), "GR-U-M-Eicon");

    juce::StringArray keys;
    for (int i = 0; i < s->getParameterList().getNumParameters(); ++i)
        keys.add (s->getParameterList().getKey (i));

    EXPECT_EQ (keys.joinIntoString ("|"),
               "even|odd|noise|---GRUX-bypass---|master|High Pass Frequency|Low Shelf Gain|Low Shelf Frequency"
               "|Peak I Gain|Peak I Frequency|Peak II Gain|Peak II Frequency|High Shelf Gain|EQ Gain|EQ Power"
               "|Threshold|Ratio|isMaster|Attack|Release|SC High Pass Frequency|makeup|Hardness|mix|reduction"
               "|Compressor Power|optimized|ms|pre-sat|comp-sat|post-sat|style");
    // Of the 32 keys listed above, 22 belong to the parameters offered here, with the reduction
    // meter last.
    EXPECT_EQ (s->getParameters().size(), 22);
    EXPECT_EQ (s->getParameters().getLast(), &s->reduction);

    juce::XmlElement parent ("chain");
    s->addToXml (parent, 0);
    auto* stored = parent.getChildElement (0);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "GR-U-M-E");
    EXPECT_EQ (stored->getStringAttribute ("instance_id"), s->getInstanceId());
    EXPECT_EQ (stored->getStringAttribute ("referenced_id"), s->getReferencedId());

    juce::StringArray names;
    const juce::XmlElement* highPass = nullptr;

    for (auto* child : stored->getChildIterator())
        if (child->hasTagName ("parameters"))
            for (auto* p : child->getChildIterator())
                if (p->hasTagName ("parameter"))
                {
                    // Inserting at the front turns the order round, because the XML holds the last
                    // key first; after that the names can be compared with keys directly.
                    names.insert (0, p->getStringAttribute ("name"));

                    if (p->getStringAttribute ("name") == "High Pass Frequency")
                        highPass = p;
                }

    EXPECT_EQ (names, keys);
    ASSERT_NE (highPass, nullptr);
    // This parameter is stored in absolute units: 20.0 is the frequency itself, not a position
    // between 0 and 1.
    EXPECT_EQ (highPass->getStringAttribute ("absolute"), "1");
    EXPECT_NEAR (highPass->getDoubleAttribute ("value"), 20.0, 1e-9);

    expectStoredAndRestored (*s);
}
