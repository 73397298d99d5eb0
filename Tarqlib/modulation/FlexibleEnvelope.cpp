// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlexibleEnvelope.h"

#include "EnvelopeList.h"
#include "FlexibleEnvelopePolyClient.h"
#include "ModulationConnection.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::modulation
{

namespace
{
    /** The parameters of a segment scale their value and take one value per voice. */
    void prepareSegmentParameter (core::Parameter& parameter, FlexibleEnvelopeSegment& segment,
                                  FlexibleEnvelope* envelope, core::ParameterListener& listener)
    {
        parameter.setOwner (&segment);
        parameter.addListener (&listener);

        if (envelope != nullptr)
        {
            // The parameter takes the envelope's context, and the envelope goes on its list of
            // excluded sources, so that an envelope does not modulate its own segments.
            parameter.assign (envelope->getInfo());
            parameter.getExcludedSources().addIfNotAlreadyThere (envelope);
        }

        parameter.setPolyphonic (true);
        parameter.setPerSampleByDefault (false);
        parameter.setAdditiveModulation (false);
        parameter.setAdditiveBase (false);
    }

    // Starts at 1 because a popup menu reports 0 when it is dismissed; that result reaches the
    // default case of applySegmentMenuChoice().
    enum MenuChoice { sustainStartChoice = 1, sustainEndChoice, alignChoice, releaseChoice, removeChoice };
}

//==============================================================================
FlexibleEnvelopeSegment::FlexibleEnvelopeSegment (FlexibleEnvelope& owner)
    : AutomationNode (&owner.getLoop()),
      envelope (&owner)
{
    time.setStyleName ("clock");
    volume.setStyleName ("volume");
    prepareSegmentParameter (time, *this, &owner, forwarder);
    prepareSegmentParameter (volume, *this, &owner, forwarder);
    // The curve parameter belongs to the base class, so it gets the listener but not the owner,
    // context and modulation setup of the other two.
    getCurveParameter().addListener (&forwarder);
}

FlexibleEnvelopeSegment::~FlexibleEnvelopeSegment()
{
    // Must come first: the envelope's segment table holds a raw pointer to this segment, and
    // segmentGoing() swaps in a table without it. The reference is null when the envelope has gone
    // before.
    if (auto* e = envelope.get())
        e->segmentGoing (this);

    time.removeListener (&forwarder);
    volume.removeListener (&forwarder);
    // The curve parameter lives in the base class and outlasts the forwarder, so a listener left
    // behind would dangle.
    getCurveParameter().removeListener (&forwarder);
    masterReference.clear();
}

void FlexibleEnvelopeSegment::ChangeForwarder::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    if (auto* e = segment.getEnvelope())
        e->segmentChanged();
}

FlexibleEnvelope* FlexibleEnvelopeSegment::getEnvelope() const
{
    return envelope.get();
}

void FlexibleEnvelopeSegment::takeContext (const ModulationInfo& info)
{
    time.assign (info);
    volume.assign (info);
}

void FlexibleEnvelopeSegment::updateLength()
{
    auto* e = envelope.get();
    auto* next = getNextNode();

    if (e == nullptr)
        return;

    // Positions are fractions of the loop length, and a segment without a successor runs to 1.0.
    // With length 2, tempo 120 and positions 0.25 and 0.75, the result is 2 x 60 / 120 x 0.5 = 0.5
    // seconds, or 22050 samples at 44100 Hz.
    const double nextPosition = next != nullptr ? next->getTime() : 1.0;
    lengthSeconds = (float) (e->getLoop().getLength() * 60.0 / e->getTempo() * (nextPosition - getTime()));
    baseLengthSamples = (juce::int64) ((double) lengthSeconds * e->getSampleRate());
}

// The last segment has a span of 0 here, whereas updateLength() would measure it up to 1.0.
float FlexibleEnvelopeSegment::getPositionSpan() const
{
    if (auto* next = getNextNode())
        return (float) (next->getTime() - getTime());

    return 0.0f;
}

// Returns a reference so that setMark() can read and write any of the three flags through one
// path.
bool& FlexibleEnvelopeSegment::markFlag (Mark mark) noexcept
{
    switch (mark)
    {
        case Mark::release:         return release;
        case Mark::sustainStart:    return sustainStart;
        case Mark::sustainEnd:      break;
    }

    return sustainEnd;
}

