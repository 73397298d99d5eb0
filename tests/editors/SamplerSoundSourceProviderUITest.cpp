// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/SamplerSoundSourceProviderUI.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/sampler/AudioPart.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "WaveViewsTestRig.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::SamplerSoundSourceProviderUI;

namespace
{
    /** A sound list with a sound of a generated sample, and a provider of it. */
    struct SourceStripTest : public test::SampleFileTest
    {
        // The editor factories are installed before any test asks the provider for its component.
        // The sound is created with new and put into the list; the member keeps only a plain
        // pointer to it.
        SourceStripTest()
        {
            gui::installEditorFactories();
            sound = new sampler::TobbelSound (writeSines ("one", test::SampleFormat::wav, 2, 4410));
            sound->moveToList (&sounds, -1, nullptr);
        }

        sampler::SoundList sounds;
        sampler::TobbelSound* sound = nullptr;
        // Built on the address of the list, so it must stay declared after it and be destroyed
        // before it.
        sampler::SamplerSoundSourceProvider provider { &sounds };
        test::TestHost host;
    };
}

TEST_F (SourceStripTest, TheControlsStandAroundTheWaveView)
{
    // Set before the component is made, so the wave view is there from the start and no message
    // has to be pumped.
    provider.setSound (sound, nullptr);
    auto made = provider.createUIComponent();
    ASSERT_NE (dynamic_cast<SamplerSoundSourceProviderUI*> (made.get()), nullptr) << "the provider's own view";
    auto& strip = *dynamic_cast<SamplerSoundSourceProviderUI*> (made.get());
    host.show (strip, { 0, 0, 300, 24 });

    // Four squares of 24 stand at the left up to 96, and the fifth at the right edge, 300 - 24 =
    // 276. The wave view gets what is left: 276 - 96 = 180.
    const int expectedX[] = { 0, 24, 48, 72, 276 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (strip.getWidget (i)->getBounds(), juce::Rectangle<int> (expectedX[i], 0, 24, 24)) << i;

    ASSERT_NE (strip.getWaveView(), nullptr);
    EXPECT_EQ (strip.getWaveView()->getBounds(), juce::Rectangle<int> (96, 0, 180, 24));
    EXPECT_EQ (strip.getWaveView()->getWaveView().getVerticalMargin(), 0);
    EXPECT_EQ (strip.getWaveView()->getPart(), &sound->getAudioPart());
}

TEST_F (SourceStripTest, TheWaveViewIsMadeWithTheFirstSoundAndReplacedByTheNext)
{
    SamplerSoundSourceProviderUI strip (provider);
    host.show (strip, { 0, 0, 300, 24 });
    // Without a sound in the provider there is no wave view, so callers of getWaveView() must
    // expect null.
    EXPECT_EQ (strip.getWaveView(), nullptr);

    provider.setSound (sound, nullptr);
    // The strip reacts to the new sound through a message, not inside setSound().
    test::pumpMessages();
    auto* first = strip.getWaveView();
    ASSERT_NE (first, nullptr);

    auto* other = new sampler::TobbelSound (writeSines ("two", test::SampleFormat::wav, 1, 4410));
    other->moveToList (&sounds, -1, nullptr);
    provider.setSound (other, nullptr);
    test::pumpMessages();
    // Fetched again, because the view behind the earlier pointer may have been replaced.
    ASSERT_NE (strip.getWaveView(), nullptr);
    EXPECT_EQ (strip.getWaveView()->getPart(), &other->getAudioPart());

    // The sound goes while the strip stays: its view shows the empty state, clicks are harmless.
    other->moveToList (nullptr, -1, nullptr);
    // The sound is taken out of the list before it is deleted by hand, so the list holds no
    // pointer to it. The provider and the strip are told nothing directly; the pump lets their
    // messages arrive.
    delete other;
    test::pumpMessages();
    // Both buttons are tried, since each may lead to code that would use the sound.
    test::SyntheticInput::click (*strip.getWaveView(), { 50, 12 });
    test::SyntheticInput::click (*strip.getWaveView(), { 50, 12 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    test::pumpMessages();
}
