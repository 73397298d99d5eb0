// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutomationLoop.h"
#include "ModulationInfo.h"
#include "ModulationSource.h"
#include "ModulationSourceRenderer.h"

#include "Tarqlib/core/ExponentialParameter.h"
#include "Tarqlib/frame/PresetList.h"

#include <atomic>
#include <memory>

namespace tarq::modulation
{

class EnvelopeList;
class FlexibleEnvelope;
class FlexibleEnvelopePolyClient;

/** One point of a flexible envelope: the node's time position and level, the shape of the curve
    that leaves it, and two factors of its own that other sources may modulate per voice: "time"
    (its length) and "vol" (its level). One segment of an envelope may be the sustain start, one
    the sustain end and one the release point. [message thread] */
class FlexibleEnvelopeSegment : public AutomationNode
{
    TARQ_XMLABLE (FlexibleEnvelopeSegment)

public:
    /** The length that stands for "until the next start": the final hold. */
    static constexpr juce::int64 holdLengthSamples = 1000000000;

    explicit FlexibleEnvelopeSegment (FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeSegment() override;

    core::ExponentialParameter& getTimeParameter() noexcept     { return time; }
    core::SimpleParameter& getVolumeParameter() noexcept        { return volume; }

    /** The length before the time factor, in samples and in seconds. */
    juce::int64 getBaseLengthSamples() const noexcept           { return baseLengthSamples; }
    void setBaseLengthSamples (juce::int64 length) noexcept     { baseLengthSamples = length; }
    float getLengthSeconds() const noexcept                     { return lengthSeconds; }

    /** The length from the loop's length and tempo and the position span. */
    void updateLength();

    /** The next segment's position minus this one's (0 for the last). */
    float getPositionSpan() const;

    /** Each mark is held by at most one segment of the envelope: setting it clears it elsewhere. */
    void setRelease (bool flag);
    void setSustainStart (bool flag);
    void setSustainEnd (bool flag);
    bool isRelease() const noexcept                             { return release; }
    bool isSustainStart() const noexcept                        { return sustainStart; }
    bool isSustainEnd() const noexcept                          { return sustainEnd; }

    /** Whether the row view of the envelope shows a slider for the parameter; change message. */
    void setTimeInMacro (bool flag);
    void setVolumeInMacro (bool flag);
    bool isTimeInMacro() const noexcept                         { return timeInMacro; }
    bool isVolumeInMacro() const noexcept                       { return volumeInMacro; }

    FlexibleEnvelope* getEnvelope() const;

    /** Gives both parameters the envelope's modulation context. */
    void takeContext (const ModulationInfo& info);

    /** The node attributes, "name", the two parameters, then the macro and mark flags. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    enum class Mark { release, sustainStart, sustainEnd };
    void setMark (Mark mark, bool flag);
    bool& markFlag (Mark mark) noexcept;

    /** Tells the envelope of changes of the segment's parameters. */
    struct ChangeForwarder : public core::ParameterListener
    {
        explicit ChangeForwarder (FlexibleEnvelopeSegment& s) : segment (s) {}
        void parameterChanged (core::Parameter*, core::TarqHistory*) override;
        FlexibleEnvelopeSegment& segment;
    };

    core::ExponentialParameter time { "time", 0.0, 2.0, 1.0 };
    core::SimpleParameter volume { "vol", 0.0, 2.0, 1.0 };
    juce::int64 baseLengthSamples = holdLengthSamples;
    float lengthSeconds = 0.0f;
    bool volumeInMacro = false, timeInMacro = false;
    bool release = false, sustainStart = false, sustainEnd = false;
    juce::WeakReference<FlexibleEnvelope> envelope;
    ChangeForwarder forwarder { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (FlexibleEnvelopeSegment)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeSegment)
};

/** What a client reads of one segment, kept by the envelope under its render lock so that the
    audio side never walks the editable loop. */
struct EnvelopeSegmentInfo
{
    FlexibleEnvelopeSegment* segment = nullptr;
    double nodeValue = 0.0;
    int curveType = AutomationNode::flex;
    juce::int64 baseLengthSamples = 0;
    bool release = false, sustainStart = false, sustainEnd = false;
};

/** A drawable multi-segment envelope as a modulation source: its points are the nodes of a loop,
    each a FlexibleEnvelopeSegment. While a note is held it loops between the sustain marks; on
    release it jumps to the release point. It renders through per-voice clients and one client of
    its own for the shared output (FlexibleEnvelopePolyClient).

    Threading: edits, XML and the menu run on the message thread. What the clients read (the
    segment table, the sample rate) is rebuilt aside and swapped in under the render lock, also
    when a segment is added, removed or deleted, so a client holding that lock only meets live
    segments. Clients on the audio thread only try that lock. Lock rank: node lock, then render
    lock, then the node locks of the segments' parameters.
*/
class FlexibleEnvelope : public ModulationSource,
                         public AutomationLoopListener
{
    TARQ_XMLABLE (FlexibleEnvelope)

public:
    /** The most segments an envelope plays; clients hold that many states from the start. */
    static constexpr int maxSegments = 66;

    explicit FlexibleEnvelope (EnvelopeList* list = nullptr);
    ~FlexibleEnvelope() override;

    //==============================================================================
    AutomationLoop& getLoop() noexcept                  { return loop; }
    int getNumSegments() const                          { return loop.getNumNodes(); }
    FlexibleEnvelopeSegment* getSegment (int index) const;

    FlexibleEnvelopePolyClient& getOwnClient() noexcept { return *ownClient; }
    ModulationInfo& getInfo() noexcept                  { return info; }
    EnvelopeList* getEnvelopeList() const;
    frame::PresetList<frame::Preset>& getPresets() noexcept    { return presets; }

    bool isAligningSustainEdges() const noexcept        { return alignSustainEdges; }
    void setAligningSustainEdges (bool align) noexcept  { alignSustainEdges = align; }

    int getStepSamples() const noexcept                 { return stepSamples; }
    double getSampleRate() const noexcept               { return sampleRate; }
    /** The bpm of the loop's own tempo, which gives its beats their seconds. */
    double getTempo() const noexcept                    { return loop.getTempo().getBpm(); }

    /** Whether any connection is registered; read by clients. [any thread] */
    bool hasConnections() const noexcept                { return numConnections.load (std::memory_order_relaxed) > 0; }

    /** The segment table the clients read. [under the render lock] */
    const juce::Array<EnvelopeSegmentInfo>& getSegmentTable() const noexcept    { return segmentTable; }
    const std::shared_ptr<RenderLink>& getRenderLink() const noexcept   { return link; }

    /** Rebuilds what the clients read from the loop. [message thread] */
    void rebuildSegmentTable();

    //==============================================================================
    /** Lengths from the loop (the last segment holds, its time can no longer shorten it), then
        the segment table and the own client's states. */
    void loopChanged() override;

    /** Keeps the sustain edges at one level while aligning. */
    void nodeMoved (AutomationNode& node) override;

    /** The segment menu: sustain start, sustain end, align sustain edges, release, remove
        selected. */
    void nodeClicked (AutomationNode& node, const juce::MouseEvent& event) override;

    /** Acts on a choice of the segment menu (1 to 4 toggle, 5 "remove selected" through the
        history), then posts a change message. */
    void applySegmentMenuChoice (int choice, FlexibleEnvelopeSegment& segment, core::TarqHistory* history);

    //==============================================================================
    void prepareToPlay (double sampleRate, int blockSize) override;
    std::unique_ptr<ModulationConnection> createConnection (ModulationTarget& target, int targetIndex) override;
    std::unique_ptr<ModulationSourceRenderer> createPolyClient() override;
    void connectionAdded (ModulationConnection* connection) override;
    void connectionRemoved (ModulationConnection* connection) override;

    /** The connections of every segment's "time", then its "vol", first segment first. */
    juce::Array<ModulationConnection*> getModulationConnections() override;

    juce::String getIconName() const override           { return "envelope"; }

    /** The source attributes, the loop's "length" and one element per segment. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** As written, then the legacy mark indexes "sustianstart", "sustainend" and "release". */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    friend class FlexibleEnvelopeSegment;

    /** The loop of segments: it makes segments, and keeps the clients' table in step with every
        insertion, removal and deletion. */
    class SegmentLoop : public AutomationLoop
    {
    public:
        explicit SegmentLoop (FlexibleEnvelope& e) : envelope (e) {}

        std::unique_ptr<AutomationNode> createItem (const juce::XmlElement* element) override;
        juce::String getNodeTag() const override;
        void insertItem (core::ListItem* item, int index) override;
        void removeItem (core::ListItem* item) override;

    protected:
        void forgetItem (core::ListItem* item) override;

    private:
        FlexibleEnvelope& envelope;
    };

    class EnvelopeInfo : public ModulationInfo
    {
    public:
        explicit EnvelopeInfo (FlexibleEnvelope& e) : envelope (e) {}
        void infoChanged() override;

    private:
        FlexibleEnvelope& envelope;
    };

    void segmentChanged();
    void segmentGoing (FlexibleEnvelopeSegment* segment);

    std::shared_ptr<RenderLink> link;
    EnvelopeInfo info { *this };
    juce::WeakReference<EnvelopeList> envelopeList;
    frame::PresetList<frame::Preset> presets { "FlexibleEnvelope", "envelopes" };
    bool alignSustainEdges = true;
    int stepSamples = 64;
    double sampleRate = 0.0;
    bool destroying = false;
    std::atomic<int> numConnections { 0 };
    juce::Array<EnvelopeSegmentInfo> segmentTable;     // swapped in under the render lock
    FlexibleEnvelopeSegment* goingSegment = nullptr;
    SegmentLoop loop { *this };
    std::unique_ptr<FlexibleEnvelopePolyClient> ownClient;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FlexibleEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelope)
};

} // namespace tarq::modulation
