// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromPad.h"

#include "Tarqlib/editors/PadGUI.h"
#include "Tarqlib/gui/BevelOverlayComp.h"

namespace vrom
{

/** The instrument's pad view: the pad view with its four controls (volume, pan, pitch and
    predelay), which drive the same parameter of every selected pad while this pad is selected,
    and the pad menu ("learn pad key", "clear selected pads", the "output" bus). No drop areas:
    a drop goes to the pad. Painted at opacity 0.33 while the pad has no layers, with the accent
    colour while selected and "learn..." while it waits for its key. [message thread] */
class VromPadGUI : public tarq::editors::PadGUI
{
public:
    /** The pad menu's ids; the "output" entries start at outputBase. */
    enum MenuIds { learnKeyId = 2, clearPadsId = 6, loadSampleId = 8, outputBase = 1000 };

    explicit VromPadGUI (VromPad& pad);
    ~VromPadGUI() override;

    VromPad* getVromPad() const                                 { return vromPad.get(); }

    /** The controls in order: volume, pan, pitch, predelay (null where a parameter made none). */
    juce::Component* getControl (int index) const               { return controls[index]; }
    int getNumControls() const noexcept                         { return controls.size(); }

    /** Opens the pad menu through the user-choice service; the answer runs performMenuChoice(). */
    void openPadMenu();

    /** Carries out a menu id (unknown ids do nothing). */
    void performMenuChoice (int id);

    /** Every control drives its own pad's parameter, and while the pad is selected also the
        parameter of every selected pad (last selected first). */
    void rebindControls();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Asks for an audio file; it goes into the sound of the pad's current (last selected) layer,
        or becomes a new layer when no layer is selected. */
    void loadSample();

private:
    tarq::core::Parameter* parameterOf (VromPad& pad, int index) const;
    juce::Array<VromPad*> getSelectedPads() const;
    void clearSelectedPads();
    void changeOutput (int id);

    juce::WeakReference<VromPad> vromPad;
    tarq::gui::BevelOverlayComp overlay;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VromPadGUI)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPadGUI)
};

} // namespace vrom
