// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "support/TestHelpers.h"

#include "Vrom/FactoryDefaults.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/sampler/VoiceGroup.h"

namespace vrom::test
{

using namespace tarq;

namespace
{
    // Writes the buffer as a 24-bit file in the test user folder, with as many channels as the
    // buffer has.
    juce::File writeWav (const juce::String& name, double rate, const juce::AudioBuffer<float>& data)
    {
        const auto file = tarq::test::getTestUserFolder().getChildFile (name);
        // A juce::FileOutputStream opens an existing file at its end, so a leftover of the same
        // name would stay in front of the new data.
        file.deleteFile();

        juce::WavAudioFormat wav;
        // The writer is destroyed on return, which completes the header and closes the file before
        // the caller reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              (unsigned int) data.getNumChannels(), 24, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());

        return file;
    }
}

// Every frame of every channel holds the same level, so onsets and gaps can be found to the exact
// frame.
juce::File writeStepWav (const juce::String& name, double rate, int lengthFrames, float level, int channels)
{
    juce::AudioBuffer<float> data (channels, lengthFrames);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (data.getWritePointer (c), level, lengthFrames);

    return writeWav (name, rate, data);
}

// Mono, starting at phase zero, so frame 0 is silent. At 48000 Hz a 1000 Hz tone has a period of
// 48 frames and reaches its level at frame 12.
juce::File writeSineWav (const juce::String& name, double rate, int lengthFrames, double frequencyHz, float level)
{
    juce::AudioBuffer<float> data (1, lengthFrames);

    for (int i = 0; i < lengthFrames; ++i)
        data.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / rate));

    return writeWav (name, rate, data);
}

Instrument::Instrument (double rateToUse, int blockToUse)
    : rate (rateToUse), block (blockToUse)
{
    // The product is built on the frame first, so that the frame is prepared with it in place.
    product = new VromStandalone (frame);
    prepare (rate, block);
}

Instrument::~Instrument()
{
    frame.releaseResources();
}

// Keeps the rate and block size as well as applying them, because addLayer prepares again with the
// kept values.
void Instrument::prepare (double newRate, int newBlock)
{
    rate = newRate;
    block = newBlock;
    // Set before prepareToPlay, so that code asking the processor for its rate or block size
    // during preparation gets the new numbers.
    frame.setRateAndBufferSizeDetails (rate, block);
    frame.prepareToPlay (rate, block);
    tarq::test::pumpMessages();
}

// Takes the state through the binary form that a host stores and hands back, not straight from the
// XML.
void Instrument::restore (const juce::XmlElement& state)
{
    // This local hides the member of the same name, which is the block size.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    frame.setStateInformation (block.getData(), (int) block.getSize());
    tarq::test::pumpMessages (100);
}

// The index must belong to an existing pad; the jassert checks this in debug builds only.
VromPad& Instrument::pad (int index)
{
    auto* found = product->getVromPadGrid().getVromPad (index);
    jassert (found != nullptr);
    return *found;
}

// Builds a layer the way it sits in the product: the sound in the sound list, the setup in the
// pad's list, then the setup linked to the sound and to a voice group.
sampler::SoundSetup& Instrument::addLayer (VromPad& target, const juce::File& file, bool prepareAgain)
{
    auto* sound = new sampler::TobbelSound();
    sound->moveToList (&product->getSoundList(), -1, nullptr);
    sound->setFile (file, nullptr);

    auto& groups = product->getVoiceGroups();
    // The layer takes the first voice group below, so the list must hold at least one by then.
    groups.ensureMinimumItems();

    auto* setup = new sampler::SoundSetup (*product);
    setup->moveToList (&target.getSoundSetups(), -1, nullptr);
    setup->getProvider().setSound (sound, nullptr);
    setup->getVoiceGroupClient().setItemDirect (groups.getTypedItems().getFirst());

    // Without a new preparation the frame keeps running as it is, and only waiting messages are
    // handled.
    if (prepareAgain)
        prepare (rate, block);
    else
        tarq::test::pumpMessages (1);

    return *setup;
}

void Instrument::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    frame.processBlock (buffer, midi);
}

// Plays the notes and returns the left channel. Each pair is a key and a frame counted from the
// start of this call; note-ons go out on channel 1 with velocity 100.
std::vector<float> Instrument::record (int numFrames, int blockSize, const std::vector<std::pair<int, int>>& noteOns,
                                       const std::vector<std::pair<int, int>>& noteOffs)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Whole blocks are rendered, so the instrument may run past numFrames: 6000 frames in blocks
    // of 256 take 24 blocks, or 6144 frames. blockSize must be above zero for the loop to end.
    for (int done = 0; done < numFrames; done += blockSize)
    {
        buffer.clear();
        midi.clear();

        // Each event goes into the block that contains its frame, at an offset within it: frame
        // 300 with blocks of 256 lands in the second block at 44.
        for (auto [key, at] : noteOns)
            if (at >= done && at < done + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), at - done);

        // Added after the note-ons, so a key switched on and off at the same frame gets its
        // note-on first.
        for (auto [key, at] : noteOffs)
            if (at >= done && at < done + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), at - done);

        render (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    // Cuts off the surplus of the last block.
    out.resize ((size_t) numFrames);
    return out;
}

