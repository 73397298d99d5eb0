// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BevelOverlayComp.h"
#include "DropTargets.h"
#include "HelpRenderer.h"

#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/core/ParameterWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The control through which the user edits a parameter: a field that shows the parameter's name
    or icon, a bar from its origin to its value and, while hovered or just after a change, the
    value. Drag up and down, wheel, Ctrl-click to reset, click to toggle a two-state parameter,
    double-click to type, right-click for the parameter's menu. Every gesture is one undo
    transaction on the history above the slider; values change under the lock above it.

    A slider drives one primary parameter, which it shows and follows, and may drive more:
    gestures change every bound parameter. Parameters are held weakly.

    Hovering shows the parameter's help panel (the slider is its help source) and highlights its
    modulation connections. [message thread]
*/
class ParameterSlider : public juce::Label,
                        public juce::Slider::Listener,
                        public juce::ChangeListener,
                        public juce::Timer,
                        public HelpCompSource,
                        public core::ParameterWidgets::MultiParameterWidget
{
public:
    /** How long the value stays shown after a change, and how long a wheel burst lasts. */
    static constexpr int valueFlashMs = 500;

    /** text replaces the parameter's label when not empty; alwaysShowValue shows the value at
        all times and never the icon. */
    ParameterSlider (core::Parameter* parameter, const juce::String& text, bool alwaysShowValue);
    ~ParameterSlider() override;

    /** Rebinds the primary parameter (null: none). */
    void setParameter (core::Parameter* parameter);

    /** The primary parameter while it exists, else the first bound one; null when none is left. */
    core::Parameter* getParameter() const;

    /** Binds a further parameter (once); the slider does not follow it. */
    void addParameter (core::Parameter* parameter);

    /** Unbinds every further parameter: the slider drives its primary parameter alone. */
    void removeExtraParameters();

    juce::Array<juce::WeakReference<core::Parameter>> getParameters() const    { return parameters; }

    /** Sets the value on every bound parameter with the history above, under the lock above. */
    void setValueOnAllParameters (double value) override;

    /** Sets or (empty id) clears the icon. */
    void setIconName (const juce::String& iconId);
    const juce::String& getIconName() const noexcept         { return iconName; }
    const juce::Path& getIconPath() const noexcept           { return iconPath; }

    void setJumpOnPress()                                   { jumpOnPress = true; }
    void setIconOnlyUnderMouse()                            { iconOnlyUnderMouse = true; }

    /** The name shown: the text override, else the parameter's label text. */
    juce::String getLabelText() const;

    /** What the slider's tooltip says: the parameter's name, then its help text. */
    static juce::String describe (const core::Parameter& parameter);

    /** The text the slider shows now (value or label), as paint draws it. */
    juce::String getShownText() const;

    bool isValueFlashing() const noexcept                    { return valueFlash; }
    bool isWheelBurstRunning() const noexcept                { return wheelBurst; }

    /** Whether a press may open a popup editor: never in this program. */
    virtual bool mayOpenPopupEditor() const                  { return false; }

    /** Installs the sliders as the widgets that parameters, panels, property rows and help
        panels make (toolbar: ToolbarSlider; property and help: ParameterSlider showing its value).
        Programs call installEditorFactories(), which installs it once. */
    static void installAsParameterWidgets();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    std::unique_ptr<juce::Component> createHelpComponent() override;

protected:
    /** Drawn after the text or icon and before the highlights; empty here. */
    virtual void paintOverlay (juce::Graphics&) {}

    /** Every bound parameter caches its proportion (the start of an undo step). */
    void beginEdit();
    /** Every bound parameter records its step on the history above, when it moved. */
    void endEdit();

private:
    void refresh();
    bool skipsOptions (const core::Parameter& parameter) const;
    void tellInteractionListeners (const juce::MouseEvent& e, bool isPress);

    BevelOverlayComp bevel;
    bool valueFlash = false;
    bool alwaysShowValue;
    juce::String textOverride;
    bool wheelBurst = false;
    bool jumpOnPress = false;
    bool iconOnlyUnderMouse = false;
    juce::Path iconPath;
    juce::String iconName;
    juce::WeakReference<core::Parameter> primaryParameter;
    juce::Array<juce::WeakReference<core::Parameter>> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

/** A parameter slider that takes modulation sources dropped on it: each becomes a connection to
    the slider's parameter, all in one undo step "add modulation". [message thread] */
class ToolbarSlider : public ParameterSlider,
                      public GrandvoDragAndDropTarget
{
public:
    ToolbarSlider (core::Parameter* parameter, const juce::String& text, bool alwaysShowValue);

    bool isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, GrandvoTreeItemDragAndDropComponent& payload) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarSlider)
};

} // namespace tarq::gui