// Within an envelope a mark sits on one segment at most: setting release on segment 1 clears it on
// segment 3. Clearing a mark gives it to no other segment, and setting the present state again
// sends no message and leaves the table alone.
void FlexibleEnvelopeSegment::setMark (Mark mark, bool flag)
{
    if (markFlag (mark) == flag)
        return;

    auto* e = envelope.get();

    if (flag && e != nullptr)
        for (int i = 0; i < e->getNumSegments(); ++i)
            if (auto* other = e->getSegment (i); other != nullptr && other != this && other->markFlag (mark))
            {
                other->markFlag (mark) = false;
                other->sendChangeMessage();
            }

    markFlag (mark) = flag;
    sendChangeMessage();

    // One rebuild after all flags have changed, so a renderer holding the lock sees the mark
    // either on the old segment or on the new one.
    if (e != nullptr)
        e->rebuildSegmentTable();
}

void FlexibleEnvelopeSegment::setRelease (bool flag)         { setMark (Mark::release, flag); }
void FlexibleEnvelopeSegment::setSustainStart (bool flag)    { setMark (Mark::sustainStart, flag); }
void FlexibleEnvelopeSegment::setSustainEnd (bool flag)      { setMark (Mark::sustainEnd, flag); }

void FlexibleEnvelopeSegment::setTimeInMacro (bool flag)
{
    timeInMacro = flag;
    sendChangeMessage();
}

void FlexibleEnvelopeSegment::setVolumeInMacro (bool flag)
{
    volumeInMacro = flag;
    sendChangeMessage();
}

void FlexibleEnvelopeSegment::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    AutomationNode::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("name", getName());
    time.addToXml (element, restoreMode);
    volume.addToXml (element, restoreMode);
    element.setAttribute ("timeinmacro", timeInMacro ? 1 : 0);
    element.setAttribute ("volumeinmacro", volumeInMacro ? 1 : 0);
    element.setAttribute ("release", release ? 1 : 0);
    // Attribute names are case-sensitive, and these two are in mixed case unlike the others;
    // readXmlAttributes() relies on the same spelling.
    element.setAttribute ("sustainStart", sustainStart ? 1 : 0);
    element.setAttribute ("sustainEnd", sustainEnd ? 1 : 0);
}

void FlexibleEnvelopeSegment::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AutomationNode::readXmlAttributes (element, restoreMode, history);
    setName (element.getStringAttribute ("name"));
    time.restoreParameterXml (element, restoreMode, history);
    volume.restoreParameterXml (element, restoreMode, history);
    timeInMacro = element.getBoolAttribute ("timeinmacro", false);
    volumeInMacro = element.getBoolAttribute ("volumeinmacro", false);
    // The marks go through the setters, which take them from segments already in the envelope, so
    // reading a marked segment moves the mark to it.
    setRelease (element.getBoolAttribute ("release", false));
    setSustainEnd (element.getBoolAttribute ("sustainEnd", false));
    setSustainStart (element.getBoolAttribute ("sustainStart", false));
}

//==============================================================================
std::unique_ptr<AutomationNode> FlexibleEnvelope::SegmentLoop::createItem (const juce::XmlElement* element)
{
    auto segment = std::make_unique<FlexibleEnvelopeSegment> (envelope);

    // Just new segments are numbered; a stored one gets its name from the element. The number is
    // the node count plus one, so names can repeat: after removing one of four segments, the next
    // is again "segment 4".
    if (element == nullptr)
        segment->setName ("segment " + juce::String (getNumNodes() + 1));

    return segment;
}

juce::String FlexibleEnvelope::SegmentLoop::getNodeTag() const
{
    return FlexibleEnvelopeSegment::getClassTypeString().toLowerCase();
}

void FlexibleEnvelope::SegmentLoop::insertItem (core::ListItem* item, int index)
{
    // The base call comes first so that the rebuild finds the new segment in the loop.
    AutomationLoop::insertItem (item, index);
    envelope.rebuildSegmentTable();
}

void FlexibleEnvelope::SegmentLoop::removeItem (core::ListItem* item)
{
    // The reverse of insertion: the table is rebuilt while the item is still in the loop, with
    // goingSegment telling the rebuild to skip it. Renderers thus lose the pointer before the
    // segment leaves.
    envelope.goingSegment = dynamic_cast<FlexibleEnvelopeSegment*> (item);
    envelope.rebuildSegmentTable();
    envelope.goingSegment = nullptr;
    AutomationLoop::removeItem (item);
}

