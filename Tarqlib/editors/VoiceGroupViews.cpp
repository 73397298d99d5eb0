// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceGroupViews.h"

#include "AudioItemClientDropdown.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

namespace
{
    // Upper end of the slider's range, and the cap for a stored count shown at construction.
    constexpr int maxVoiceLimit = 128;

    /** One gesture on a readout: the limit before and after. */
    class VoiceLimitChange : public juce::UndoableAction
    {
    public:
        // Holds the group weakly, since an undo step can outlive the group it changed.
        VoiceLimitChange (sampler::VoiceGroup& g, int before, int after)
            : group (&g), oldLimit (before), newLimit (after) {}

        bool perform() override     { return apply (newLimit); }
        bool undo() override        { return apply (oldLimit); }

    private:
        // Both directions come through here. False tells the history that the step could not be
        // carried out because the group has gone.
        bool apply (int limit)
        {
            auto* g = group.get();

            if (g == nullptr)
                return false;

            g->requestVoiceLimit (limit);
            return true;
        }

        juce::WeakReference<sampler::VoiceGroup> group;
        int oldLimit, newLimit;
    };
}

/** The one 100 ms timer of all readouts. It runs while a readout on the screen shows voices, and
    starts when the audio side asks the message thread to look (a note reaches the instrument's
    MIDI statistics, core::PendingWork): an instrument that plays nothing polls nothing. */
class VoiceRead::Poll : private juce::Timer,
                        private core::PendingWork::Client
{
public:
    Poll()      { core::PendingWork::addClient (this); }

    // Unregisters first, so no request arrives while the object goes down. stop() then also resets
    // the static flag, which outlives this object.
    ~Poll() override
    {
        core::PendingWork::removeClient (this);
        stop();
    }

    // Starts the timer even in silence, so a readout made while voices already sound is read at
    // the next tick. If nothing sounds, that tick stops the timer again.
    void add (VoiceRead* read)
    {
        reads.addIfNotAlreadyThere (read);
        start();
    }

    // The list holds plain pointers, so each readout must leave it before it dies.
    void remove (VoiceRead* read)
    {
        reads.removeAllInstancesOf (read);

        if (reads.isEmpty())
            stop();
    }

    // Static so that isPolling() can answer without an instance. It stays true to the timer only
    // because start() and stop() are the sole places that touch either.
    static inline bool polling = false;

private:
    void start()    { startTimer (pollIntervalMs); polling = true; }
    void stop()     { stopTimer(); polling = false; }

    void deliverPendingWork() override
    {
        if (isTimerRunning())
            return;

        // One readout on a visible window is enough to start, as the tick itself skips the hidden
        // ones.
        for (auto* read : reads)
        {
            if (! gui::LimitedRepaintTimer::isOnAHiddenWindow (*read))
            {
                start();
                return;
            }
        }
    }


    // The count is read before the decision to stop, so the fall to silence still gets painted:
    // when a readout goes from 3 to 0, this tick stores and repaints 0, and only then does the
    // timer stop.
    void timerCallback() override
    {
        bool sounding = false;

        for (int i = reads.size(); --i >= 0;)
        {
            // Keeps getUnchecked() in bounds should the list have become shorter during the loop.
            if (i >= reads.size())
                continue;

            auto* read = reads.getUnchecked (i);

            // A readout that does not show is read again when voices play and it shows.
            if (gui::LimitedRepaintTimer::isOnAHiddenWindow (*read))
                continue;

            read->poll();
            sounding = sounding || read->getShownCount() > 0;
        }

        if (! sounding)
            stop();
    }

    juce::Array<VoiceRead*> reads;
};

VoiceRead::VoiceRead (sampler::VoiceGroup& g)
    : juce::Slider ("voiceread"),
      group (&g)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 30, 20);
    // The range has to be set before the value: a new slider spans 0 to 10, so a limit of 64 set
    // first would be cut to 10.
    setRange (1.0, (double) maxVoiceLimit, 1.0);
    // A stored count of 0 shows as 1 and one of 200 as 128. No notification is sent, so that
    // merely opening a view requests no limit from the group.
    setValue (juce::jlimit (1, maxVoiceLimit, g.getStoredVoiceCount()), juce::dontSendNotification);
    setOpaque (true);
    // Lets presses through to the slider beneath, which the overlay covers completely.
    overlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (overlay);
    sharedPoll->add (this);
}

VoiceRead::~VoiceRead()
{
    sharedPoll->remove (this);
}

bool VoiceRead::isPolling() noexcept
{
    return Poll::polling;
}

void VoiceRead::poll()
{
    auto* g = group.get();

    if (g == nullptr)
        return;

    const int count = g->getActiveVoiceCount();

    // Ticks come ten times a second, so an unchanged count must not cost a repaint.
    if (count != shownCount)
    {
        shownCount = count;
        repaint();
    }
}

juce::String VoiceRead::getReadout() const
{
    return juce::String (shownCount) + "/" + juce::String (juce::roundToInt (getValue()));
}

// Runs for every value a drag passes through, so the group follows the gesture live. The undo step
// comes later, in mouseUp().
void VoiceRead::valueChanged()
{
    if (auto* g = group.get())
        g->requestVoiceLimit (juce::roundToInt (getValue()));

    repaint();
}

juce::String VoiceRead::getTextFromValue (double value)
{
    return juce::String (juce::roundToInt (value));
}

