// SPDX-License-Identifier: GPL-3.0-or-later
#include "zarnoviewIO.h"

#include "Tarqlib/eq/ViewMakers.h"

#include "Tarqlib/core/ParameterPropertyComp.h"

#include <algorithm>

namespace tarq::eq
{

//==============================================================================
zarnoview::zarnoview (const juce::String& name, zarnoviewSettings& owner)
    : core::XmlAble (name),
      tapName (name),
      backgroundImage (std::make_unique<library::ManagedFile>()),
      settings (&owner.getSettings()),
      analyserList (&getAnalyzerList (name)),
      analyser (std::make_unique<StereoAnalyzer> (&owner.getSettings())),
      instanceName (&owner.getName())
{
    // The analyser gets its name and name source before it is listed, so it is already labelled
    // when it enters the shared list. The references are made last because they take the analyser
    // and the list by reference.
    analyser->setName (name);
    analyser->setNameSource (&owner.getName());
    analyserList->addAnalyser (analyser.get());
    references = std::make_unique<AnalyserReferences> (*analyser, *analyserList, name);
}

std::unique_ptr<juce::Component> zarnoview::createEditor()
{
    return ViewMaker<zarnoview>::make (*this);
}

zarnoview::~zarnoview()
{
    // The list is held weakly and may have gone first. Where it still exists, the analyser is
    // taken out before it is deleted, so the list keeps no pointer to a dead object.
    if (auto* list = analyserList.get())
        list->removeAnalyser (analyser.get());

    // The references were built on the analyser, so they go before it.
    references.reset();
    analyser.reset();
    backgroundImage.reset();
}

void zarnoview::prepare (int maxBlockFrames)
{
    // At least one frame is asked for even when the host announces a block of 0, because push()
    // steps through a block by the buffer's capacity.
    conversion.setSize (std::max (1, maxBlockFrames));
}

void zarnoview::push (const routing::SSE2Frame* frames, int numFrames) noexcept
{
    analyser->push (frames, numFrames);
    ++pushes;
}

void zarnoview::push (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, float gain) noexcept
{
    const int capacity = conversion.getCapacity();
    const int channels = buffer.getNumChannels();

    // Nothing to convert, or nowhere to convert it. The analyser still gets a push of zero frames
    // and the call still counts, so getPushCount() follows the calls and not the audio.
    if (capacity <= 0 || channels <= 0 || numSamples <= 0)
    {
        analyser->push (conversion.getFrames(), 0);
        ++pushes;
        return;
    }

    const float* left = buffer.getReadPointer (0, startSample);
    const float* right = buffer.getReadPointer (channels > 1 ? 1 : 0, startSample);
    auto* frames = conversion.getFrames();

    // The block goes through the conversion buffer in parts of at most its capacity. With a
    // capacity of 512 and 1200 samples, the parts are 512, 512 and 176 frames.
    for (int done = 0; done < numSamples; done += capacity)
    {
        const int n = std::min (capacity, numSamples - done);

        for (int i = 0; i < n; ++i)
            frames[i] = { (double) (right[done + i] * gain), (double) (left[done + i] * gain) };

        analyser->push (frames, n);
    }

    // Counted once per call, however many parts the block needed.
    ++pushes;
}

void zarnoview::setSampleRate (double sampleRate)
{
    if (auto* s = settings.get())
        s->setSampleRate (sampleRate);
}

core::NamableObject* zarnoview::getInstanceName() const
{
    return instanceName.get();
}

juce::Array<juce::PropertyComponent*> zarnoview::getPropertyComponents()
{
    // The rows are created with new and not kept here, so whoever receives the array has to take
    // them over.
    juce::Array<juce::PropertyComponent*> rows;

    if (auto* s = settings.get())
        rows.add (new core::ParameterPropertyComp (s->getRefreshRateParameter()));

    return rows;
}

void zarnoview::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("bgimage", backgroundImage->getFile().getFullPathName());
    analyser->addToXml (element, restoreMode);
    references->addToXml (element, restoreMode);
}

void zarnoview::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // A path that is not absolute names no file here: it restores as no picture.
    const auto path = element.getStringAttribute ("bgimage");
    backgroundImage->setFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    analyser->restoreFromXml (element, restoreMode, history);

    if (auto* list = analyserList.get())
        list->addAnalyser (analyser.get());

    references->restoreFromXml (element, restoreMode, history);
}

//==============================================================================
zarnoviewIO::zarnoviewIO()
    : settings (std::make_unique<zarnoviewSettings>())
{
    // Both taps are built on the same settings object, so it has to exist first. Each tap then
    // points to it weakly.
    input = std::make_unique<zarnoview> ("pre", *settings);
    output = std::make_unique<zarnoview> ("post", *settings);

    // Only the "post" tap starts with its mid switch on. The recalculator is detached while the
    // value is set and put back afterwards, so it is not attached during this initial change. A
    // master reference of another kind is left as it is.
    if (auto* master = dynamic_cast<StereoAnalyzerReference*> (output->getReferences().getMasterReference()))
    {
        auto& mid = master->getSwitches().getMidSwitch();
        auto* recalculator = mid.getRecalculator();
        mid.setRecalculator (nullptr);
        mid.setValue (1.0);
        mid.setRecalculator (recalculator);
    }
}

std::unique_ptr<juce::Component> zarnoviewIO::createEditor()
{
    return ViewMaker<zarnoviewIO>::make (*this);
}

zarnoviewIO::~zarnoviewIO()
{
    // The taps and their analysers were given pointers to the settings, so the settings go last.
    output.reset();
    input.reset();
    settings.reset();
}

void zarnoviewIO::prepare (double sampleRate, int maxBlockFrames)
{
    for (auto* tap : { input.get(), output.get() })
    {
        tap->prepare (maxBlockFrames);
        // Both taps lead to the same settings, so the second call only repeats the rate there.
        tap->setSampleRate (sampleRate);
    }
}

juce::Array<juce::PropertyComponent*> zarnoviewIO::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;

    for (auto* p : settings->getSettings().getParameters())
        rows.add (new core::ParameterPropertyComp (*p));

    return rows;
}

void zarnoviewIO::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    settings->addToXml (element, restoreMode);
    input->addToXml (element, restoreMode);
    output->addToXml (element, restoreMode);
}

void zarnoviewIO::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The shared settings are restored before the taps whose analysers use them.
    settings->restoreFromXml (element, restoreMode, history);
    input->restoreFromXml (element, restoreMode, history);
    output->restoreFromXml (element, restoreMode, history);
}

} // namespace tarq::eq