void FlexibleEnvelope::SegmentLoop::forgetItem (core::ListItem* item)
{
    AutomationLoop::forgetItem (item);
    envelope.rebuildSegmentTable();
}

void FlexibleEnvelope::EnvelopeInfo::infoChanged()
{
    // The segment parameters keep a context of their own, so a change of the envelope's context
    // has to be handed on to each segment.
    for (int i = envelope.getNumSegments(); --i >= 0;)
        if (auto* segment = envelope.getSegment (i))
            segment->takeContext (*this);
}

//==============================================================================
FlexibleEnvelope::FlexibleEnvelope (EnvelopeList* list)
    : link (std::make_shared<RenderLink>()),
      envelopeList (list)
{
    setName ("EG");
    ModulationNode::setPolyphonic (true);
    setVoiceConstantCapable (true);
    loop.setMaximumNodeCount (maxSegments);
    // Makes the default length one second at the current tempo: 120 gives a length of 2, which
    // updateLength() turns back into 2 x 60 / 120 = 1 second.
    loop.setLength (getTempo() / 60.0);
    loop.addLoopListener (this);
    presets.addListener (this);
    presets.setPresetSource (this);

    // Has to exist before the first node is added, because loopChanged() uses it without a check
    // and this object already listens to the loop.
    ownClient = std::make_unique<FlexibleEnvelopePolyClient> (*this);
    link->source = this;

    loop.addNode (1.0f, 0.0f, false, nullptr);

    if (auto* first = getSegment (0))
        first->setFixed (true);

    loopChanged();
}

FlexibleEnvelope::~FlexibleEnvelope()
{
    {
        // Taking the lock waits for a render in progress under it; afterwards the link shows a
        // null source. The link is shared, so it can outlive the envelope for those who still hold
        // it.
        const core::ScopedRankedLock sl (link->lock, core::LockRank::modulationRender);
        link->source = nullptr;
    }

    // Every segment leaving below would otherwise trigger a table rebuild, through the loop and
    // again through its own destructor.
    destroying = true;
    loop.removeLoopListener (this);
    presets.removeListener (this);
    presets.setPresetSource (nullptr);

    // Runs backwards because each node leaves the loop as it is deleted.
    for (int i = loop.getNumNodes(); --i >= 0;)
    {
        if (auto* node = loop.getNode (i))
        {
            node->moveToList (nullptr, -1, nullptr);
            delete node;
        }
    }
}

FlexibleEnvelopeSegment* FlexibleEnvelope::getSegment (int index) const
{
    return dynamic_cast<FlexibleEnvelopeSegment*> (loop.getNode (index));
}

EnvelopeList* FlexibleEnvelope::getEnvelopeList() const
{
    return envelopeList.get();
}

void FlexibleEnvelope::segmentChanged()
{
    sendChangeMessage();
}

// Called from the segment's destructor. The pointer is set just for the rebuild and is compared
// there, not followed.
void FlexibleEnvelope::segmentGoing (FlexibleEnvelopeSegment* segment)
{
    goingSegment = segment;
    rebuildSegmentTable();
    goingSegment = nullptr;
}

// Copies what rendering needs from each segment into a new table, then swaps it in under the
// render lock. The entries are copies, so changed lengths or marks reach the table through another
// rebuild only. A segment that is going leaves no gap: with the second of four going, the table
// holds the first, third and fourth.
void FlexibleEnvelope::rebuildSegmentTable()
{
    if (destroying)
        return;

    juce::Array<EnvelopeSegmentInfo> fresh;
    // Reserves the room up front, so adding entries does not reallocate.
    fresh.ensureStorageAllocated (juce::jmax (maxSegments, loop.getNumNodes()));

    for (int i = 0; i < loop.getNumNodes() && fresh.size() < maxSegments; ++i)
    {
        auto* segment = getSegment (i);

        if (segment == nullptr || segment == goingSegment)
            continue;

        EnvelopeSegmentInfo entry;
        entry.segment = segment;
        entry.nodeValue = segment->getNodeValue();
        entry.curveType = segment->getCurveType();
        entry.baseLengthSamples = segment->getBaseLengthSamples();
        entry.release = segment->isRelease();
        entry.sustainStart = segment->isSustainStart();
        entry.sustainEnd = segment->isSustainEnd();
        fresh.add (entry);
    }

    // The lock is held for the swap alone. It is declared after the new table, so it is released
    // before the old entries are freed.
    const core::ScopedRankedLock sl (link->lock, core::LockRank::modulationRender);
    segmentTable.swapWith (fresh);
}

