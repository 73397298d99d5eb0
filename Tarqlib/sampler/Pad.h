// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/modulation/MidiListener.h"
#include "Tarqlib/modulation/MidiStats.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/SSE2TransportBuffer.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::sampler
{

class PadGrid;

/** One cell of the pad grid: an audio item that answers the MIDI note its grid's key map gives
    it. The sampler block triggers it on a note-on and stops it on a note-off; what playing
    means belongs to the subclass. It learns its key from the next note-on while "learn" is on,
    and shows its activity (the velocity of its last trigger) to its views.

    The key is not stored in the pad: it is the pad's entry in the grid's key map (getKey()).

    Threading: trigger(), play(), stop() and the two bus hooks [audio thread], inside the
    instrument's block with the grid's lock held; they store what the message thread must
    know in atomics and ask the message thread to take it (core::PendingWork), which the grid
    delivers (deliverPendingChanges()). Everything
    else [message thread].
*/
class Pad : public modulation::MidiListener,
            public routing::AudioItem,
            protected core::ParameterListener
{
    TARQ_XMLABLE (Pad)

public:
    /** A pad bound to the hub's learn list (may be null); "learn" off, activity 0, no grid. */
    explicit Pad (modulation::MidiSender* learnRegistry);

    /** Leaves its grid's key map and arrays first, then the learn list. */
    ~Pad() override;

    //==============================================================================
    /** A note-on for the pad's key: the activity becomes velocity / 127, then play().
        [audio thread] */
    void trigger (int velocity, int channel) noexcept;

    /** Plays the pad for a note-on (velocity 1..127, channel 1..16). [audio thread] */
    virtual void play (int velocity, int channel) noexcept = 0;

    /** The note-off of the pad's key. [audio thread] */
    virtual void stop() noexcept {}

    /** Whether no edit holds a lock that the pad's strips take in a block, and with notes to
        place those that its notes take too (each tried and let go): the sampler's block plays
        only when every pad answers true. [audio thread] */
    virtual bool isFree (bool /*withNotes*/) const noexcept     { return true; }

    /** Empties what the pad holds (its sounds and effects), to the history's trash with a
        history; nothing here. */
    virtual void clear (core::TarqHistory* /*history*/) {}

    /** Opens the block for the pad's strips: each forgets its earlier input. [audio thread] */
    virtual void prepareBuses (int /*numSamples*/) noexcept {}

    /** Renders the pad's strips into their targets; what has no target goes into unrouted.
        [audio thread, between the bus list's prepareBlock() and processBlock()] */
    virtual void renderBuses (int /*numSamples*/, routing::SSE2TransportBuffer& /*unrouted*/) noexcept {}

    /** The earliest the pad's layers can sound against the others, in seconds: the most
        negative sum of the pad's and a layer's predelay (each p x |p|); 0 when none is early. */
    virtual double getMostNegativePredelay() const              { return 0.0; }

    /** The latency of the pad's strip chain, and the largest of its layers' strip chains. */
    virtual int getStripLatency() const                         { return 0; }
    virtual int getLayerLatency() const                         { return 0; }

    /** Delays the pad's layers so that its paths take as long as the slowest pad's: a layer
        that sounds through the pad's strip waits a - its own chain, one routed past it
        a + b - its own chain (b is the pad strip's latency). */
    virtual void setLatencyCompensation (int /*a*/, int /*b*/) {}

    //==============================================================================
    /** Makes the view of a pad in the editor's grid (the editor installs it). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (Pad& pad)>;

    /** The pad's view in the grid, owned by the caller; by default the installed maker's, null
        without one. [message thread] */
    virtual std::unique_ptr<juce::Component> createView();

    /** Installs the maker of pad views. [message thread] */
    static void setViewMaker (ViewMaker maker);

    /** Whether the pad waits for a note to learn its key ("learn" on). */
    bool isLearningKey() const;

    /** Starts or ends waiting for a key; the pad's change message tells its views. */
    void setLearningKey (bool shouldLearn);

    //==============================================================================
    /** Gives the pad the key in its grid's key map; another pad that held the key is left
        without one. A key outside 0..127 (-1 included) leaves the pad without a key. Answers
        false (and changes nothing) without a grid. */
    bool setKey (int key);

    /** The pad's key, or -1 (no grid, or the map does not hold it). [any thread] */
    int getKey() const noexcept                                 { return key.load (std::memory_order_relaxed); }

    /** The pad's column and its position in the column, or -1 when no column holds it. */
    int getColumn() const;
    int getRow() const;

    void setGrid (PadGrid* newGrid);
    PadGrid* getGrid() const;

    /** "Pad" followed by the pad's number from its column and row (column x rows + row + 1),
        or plain "Pad" while it has no place. */
    juce::String getDefaultName() const;
    juce::String getDisplayName() const                         { return getDefaultName(); }

    //==============================================================================
    /** "learn": on joins the hub's receiving listeners, off leaves them. */
    core::OnOffParameter& getLearnParameter() noexcept          { return *learn; }

    /** The velocity of the last trigger over 127. [any thread] */
    float getActivity() const noexcept                          { return activityBroadcaster.getActivityLevel(); }

    /** Lights the pad's views with an activity (a preview). */
    void setActivity (float newActivity);

    /** Tells the pad's views of its activity (posted from the message thread). */
    modulation::ActivityBroadcaster& getActivityBroadcaster() noexcept  { return activityBroadcaster; }

    /** Applies what the audio thread left: a learned key, the activity message. */
    virtual void deliverPendingChanges();

    //==============================================================================
    /** While learning: the note becomes the pad's key (applied on the message thread).
        [audio thread] */
    void noteOn (const juce::MidiMessage& message) override;

    /** The audio-item attributes, then "key". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The audio-item attributes, then "key" (the present key when absent). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Leaves the grid's key map, arrangement and audio arrays; a subclass calls it first thing
        in its destructor, so that the audio thread never reaches a pad whose parts are going.
        [message thread; the instrument's block is excluded by the grid's lock] */
    void leaveGrid();

    /** "learn" switches the pad's receiving of the hub's MIDI. */
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

private:
    friend class PadGrid;

    std::unique_ptr<core::OnOffParameter> learn;
    modulation::ActivityBroadcaster activityBroadcaster;
    juce::WeakReference<PadGrid> grid;

    // Written by the grid under its lock, read anywhere.
    std::atomic<int> key { -1 };

    // Written by the audio thread, taken by the message thread.
    std::atomic<int> learnedKey { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Pad)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pad)
};

} // namespace tarq::sampler
