// SPDX-License-Identifier: GPL-3.0-or-later
#include "LFO.h"

#include "ModulationConnection.h"
#include "ShapeNodeMenu.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/XmlTools.h"

#include <cmath>
#include <cstdio>

namespace tarq::modulation
{

namespace
{
    struct TempoOption { const char* text; double cyclesPerQuarterNote; };

    // The labels are note lengths, the numbers cycles per quarter note: "1" is a whole note, four
    // quarters long, hence 0.25, and "1/16" fits four times into a quarter, hence 4.0.
    constexpr TempoOption tempoOptions[] = {
        { "64", 0.00390625 }, { "32", 0.0078125 }, { "16", 0.015625 }, { "8", 0.03125 }, { "4", 0.0625 },
        { "2", 0.125 }, { "1", 0.25 }, { "1/2", 0.5 }, { "1/4", 1.0 }, { "1/8", 2.0 }, { "1/16", 4.0 },
        { "1/32", 8.0 }, { "1/64", 16.0 }
    };
}

//==============================================================================
LFOPolyClient::LFOPolyClient (LFO& lfo)
    : link (lfo.link)
{
}

void LFOPolyClient::render (int numSamples, int, const PlayPosition& position)
{
    // The client holds a share of link, so the lock is still there after the LFO has gone; a null
    // source then ends the call.
    const core::ScopedRankedTryLock sl (link->lock, core::LockRank::modulationRender);
    auto* lfo = static_cast<LFO*> (link->source);

    if (! sl.isLocked() || lfo == nullptr)
        return;

    auto& out = lfo->getPolyValues();
    out.setSize (juce::jmin (numSamples, out.getCapacity()));
    lfo->computeWave (*this, out.getData(), out.getNumSamples(), position.quarterNotes, position.tempoBpm);
    lfo->polyValuesWritten();
}

//==============================================================================
LFO::LFO()
    : link (std::make_shared<RenderLink>()),
      ownClient (*this)
{
    link->source = this;
    setMap (&shape);
    shape.setWrapsAround (true);
    shape.setMode (VeloMap::drawnMode);

    tempo.setStyleName ("tempo");

    for (const auto& option : tempoOptions)
        tempo.addOption (option.text, option.cyclesPerQuarterNote);

    // The marker keeps the plain parameter's range checks: a stored or typed phase stays in
    // 0..1, as the handle does.
    phase.enableClamping();
    phase.setDisplayText ("phase");
    loop.addMarker (&phase);
    phase.setStyleName ("phase");
    ModulationNode::setPolyphonic (true);
    setVoiceConstantCapable (true);
    setName ("LFO");

    freq.setRecalculator (this);
    freq.setTextConverter (this);
    recalculate (&freq);

    shape.applyDrawnShape (VeloMap::DrawnShape::sine, nullptr);
    shape.update();
    shape.getCurve().addLoopListener (this);
}

LFO::~LFO()
{
    {
        // Takes the lock for real rather than trying it: a client in the middle of a render
        // finishes first, and later ones find a null source. It comes before the rest of the
        // teardown, while wave and shape still exist.
        const core::ScopedRankedLock sl (link->lock, core::LockRank::modulationRender);
        link->source = nullptr;
    }

    shape.getCurve().removeLoopListener (this);
    setMap (nullptr);
}

void LFO::prepareToPlay (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    ModulationSource::prepareToPlay (newSampleRate, blockSize);
    // 44100 Hz gives 44 samples and 48000 Hz gives 48; the lower bound covers rates under 1000 Hz.
    stepLength = juce::jmax (1, (int) (sampleRate / 1000.0));
    recalculate (&freq);
}

std::unique_ptr<ModulationConnection> LFO::createConnection (ModulationTarget& target, int targetIndex)
{
    auto connection = std::make_unique<ModulationConnection> (*this, target);
    connection->setTargetIndex (targetIndex);
    return connection;
}

std::unique_ptr<ModulationSourceRenderer> LFO::createPolyClient()
{
    return std::make_unique<LFOPolyClient> (*this);
}

juce::Array<ModulationConnection*> LFO::getModulationConnections()
{
    auto all = freq.getConnections();
    all.addArray (tempo.getConnections());
    all.addArray (phase.getConnections());
    return all;
}

void LFO::recalculate (core::Parameter*)
{
    // This scales the period, so it is the inverse of the factor getTextForValue() shows: freq 1
    // stores 0.1, a period ten times shorter, and displays "x10". computeWave() reads it on the
    // audio thread while edits may store it, hence the atomic.
    rateFactor.store (1.0 / std::pow (10.0, freq.getValue()), std::memory_order_relaxed);
}

juce::String LFO::getTextForValue (const core::Parameter& parameter)
{
    char text[32];
    std::snprintf (text, sizeof (text), "x%g", std::pow (10.0, parameter.getValue()));
    return text;
}

void LFO::veloMapChanged (VeloMap* map)
{
    if (map != nullptr && map->getNumSteps() == tableSize)
    {
        // The table is gathered in a local array first, so the lock is held just for one array
        // assignment and fewer pieces are skipped.
        std::array<double, tableSize> fresh;
        std::copy (map->getTable(), map->getTable() + tableSize, fresh.begin());

        const core::ScopedRankedLock sl (link->lock, core::LockRank::modulationRender);
        wave = fresh;
    }

    VeloMapClient::veloMapChanged (map);
}

void LFO::nodeClicked (AutomationNode& node, const juce::MouseEvent& event)
{
    showDeleteNodesMenu (node, event);
}

//==============================================================================
double LFO::interpolate (double u) const noexcept
{
    // Wraps in both directions because tableSize is a power of two: u = 511.25 mixes 0.75 of
    // wave[511] with 0.25 of wave[0], and u = -0.5 has floor -1, which the mask turns into 511.
    const double k = std::floor (u);
    const double f = u - k;
    const auto index = (int) (static_cast<long long> (k) & (tableSize - 1));
    return (1.0 - f) * wave[(size_t) index] + f * wave[(size_t) ((index + 1) & (tableSize - 1))];
}

void LFO::computeWave (LFOPolyClient& c, double* output, int numSamples, double songPosition, double bpm) const noexcept
{
    if (output == nullptr || numSamples <= 0)
        return;

    const int n = juce::jmax (1, stepLength);
    // At tempo 1, freq 0, 120 bpm and 44100 Hz the period is 1 quarter note or 22050 samples; song
    // position 2.25 leaves w = 0.25, a quarter of the way through the wave. A step of 44 samples
    // then advances about 1.02 table entries.
    const float period = (float) (1.0 / tempo.getAudioValue()) * (float) getRateFactor();
    const float w = std::fmod ((float) songPosition, period);
    const auto beatsPerSample = (float) (bpm / (float) (sampleRate * 60.0));
    // A bpm of 0 makes this infinite and increment 0, so the wave stands still at its current
    // phase.
    const float periodInSamples = period / beatsPerSample;
    const float increment = 1.0f / periodInSamples;
    const float stepAdvance = (float) n * increment * (float) tableSize;
    auto x = (float) (w / period + phase.getAudioValue());

    // The counter is taken modulo the step length before use; within the loop it reaches the
    // step length at most, so a comparison does what the division would.
    int counter = c.stepCounter % n;
    float value = c.value;
    float ramp = c.ramp;

    for (int j = 0; j < numSamples; ++j)
    {
        if (counter == n)
            counter = 0;

        if (counter == 0)
        {
            const auto u = (double) ((float) tableSize * x);

            // A non-finite position keeps the previous value and ramp, so it doesn't reach
            // interpolate(), where the cast to an integer would be undefined.
            if (std::isfinite (u))
            {
                value = (float) (2.0 * interpolate (u) - 1.0);
                // Looks one step ahead so that the ramp arrives there when the next table step is
                // due: from 0.1 to 0.54 over 44 samples it adds 0.01 per sample. Reading the table
                // afresh at each step keeps rounding errors from piling up.
                const auto next = (float) (2.0 * interpolate (u + stepAdvance) - 1.0);
                ramp = std::isfinite (next) ? (next - value) / (float) n : 0.0f;
            }
        }

        output[j] = value;
        value += ramp;
        ++counter;
        x += increment;
    }

    // Steps run across piece borders: with 44 samples per step, a piece of 64 started at counter 0
    // steps at samples 0 and 44 and stores 20, so the next piece continues the ramp for 24 samples
    // first.
    c.stepCounter = counter;
    c.value = value;
    c.ramp = ramp;
}

void LFO::render (int numSamples, double songPosition, double bpm) noexcept
{
    const core::ScopedRankedTryLock node (getLock(), core::LockRank::modulationSource);

    if (! node.isLocked())
    {
        skippedPieces.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const auto& voiceConstant = getVoiceConstantConnections();

    if (! getMonoConnections().isEmpty() || ! voiceConstant.isEmpty())
    {
        const core::ScopedRankedTryLock sl (link->lock, core::LockRank::modulationRender);

        if (sl.isLocked())
        {
            auto& out = getValues();
            out.setSize (juce::jmin (numSamples, out.getCapacity()));
            computeWave (ownClient, out.getData(), out.getNumSamples(), songPosition, bpm);

            for (int i = voiceConstant.size(); --i >= 0;)
                voiceConstant.getUnchecked (i)->setInputValue (ownClient.value);
        }
        else
        {
            skippedPieces.fetch_add (1, std::memory_order_relaxed);
        }
    }

    // Runs even if the render lock was missed; the values left by an earlier piece then stay in
    // place for this block step.
    processConnections (numSamples);
}

//==============================================================================
void LFO::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ModulationSource::writeXmlAttributes (element, restoreMode);
    // Goes in before the parameters, because readXmlAttributes() takes the first child element as
    // the shape. release() passes ownership to the XML element.
    element.addChildElement (shape.writeMapXml (restoreMode).release());
    freq.addParameterXml (element, restoreMode);
    tempo.addParameterXml (element, restoreMode);
    phase.addParameterXml (element, restoreMode);
}

void LFO::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ModulationSource::readXmlAttributes (element, restoreMode, history);