//==============================================================================
void FlexibleEnvelope::loopChanged()
{
    for (int i = 0; i < getNumSegments(); ++i)
    {
        auto* segment = getSegment (i);

        if (segment == nullptr)
            continue;

        // The last segment holds instead of running towards a successor, and its time minimum of
        // 1.0 keeps scaling from shortening the hold. The other branch undoes this for a segment
        // that was last until a node was added behind it.
        if (i == getNumSegments() - 1)
        {
            segment->setBaseLengthSamples (FlexibleEnvelopeSegment::holdLengthSamples);
            segment->getTimeParameter().setMinimum (1.0);
        }
        else
        {
            segment->updateLength();
            segment->getTimeParameter().setMinimum (0.0);
        }
    }

    // The lengths must be set before this, as the table copies them. The rebuild takes and
    // releases the render lock itself, so the lock below is taken afterwards.
    rebuildSegmentTable();

    const core::ScopedRankedLock sl (link->lock, core::LockRank::modulationRender);
    ownClient->updateSegments();
}

void FlexibleEnvelope::nodeMoved (AutomationNode& node)
{
    // With alignment on, the sustain edge that was moved leads and the other takes its value:
    // moving the end to 0.6 sets the start to 0.6. Other nodes change nothing, nor does a single
    // segment that carries both marks.
    if (! alignSustainEdges)
        return;

    FlexibleEnvelopeSegment* start = nullptr;
    FlexibleEnvelopeSegment* end = nullptr;

    for (int i = 0; i < getNumSegments(); ++i)
    {
        if (auto* s = getSegment (i))
        {
            if (s->isSustainStart()) start = s;
            if (s->isSustainEnd()) end = s;
        }
    }

    if (start == nullptr || end == nullptr || start == end)
        return;

    if (&node == end)
        start->setNodeValue ((float) end->getNodeValue());
    else if (&node == start)
        end->setNodeValue ((float) start->getNodeValue());
}

void FlexibleEnvelope::nodeClicked (AutomationNode& node, const juce::MouseEvent& event)
{
    auto* segment = dynamic_cast<FlexibleEnvelopeSegment*> (&node);

    if (segment == nullptr || ! (event.mods.isRightButtonDown() || event.mods.isPopupMenu()))
        return;

    juce::PopupMenu menu;
    menu.addItem (sustainStartChoice, "set sustain start", true, segment->isSustainStart());
    menu.addItem (sustainEndChoice, "set sustain end", true, segment->isSustainEnd());
    menu.addItem (alignChoice, "align sustain edges", true, alignSustainEdges);
    menu.addItem (releaseChoice, "set release", true, segment->isRelease());
    menu.addSeparator();
    menu.addItem (removeChoice, "remove selected");

    // The choice may arrive after the envelope, the segment or the clicked component has gone, so
    // the callback holds weak references and acts only if the envelope and the segment still
    // exist.
    gui::UserChoices::getCurrent().showMenu (menu,
        [self = juce::WeakReference<FlexibleEnvelope> (this),
         clicked = juce::WeakReference<FlexibleEnvelopeSegment> (segment),
         component = juce::Component::SafePointer<juce::Component> (event.eventComponent)] (int result)
        {
            auto* e = self.get();
            auto* s = clicked.get();

            if (e != nullptr && s != nullptr)
                e->applySegmentMenuChoice (result, *s, core::HistorySource::findHistory (component.getComponent()));
        });
}

