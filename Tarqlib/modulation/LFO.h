// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSource.h"
#include "ModulationSourceRenderer.h"
#include "NamedSourceFactory.h"
#include "OwnedModulationSourceList.h"
#include "VeloMap.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"

#include <array>
#include <atomic>

namespace tarq::modulation
{

class LFO;

/** One run of an LFO's wave: the shared output's own, or a voice's. It samples the wave table
    once per step (about a millisecond) and ramps linearly to the next step.

    Threading: [audio thread]; render() only tries the LFO's render lock and writes nothing when
    the LFO has gone. */
class LFOPolyClient : public ModulationSourceRenderer
{
public:
    explicit LFOPolyClient (LFO& lfo);

    /** The next rendered sample is a table step. */
    void start() override                           { stepCounter = 0; }
    bool isFinished() const override                { return false; }

    /** Writes the voice's values into the LFO's polyphonic buffer from its start (offset is not
        used), at most as many as the buffer was prepared for. */
    void render (int numSamples, int offset, const PlayPosition& position) override;

    float getValue() const noexcept                 { return value; }
    int getStepCounter() const noexcept             { return stepCounter; }

private:
    friend class LFO;

    std::shared_ptr<RenderLink> link;
    float ramp = 0.0f;
    float value = 0.0f;
    int stepCounter = 0;
};

/** The tempo-locked low-frequency oscillator: a period of "tempo" cycles per quarter note scaled
    by 10^-"freq", a phase that follows the song position shifted by "phase", and a wave drawn as
    512 values in a velocity map (a sine at first), output as -1..+1.

    The phase is the marker of a loop that only views use, so a loop view shows it as the "phase"
    handle and drags it; the marker is the parameter itself (stored with an empty name). The
    loop takes no part in rendering and is not stored.

    Its shared output, computed per piece from the song position, feeds the monophonic and the
    voice-constant connections; every voice may hold a client that runs the wave from the voice's
    own clock for the polyphonic connections.

    Threading: render() and the clients run on the audio thread and allocate nothing. They read
    the wave table, which edits copy in under the render lock (RenderLink), and only try that lock
    and the node lock: a piece that meets an edit keeps the previous output and is counted.
    Lock rank: node lock, then render lock. Everything else is [message thread].
*/
class LFO : public ModulationSource,
            public VeloMapClient,
            public core::ParamaterRecalculator,
            public AutomationLoopListener,
            public core::ParameterTextConverter
{
    TARQ_XMLABLE (LFO)

public:
    static constexpr int tableSize = 512;

    LFO();
    ~LFO() override;

    //==============================================================================
    /** The shared output for a piece: computed when monophonic or voice-constant connections
        exist (voice-constant ones take the value the next sample would have), then the block
        step. [audio thread] */
    void render (int numSamples, double songPositionInQuarterNotes, double tempoBpm) noexcept;

    /** Pieces that met an edit and kept the previous output. [any thread] */
    int getNumSkippedPieces() const noexcept        { return skippedPieces.load (std::memory_order_relaxed); }

    core::SimpleParameter& getFreqParameter() noexcept      { return freq; }
    core::SimpleParameter& getTempoParameter() noexcept     { return tempo; }
    core::SimpleParameter& getPhaseParameter() noexcept     { return phase; }
    sampler::Marker& getPhaseMarker() noexcept              { return phase; }

    /** The loop that holds the phase marker, for loop views. */
    sampler::Loop& getLoop() noexcept                       { return loop; }
    VeloMap& getShape() noexcept                            { return shape; }

    /** The period multiplier 10^-freq. */
    double getRateFactor() const noexcept           { return rateFactor.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept           { return sampleRate; }

    /** Samples per table step: the whole samples of a millisecond (at least 1). */
    int getStepLength() const noexcept              { return stepLength; }

    /** The wave table as the audio side reads it. */
    double getTableValue (int index) const noexcept { return wave[(size_t) (index & (tableSize - 1))]; }

    LFOPolyClient& getOwnClient() noexcept          { return ownClient; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int blockSize) override;
    std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) override;
    std::unique_ptr<ModulationSourceRenderer> createPolyClient() override;

    /** The connections that modulate "freq", "tempo" and "phase", in that order. */
    juce::Array<ModulationConnection*> getModulationConnections() override;

    /** rateFactor = 10^-freq. */
    void recalculate (core::Parameter* parameter) override;

    /** "freq" shows its factor: "x" and 10^value with up to six significant digits. */
    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** The shape's table is copied in under the render lock. */
    void veloMapChanged (VeloMap* map) override;

    /** Right click on a node of the shape's curve: "delete" for the selected nodes. */
    void nodeClicked (AutomationNode& node, const juce::MouseEvent& event) override;

    juce::String getIconName() const override       { return "lfo"; }

    /** The source attributes, then the shape's "velomap", "freq", "tempo" and "phase". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The source attributes, the shape from the first child, the parameters by name. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    friend class LFOPolyClient;

    /** The waveform computation shared by the own client and the voices'. [audio thread, under
        the render lock] */
    void computeWave (LFOPolyClient& client, double* output, int numSamples, double songPosition, double bpm) const noexcept;
    double interpolate (double u) const noexcept;

    core::SimpleParameter freq { "freq", -1.0, 1.0, 0.0 };
    core::SimpleParameter tempo { "tempo", 1.0 / 512.0, 16.0, 1.0 };
    sampler::Loop loop;
    sampler::Marker phase;                      // after the loop: it leaves the loop first
    VeloMap shape { "lfo", tableSize, 1.0 };
    std::atomic<double> rateFactor { 1.0 };
    double sampleRate = 44100.0;
    int stepLength = 44;
    std::array<double, tableSize> wave {};      // copied in under the render lock
    std::shared_ptr<RenderLink> link;
    LFOPolyClient ownClient;
    std::atomic<int> skippedPieces { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LFO)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};

/** The instrument's LFOs ("lfos"); its "create new source" entry is "lfo". */
class LFOList : public OwnedModulationSourceList
{
    TARQ_XMLABLE (LFOList)

public:
    LFOList();
    ~LFOList() override;

    /** Always a new LFO; the element is read afterwards. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Only "lfo" elements make an LFO. */
    ModulationSource* createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history) override;

    /** Every LFO, last first. [audio thread] */
    void renderLFOs (int numSamples, const PlayPosition& position) noexcept;

    ModulationSourceFactory& getFactory() noexcept  { return factory; }
    juce::String getIconName() const override       { return "lfo"; }

private:
    NamedSourceFactory factory { *this, "lfo" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOList)
};

} // namespace tarq::modulation