    if (auto* stored = element.getFirstChildElement(); stored != nullptr && ! stored->isTextElement())
        shape.readMapXml (stored, restoreMode, history);

    freq.restoreParameterXml (element, restoreMode, history);
    tempo.restoreParameterXml (element, restoreMode, history);
    phase.restoreParameterXml (element, restoreMode, history);
    shape.update();
}

//==============================================================================
LFOList::LFOList()
    : OwnedModulationSourceList ("lfos")
{
}

LFOList::~LFOList() = default;

std::unique_ptr<routing::AudioItem> LFOList::createItem (const juce::XmlElement*)
{
    return std::make_unique<LFO>();
}

ModulationSource* LFOList::createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history)
{
    return createSourceOfTag (*this, element, LFO::getClassTypeString().toLowerCase(), history);
}

void LFOList::renderLFOs (int numSamples, const PlayPosition& position) noexcept
{
    // If the list's lock is held elsewhere, no LFO in it renders for this piece, and their
    // skipped-piece counters don't show it.
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
        return;

    const auto& lfos = getTypedItems();

    for (int i = lfos.size(); --i >= 0;)
        if (auto* lfo = dynamic_cast<LFO*> (lfos.getUnchecked (i)))
            lfo->render (numSamples, position.quarterNotes, position.tempoBpm);
}

} // namespace tarq::modulation