void FlexibleEnvelope::applySegmentMenuChoice (int choice, FlexibleEnvelopeSegment& segment, core::TarqHistory* history)
{
    switch (choice)
    {
        case sustainStartChoice:    segment.setSustainStart (! segment.isSustainStart()); break;
        case sustainEndChoice:      segment.setSustainEnd (! segment.isSustainEnd()); break;
        // Alignment belongs to the whole envelope, not to the clicked segment.
        case alignChoice:           alignSustainEdges = ! alignSustainEdges; break;
        case releaseChoice:         segment.setRelease (! segment.isRelease()); break;

        case removeChoice:
            // Removal acts on the selection, which need not include the clicked segment, and needs
            // a history. All nodes go in one transaction, so a single undo brings them back; fixed
            // nodes such as the first are kept.
            if (history != nullptr)
            {
                history->beginNewTransaction ("remove values");
                // Works on a copy, so nodes leaving the selection while they are trashed do not
                // disturb the loop.
                const auto selected = loop.getNodeSelection().getItemArray();

                for (int i = selected.size(); --i >= 0;)
                    if (auto* node = selected.getUnchecked (i); node != nullptr && ! node->isFixed())
                        node->moveToTrash (history);
            }
            break;

        default:
            break;
    }

    sendChangeMessage();
}

//==============================================================================
void FlexibleEnvelope::prepareToPlay (double newSampleRate, int blockSize)
{
    // One millisecond in whole samples, 44 at 44100 Hz, and at least 1 so that rates below 1000 do
    // not give 0.
    stepSamples = juce::jmax (1, (int) (newSampleRate / 1000.0));
    sampleRate = newSampleRate;
    loop.getTempo().setSampleRate (newSampleRate);
    ModulationSource::prepareToPlay (newSampleRate, blockSize);
    // Lengths in samples depend on the rate, so they are worked out again once the new rate is
    // stored.
    loopChanged();
}

std::unique_ptr<ModulationConnection> FlexibleEnvelope::createConnection (ModulationTarget& target, int targetIndex)
{
    auto connection = std::make_unique<ModulationConnection> (*this, target);
    connection->setTargetIndex (targetIndex);
    // The envelope is voice-constant capable, but its connections start with that switched off.
    connection->setVoiceConstant (false);
    return connection;
}

std::unique_ptr<ModulationSourceRenderer> FlexibleEnvelope::createPolyClient()
{
    return std::make_unique<FlexibleEnvelopePolyClient> (*this);
}

void FlexibleEnvelope::connectionAdded (ModulationConnection*)
{
    // The count is taken anew rather than incremented, so it cannot drift, and the atomic lets
    // another thread read it without going through the connections.
    numConnections.store (getNumConnections(), std::memory_order_relaxed);
}

void FlexibleEnvelope::connectionRemoved (ModulationConnection*)
{
    numConnections.store (getNumConnections(), std::memory_order_relaxed);
}

// These are the connections that modulate the segments' time and volume, not those the envelope
// feeds.
juce::Array<ModulationConnection*> FlexibleEnvelope::getModulationConnections()
{
    juce::Array<ModulationConnection*> all;

    for (int i = 0; i < getNumSegments(); ++i)
    {
        if (auto* segment = getSegment (i))
        {
            all.addArray (segment->getTimeParameter().getConnections());
            all.addArray (segment->getVolumeParameter().getConnections());
        }
    }

    return all;
}

void FlexibleEnvelope::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ModulationSource::writeXmlAttributes (element, restoreMode);
    loop.writeXmlAttributes (element, restoreMode);
}

void FlexibleEnvelope::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ModulationSource::readXmlAttributes (element, restoreMode, history);
    loop.readXmlAttributes (element, restoreMode, history);

    // Always one fixed first point, whatever the stored segments say.
    if (getNumSegments() == 0)
        loop.addNode (1.0f, 0.0f, false, nullptr);

    if (auto* first = getSegment (0))
        first->setFixed (true);

    // Fixing the first point and restoring segments can change which one is last, so lengths and
    // table are brought up to date before marks are applied.
    loopChanged();

    // Reads marks given on the envelope element as a segment index, which makes sense only after
    // the loop has been restored. "release" with 2 marks the segment at index 2 and takes the mark
    // from any other; without the attribute, the marks read with the segments stay.
    auto markFrom = [this, &element] (const char* attribute, void (FlexibleEnvelopeSegment::*setter) (bool))
    {
        if (! element.hasAttribute (attribute))
            return;

        if (auto* segment = getSegment (element.getIntAttribute (attribute, -1)))
            (segment->*setter) (true);
    };

    markFrom ("sustianstart", &FlexibleEnvelopeSegment::setSustainStart);
    markFrom ("sustainend", &FlexibleEnvelopeSegment::setSustainEnd);
    markFrom ("release", &FlexibleEnvelopeSegment::setRelease);
}

} // namespace tarq::modulation
