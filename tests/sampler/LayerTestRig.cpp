// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerTestRig.h"

namespace tarq::test
{

// Assembles the sampler's voice groups, sounds, buses and a node into an instrument for tests and
// renders it into two growing recordings. Sounds and layers are added first, prepare then passes
// on the rate and block size, and renderFrames runs the groups block by block. Calls to
// renderFrames append, so the indices that firstSound and silentBetween work with count from the
// rig's first frame, not from the latest call.
TestInstrument::TestInstrument (double rate, int maxBlock)
    : sampleRate (rate), maxBlockSize (maxBlock)
{
    info.setConnectionList (&connections);
    buses.setModulationInfo (info);
    out.setSize (2, maxBlockSize);
    node.reserveBlockSize (maxBlockSize);
}

TestInstrument::~TestInstrument()
{
    // Done here because the members are destroyed in reverse order of declaration: the output,
    // buses and sounds would be gone before the groups.
    groups.releaseResources();
}

void TestInstrument::restoreLayerSources (const juce::XmlElement& controller, core::TarqHistory*)
{
    for (auto* listName : { "envelopelist", "lfolist" })
        if (auto* list = controller.getChildByName (listName))
            for (auto* source : list->getChildIterator())
                restoredSources.add (source->getStringAttribute ("name"));
}

sampler::VoiceGroup& TestInstrument::firstGroup()
{
    groups.ensureMinimumItems();
    return *groups.getTypedItems().getFirst();
}

sampler::TobbelSound& TestInstrument::addSound (const juce::File& file, sampler::TobbelSound::PlayMode mode)
{
    auto* sound = new sampler::TobbelSound();
    sound->moveToList (&sounds, -1, nullptr);
    sound->setFile (file, nullptr);
    sound->getModeParameter().setValue ((double) mode);
    sound->prepareToPlay (sampleRate, maxBlockSize);
    return *sound;
}

sampler::SoundSetup& TestInstrument::addLayer (sampler::SoundSetups& list, sampler::TobbelSound& sound)
{
    auto* setup = new sampler::SoundSetup (*this);
    setup->moveToList (&list, -1, nullptr);
    setup->getProvider().setSound (&sound, nullptr);
    setup->getVoiceGroupClient().setItemDirect (&firstGroup());
    setup->prepareToPlay (sampleRate, maxBlockSize);
    return *setup;
}

void TestInstrument::prepare (sampler::SoundSetups* list)
{
    firstGroup();
    connections.prepareToPlay (sampleRate, maxBlockSize);
    groups.prepareToPlay (sampleRate, maxBlockSize);
    buses.prepareToPlay (sampleRate, maxBlockSize);

    if (list != nullptr)
        list->prepareToPlay (sampleRate, maxBlockSize);
}

void TestInstrument::renderFrames (int numFrames, int subBlock)
{
    for (int done = 0; done < numFrames;)
    {
        // 1024 frames with blocks of 512 run as two blocks; sub-blocks of 256 then start at 0 and
        // 256 in each.
        const int n = juce::jmin (maxBlockSize, numFrames - done);
        out.setSizeWithinCapacity (2, n);
        out.clearWriteCounts();
        juce::FloatVectorOperations::clear (out.getWritePointer (0), n);
        juce::FloatVectorOperations::clear (out.getWritePointer (1), n);

        for (int start = 0; start < n;)
        {
            // The last sub-block of a block may be shorter. subBlock must be at least 1, or start
            // would not advance.
            const int length = juce::jmin (subBlock, n - start);
            transport.subBlockBeats = transport.bpm / 60.0 * length / sampleRate;
            groups.render (start, length, transport, start + length == n);
            // Advanced after the render, so the groups see the position at which the sub-block
            // starts.
            transport.positionInSamples += length;
            start += length;
        }

        recordedLeft.insert (recordedLeft.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
        recordedRight.insert (recordedRight.end(), out.getReadPointer (1), out.getReadPointer (1) + n);
        done += n;
    }
}

int TestInstrument::firstSound (int from) const
{
    for (int i = juce::jmax (0, from); i < (int) recordedLeft.size(); ++i)
        if (recordedLeft[(size_t) i] != 0.0f)
            return i;

    return -1;
}

bool TestInstrument::silentBetween (int from, int to) const
{
    // The range is cut to what has been recorded, so an empty range or one past the end counts as
    // silent.
    for (int i = juce::jmax (0, from); i < juce::jmin (to, (int) recordedLeft.size()); ++i)
        if (recordedLeft[(size_t) i] != 0.0f || recordedRight[(size_t) i] != 0.0f)
            return false;

    return true;
}

} // namespace tarq::test