// The limit is noted before the slider handles the press, so a change made by the press itself
// still belongs to the gesture.
void VoiceRead::mouseDown (const juce::MouseEvent& e)
{
    limitAtPress = juce::roundToInt (getValue());
    juce::Slider::mouseDown (e);
}

// The slider finishes its gesture first, so the limit read afterwards is the final one. Pressed at
// 16 and released at 24, one step (16, 24) is recorded: performing it requests 24 once more,
// undoing it requests 16. Released at 16 again, nothing is recorded.
void VoiceRead::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    const int limit = juce::roundToInt (getValue());
    auto* g = group.get();

    if (g != nullptr && limitAtPress >= 1 && limit != limitAtPress)
        if (auto* history = core::HistorySource::beginNewTransaction ("voice limit", this))
            history->perform (new VoiceLimitChange (*g, limitAtPress, limit));

    // -1 lies outside the limits, so a release without a press of its own fails the test above.
    limitAtPress = -1;
}

// Does not call the slider's own handler, so a double click leaves the limit alone.
void VoiceRead::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* g = group.get())
        g->requestStopAllVoices();
}

void VoiceRead::paint (juce::Graphics& g)
{
    if (group == nullptr)
        return;

    auto* look = gui::TobbelLook::getInstance();
    g.fillAll (look->baseColour);
    g.setColour (juce::Colours::white);
    g.setFont (look->getFontForHeight ((float) getHeight()));
    look->drawFittedText (g, getReadout(), getLocalBounds().toFloat(), juce::Justification::centred);
}

void VoiceRead::resized()
{
    overlay.setBounds (getLocalBounds());
}

//==============================================================================
VoiceGroupListItemGUI::VoiceGroupListItemGUI (sampler::VoiceGroup& g)
    : AudioItemComp (g),
      group (&g),
      chokeSlider (&g.getChokeTimeParameter(), {}, false),
      voiceRead (g)
{
    chokeSlider.setIconName ("xfade");
    addAndMakeVisible (chokeSlider);
    addAndMakeVisible (voiceRead);
    setSize (getWidth(), 30);
}

VoiceGroupListItemGUI::~VoiceGroupListItemGUI() = default;

// The base lays out the row first, because the label is then narrowed from the width it was given.
// At height 30 a label of 200 becomes 140, and the readout and the choke control take 30 each
// after it.
void VoiceGroupListItemGUI::resized()
{
    AudioItemComp::resized();

    const int h = getHeight();
    int right = 0;

    if (auto* label = getNameLabel())
    {
        label->setSize (juce::jmax (0, label->getWidth() - 2 * h), label->getHeight());
        right = label->getRight();
    }

    voiceRead.setBounds (right, 0, h, h);
    chokeSlider.setBounds (voiceRead.getRight(), 0, h, h);
}

//==============================================================================
VromVoiceGroupChooser::VromVoiceGroupChooser (routing::AudioItemClient* c, const juce::String& text)
    : client (c),
      caption (text)
{
    // The client may be null; the chooser then shows its caption and the button does nothing.
    if (c != nullptr)
        c->addListener (this);

    addAndMakeVisible (linkButton);
    linkButton.addListener (this);
    refresh();
}

VromVoiceGroupChooser::~VromVoiceGroupChooser()
{
    if (auto* c = client.get())
        c->removeListener (this);

    linkButton.removeListener (this);
    groupView.reset();
}

// An item that is not a voice group counts as no group here. The second half of the test tries
// again for a group whose createComponent() gave no view last time.
void VromVoiceGroupChooser::refresh()
{
    auto* c = client.get();
    auto* item = c != nullptr ? c->getItem() : nullptr;
    auto* group = dynamic_cast<sampler::VoiceGroup*> (item);

    if (group != shownGroup.get() || (group != nullptr && groupView == nullptr))
    {
        // The old row is destroyed before the new one is made, so two rows never exist side by
        // side.
        groupView.reset();
        shownGroup = group;

        if (group != nullptr)
            if ((groupView = group->createComponent()) != nullptr)
                addAndMakeVisible (*groupView);

        repaint();
    }

    resized();
}

void VromVoiceGroupChooser::showGroupMenu()
{
    auto* c = client.get();

    if (c == nullptr)
        return;

    c->showItemMenu (historyAboveWhileShowing (*this), "change voicegroup");
}

void VromVoiceGroupChooser::paint (juce::Graphics& g)
{
    auto* look = gui::TobbelLook::getInstance();
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look->baseColour, 5.0f);

    auto* c = client.get();

    if (c != nullptr && c->getItem() != nullptr)
        return;

    // The caption keeps clear of the square link button at the left, and its height stops growing
    // at the look's row height.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (look->getFontForHeight ((float) juce::jmin (getHeight(), look->rowHeight)));
    g.drawText (caption, getLocalBounds().withTrimmedLeft (getHeight()), juce::Justification::centred, true);
}

void VromVoiceGroupChooser::resized()
{
    const int h = getHeight();
    linkButton.setBounds (0, 0, h, h);

    // Clamped for a chooser narrower than it is high: 20 wide and 30 high gives the row a width of
    // 0, not -10.
    if (groupView != nullptr)
        groupView->setBounds (h, 0, juce::jmax (0, getWidth() - h), h);
}

} // namespace tarq::editors
