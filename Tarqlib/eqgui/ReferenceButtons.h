// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::eq
{
class EQScenesInstanceReference;
}

namespace tarq::eqgui
{

/** What the two switches of a reference share: the colour of the reference's state in the
    selection it watches, and the click rule: inside a list row a left click toggles the
    reference in that selection; any other click opens the switch's menu (through the
    user-choice service; the menu owns its custom entries). The reference is held weakly.
    [message thread] */
class ReferenceSwitchButton : public gui::IconButton,
                              public juce::ChangeListener
{
public:
    ReferenceSwitchButton (const juce::String& iconId, eq::EQScenesInstanceReference& reference);
    ~ReferenceSwitchButton() override;

    eq::EQScenesInstanceReference* getReference() const;

    /** The colours of the state: the accent colour while in the watched selection, the accent
        halfway to white while following the selection, white otherwise (subclasses add rules). */
    void applyStateColours();
    juce::Colour getStateColour() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { applyStateColours(); }
    void buttonStateChanged (juce::Button*) override                    { applyStateColours(); }
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    virtual juce::SelectedItemSet<eq::EQScenesInstanceReference*>* getWatchedSelection() const = 0;
    virtual int getMode() const = 0;
    virtual void setMode (int mode) = 0;
    virtual void fillMenu (juce::PopupMenu& menu) = 0;
    virtual juce::Colour getOverColour (juce::Colour normal) const = 0;
    virtual bool isAlwaysOn() const                         { return false; }

    /** Whether the reference points at the instance that owns it. */
    bool isOwnReference() const;

private:
    void openMenu();

    juce::WeakReference<eq::EQScenesInstanceReference> reference;
    juce::Component::SafePointer<juce::Component> watchedOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceSwitchButton)
};

/** Switches whether the graph draws the reference's EQ curve ("viewCurve"); its menu holds
    "follow selection" and, for the instance's own reference, the "view" channel switches. */
class CurveButton : public ReferenceSwitchButton
{
public:
    explicit CurveButton (eq::EQScenesInstanceReference& reference);
    ~CurveButton() override;

protected:
    juce::SelectedItemSet<eq::EQScenesInstanceReference*>* getWatchedSelection() const override;
    int getMode() const override;
    void setMode (int mode) override;
    void fillMenu (juce::PopupMenu& menu) override;
    juce::Colour getOverColour (juce::Colour normal) const override     { return normal.withMultipliedAlpha (0.8f); }
    bool isAlwaysOn() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveButton)
};

/** Switches whether the reference's analyser curves are drawn ("graph"); its menu holds "follow
    selection", the input and output curve toggles and, for the instance's own reference, the
    analyser settings bar. */
class GraphButton : public ReferenceSwitchButton
{
public:
    explicit GraphButton (eq::EQScenesInstanceReference& reference);
    ~GraphButton() override;

    /** The curves of the toggle rows: input 4, 2, 0, 6 and output 5, 3, 1, 7. */
    static constexpr int inputRow[] = { 4, 2, 0, 6 };
    static constexpr int outputRow[] = { 5, 3, 1, 7 };

protected:
    juce::SelectedItemSet<eq::EQScenesInstanceReference*>* getWatchedSelection() const override;
    int getMode() const override;
    void setMode (int mode) override;
    void fillMenu (juce::PopupMenu& menu) override;
    juce::Colour getOverColour (juce::Colour normal) const override     { return normal.withMultipliedBrightness (0.8f); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphButton)
};

} // namespace tarq::eqgui
