// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/routing/AudioItemClient.h"
#include "Tarqlib/sampler/VoiceGroup.h"

namespace tarq::editors
{

/** The rotary readout of a voice group, "active/limit": turning it sets the group's voice limit
    (1 to 128), a double click stops every voice of the group. The view only hands requests to
    the group, which the audio thread applies at the start of its next render, and reads the
    active count that the audio thread publishes. All readouts share one 100 ms poll, which runs
    while voices sound (and starts when notes come), and a readout repaints only when its count
    changed. A gesture is one undo step "voice limit".
    [message thread] */
class VoiceRead : public juce::Slider
{
public:
    static constexpr int pollIntervalMs = 100;

    explicit VoiceRead (sampler::VoiceGroup& group);
    ~VoiceRead() override;

    /** Reads the group's active count and repaints when it changed. */
    void poll();

    /** Whether the readouts' shared poll runs. */
    static bool isPolling() noexcept;

    int getShownCount() const noexcept                          { return shownCount; }

    /** "active/limit" as painted. */
    juce::String getReadout() const;

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class Poll;

    juce::WeakReference<sampler::VoiceGroup> group;
    int shownCount = 0;
    int limitAtPress = -1;
    gui::BevelOverlayComp overlay;
    juce::SharedResourcePointer<Poll> sharedPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceRead)
};

/** The row of a voice group in lists and choosers: the row of its audio item, the voice readout
    and the choke-time control ("chktime"), 30 pixels high. [message thread] */
class VoiceGroupListItemGUI : public gui::AudioItemComp
{
public:
    explicit VoiceGroupListItemGUI (sampler::VoiceGroup& group);
    ~VoiceGroupListItemGUI() override;

    VoiceRead& getVoiceRead() noexcept                          { return voiceRead; }
    gui::ToolbarSlider& getChokeSlider() noexcept               { return chokeSlider; }
    sampler::VoiceGroup* getGroup() const                       { return group.get(); }

    void resized() override;

private:
    juce::WeakReference<sampler::VoiceGroup> group;
    gui::ToolbarSlider chokeSlider;
    VoiceRead voiceRead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceGroupListItemGUI)
};

/** Shows which voice group a pad or a layer plays through and re-links it: the "link" button
    opens the group menu (the groups, "none", "new"; one undo step "change voicegroup"), and
    beside it the linked group's row, or the caption ("pad-voice-group", "layer-voice-group")
    while none is linked. The row is replaced only when the linked group changes.
    [message thread] */
class VromVoiceGroupChooser : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener,
                              private routing::AudioItemClientListener
{
public:
    VromVoiceGroupChooser (routing::AudioItemClient* client, const juce::String& caption);
    ~VromVoiceGroupChooser() override;

    gui::IconButton& getLinkButton() noexcept                   { return linkButton; }
    juce::Component* getGroupView() const                       { return groupView.get(); }
    const juce::String& getCaption() const noexcept             { return caption; }

    /** Opens the client's group menu. */
    void showGroupMenu();

    /** Replaces the row when the linked group differs from the one shown, then lays out. */
    void refresh();

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void buttonClicked (juce::Button*) override                 { showGroupMenu(); }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void clientItemChanged (routing::AudioItemClient*, routing::AudioItem*) override  { refresh(); }

    juce::WeakReference<routing::AudioItemClient> client;
    juce::String caption;
    gui::IconButton linkButton { "link" };
    juce::WeakReference<routing::AudioItem> shownGroup;
    std::unique_ptr<juce::Component> groupView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromVoiceGroupChooser)
};

} // namespace tarq::editors