// Compares with exact zero, so even the faintest sample counts. Returns -1 when there is none from
// the given frame on.
int firstNonZero (const std::vector<float>& samples, int from)
{
    for (int i = juce::jmax (0, from); i < (int) samples.size(); ++i)
        if (samples[(size_t) i] != 0.0f)
            return i;

    return -1;
}

// Checks from up to but not including to, clamped to the samples there are. An empty range counts
// as silent.
bool silentBetween (const std::vector<float>& samples, int from, int to)
{
    for (int i = juce::jmax (0, from); i < juce::jmin (to, (int) samples.size()); ++i)
        if (samples[(size_t) i] != 0.0f)
            return false;

    return true;
}

float largest (const std::vector<float>& samples)
{
    float peak = 0.0f;

    for (auto s : samples)
        peak = std::max (peak, std::abs (s));

    return peak;
}

// The first frame that reaches half the peak: for 0, 0.1, 0.3, 0.5 the half is 0.25 and the result
// 2.
int halfRise (const std::vector<float>& samples)
{
    const float half = 0.5f * largest (samples);

    // Without the test for half above zero, silence would match at frame 0 instead of giving -1.
    for (int i = 0; i < (int) samples.size(); ++i)
        if (half > 0.0f && std::abs (samples[(size_t) i]) >= half)
            return i;

    return -1;
}

// The result is null if the manager creates nothing, so callers have to check it.
std::unique_ptr<fx::MultiFXChainElement> makeLinearPhaseAmp()
{
    juce::XmlElement description ("multifxchainelement");
    description.setAttribute ("typename", "Stereo Amp");
    auto element = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description);

    if (element != nullptr)
    {
        element->getRealtimeOversampler().setMode (routing::OverSamplingSettings::linearPhase);
        element->getRealtimeOversampler().setRatio (1);
    }

    return element;
}

std::unique_ptr<fx::MultiFXChainElement> makeElement (const juce::String& typeName)
{
    juce::XmlElement description ("multifxchainelement");
    description.setAttribute ("typename", typeName);
    return fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description);
}

std::unique_ptr<fx::MultiFXChainElement> makeLinearPhaseEQ()
{
    auto element = makeElement ("Ommatavel");

    // The cast also gives null for a null element, so in that case, or for another type, the
    // element is returned as it came.
    if (auto* e = dynamic_cast<eq::EQScenes*> (element.get()))
    {
        e->getSpectralTransformer().getOrderParameter().setValue (10.0);
        auto& scene = e->getScene();

        if (auto* band = dynamic_cast<eq::EQSceneBand*> (scene.addItemFromXml (nullptr, nullptr, 0)))
        {
            band->getTypeParameter().setValue (eq::peak);
            // The parameter holds its own scale, not Hz, so 1000 Hz is converted by the parameter
            // itself.
            band->getFrequencyParameter().setValue (band->getFrequencyParameter().frequencyToValue (1000.0));
            // The gain is set as a fraction of the band's range: with a range of 24 dB, 6 dB would
            // be 0.25.
            band->getGainParameter().setValue (6.0 / band->getGainRangeDb());
            band->getLinearPhaseParameter().setValue (1.0);
        }
    }

    return element;
}

// Adds a bus and points the output of every pad in the grid at it. Pads added later are not
// routed.
routing::Bus& addPadsBus (Instrument& instrument)
{
    auto& list = instrument.product->getBusList();
    auto* bus = new routing::Bus (list);
    bus->setName ("pads");
    bus->moveToList (&list, -1, nullptr);

    for (auto* pad : instrument.product->getVromPadGrid().getTypedItems())
        if (auto* vromPad = dynamic_cast<VromPad*> (pad))
            vromPad->getBus().setTargetBus (bus, nullptr);

    return *bus;
}

//==============================================================================
juce::File InstalledFactoryDefaults::repositoryDefaults()
{
    return juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile (FactoryDefaults::productFolder);
}

InstalledFactoryDefaults::InstalledFactoryDefaults()
    : folder (tarq::test::getTestFactoryFolder().getChildFile (FactoryDefaults::productFolder))
{
    // copyDirectoryTo leaves files it doesn't overwrite, so an earlier folder is removed first to
    // get an exact copy.
    folder.deleteRecursively();
    repositoryDefaults().copyDirectoryTo (folder);
}

// Removes the copy again, so the factory data is there only while this object lives and later
// tests start without it.
InstalledFactoryDefaults::~InstalledFactoryDefaults()
{
    folder.deleteRecursively();
}

} // namespace vrom::test
