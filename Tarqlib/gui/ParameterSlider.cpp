// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterSlider.h"

#include "CompPopup.h"
#include "DragAndDrop.h"
#include "SVGIcon.h"
#include "TobbelLook.h"
#include "WeakReferenceArray.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"

namespace tarq::gui
{

namespace
{
    // Shows and edits one primary parameter, plus others bound to it, by drag, wheel, click and
    // typed text. Input writes to the parameters under the lock found from the slider, and the
    // primary one's change message returns through refresh(), which updates the text and shows the
    // value for a short time. An edit runs between beginEdit(), which prepares the normalised
    // values, and endEdit(), which records the undo steps; a drag spreads the two over press and
    // release. The toolbar variant also accepts dropped modulation sources.
    void restartPopupCountdown()
    {
        if (auto* popup = CompPopup::getInstanceWithoutCreating())
            popup->startTimer (CompPopup::hideDelayMs);
    }

    // A parameter with exactly two menu options acts as a switch: a click flips it and paint()
    // draws no bar.
    bool isTwoState (const core::Parameter& p)
    {
        return p.hasOptionMenu() && p.getNumOptions() == 2;
    }
}

// The name "Gain" with the text "3 dB" gives "Gain: 3 dB", while the text "Gain 3 dB" already
// starts with the name and stays as it is.
juce::String ParameterSlider::describe (const core::Parameter& parameter)
{
    const auto name = parameter.getDisplayName();
    const auto text = parameter.getShortText();

    if (name.isEmpty() || text.startsWithIgnoreCase (name))
        return text;

    return text.isEmpty() ? name : name + ": " + text;
}

ParameterSlider::ParameterSlider (core::Parameter* parameter, const juce::String& text, bool showValueAlways)
    : alwaysShowValue (showValueAlways), textOverride (text)
{
    if (parameter != nullptr)
    {
        setTooltip (describe (*parameter));
        setComponentID (parameter->getTranslationKey());
    }

    setOpaque (true);
    setRepaintsOnMouseActivity (true);
    setBufferedToImage (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setEditable (false, true, false);
    addAndMakeVisible (bevel);
    setParameter (parameter);
}

ParameterSlider::~ParameterSlider()
{
    if (auto* p = primaryParameter.get())
        p->removeChangeListener (this);

    stopTimer();
}

//==============================================================================
void ParameterSlider::setParameter (core::Parameter* parameter)
{
    if (parameter == primaryParameter.get() && parameter != nullptr)
        return;

    if (auto* old = primaryParameter.get())
    {
        // Only the old primary leaves the list, and the extra parameters stay bound. Counting down
        // keeps the index right when an entry is removed.
        for (int i = parameters.size(); --i >= 0;)
            if (parameters.getReference (i).get() == old)
                parameters.remove (i);

        old->removeChangeListener (this);
    }

    primaryParameter = parameter;

    if (parameter != nullptr)
    {
        parameters.add (parameter);
        parameter->addChangeListener (this);
    }

    refresh();
}

core::Parameter* ParameterSlider::getParameter() const
{
    // Without a primary the first bound parameter stands in, and the result is null if that one
    // has died too.
    if (auto* p = primaryParameter.get())
        return p;

    return parameters.isEmpty() ? nullptr : parameters.getReference (0).get();
}

// Extra parameters follow the edits made here, but the slider does not listen to them, so a change
// to an extra alone does not refresh it.
void ParameterSlider::addParameter (core::Parameter* parameter)
{
    appendWeakReferenceOnce (parameters, parameter);
}

void ParameterSlider::removeExtraParameters()
{
    auto* primary = primaryParameter.get();

    // Dead references read as null, so without a living primary they would match it and stay; the
    // second test removes them too.
    for (int i = parameters.size(); --i >= 0;)
        if (parameters.getReference (i).get() != primary || primary == nullptr)
            parameters.remove (i);
}

void ParameterSlider::setValueOnAllParameters (double value)
{
    auto* history = core::HistorySource::findHistory (this);

    for (int i = parameters.size(); --i >= 0;)
    {
        if (auto* p = parameters.getReference (i).get())
        {
            const juce::ScopedLock sl (core::LockSource::findLock (*this));
            p->setValue (value, history);
        }
    }
}

void ParameterSlider::setIconName (const juce::String& iconId)
{
    // refresh() calls this on each change, so an unchanged name must not load and scale the path
    // again.
    if (iconId == iconName)
        return;

    iconName = iconId;

    if (iconId.isEmpty())
    {
        iconPath.clear();
    }
    else
    {
        auto* icons = SVGIcon::getInstance();
        iconPath = icons != nullptr ? icons->getPath (iconId) : juce::Path();
        // Fits the new path to the present size, as no resize may follow.
        resized();
    }

    repaint();
}

juce::String ParameterSlider::getLabelText() const
{
    if (textOverride.isNotEmpty())
        return textOverride;

    if (auto* p = primaryParameter.get())
        if (auto* converter = p->getTextConverter())
            return converter->getLabelText (*p);

    return textOverride;
}

juce::String ParameterSlider::getShownText() const
{
    auto* primary = getParameter();

    if (primary == nullptr)
        return {};

    if (! (isMouseOverOrDragging (true) || valueFlash || alwaysShowValue))
        return getLabelText();

    // One number cannot stand for several: with bound values of 0.2 and 0.5 the label is shown in
    // place of the value.
    for (auto& p : parameters)
        if (auto* bound = p.get(); bound != nullptr && bound->getValue() != primary->getValue())
            return getLabelText();

    return primary->getValueText();
}

//==============================================================================
void ParameterSlider::beginEdit()
{
    // Sets the point from which nudgeNormalised() counts. A drag does this once at the press, so
    // its distance is not added up twice; the wheel does it before each step, so its steps do add
    // up.
    for (int i = parameters.size(); --i >= 0;)
        if (auto* p = parameters.getReference (i).get())
            p->updateNormalisedValue();
}

void ParameterSlider::endEdit()
{
    auto* history = core::HistorySource::findHistory (this);

    // Works on a copy, so the loop stays valid if recording a step leads to a change of the bound
    // parameters.
    for (auto& reference : juce::Array<juce::WeakReference<core::Parameter>> (parameters))
        if (auto* p = reference.get())
            p->recordUndoStep (history);
}

// Parameters with named options are not dragged or stepped by the wheel, but chosen from their
// menu. A slider with an alpha of zero is exempt.
bool ParameterSlider::skipsOptions (const core::Parameter& parameter) const
{
    return getAlpha() != 0.0f && parameter.getNumOptions() > 0 && ! parameter.isNumericDisplay();
}

void ParameterSlider::refresh()
{
    if (auto* p = primaryParameter.get())
    {
        setBufferedToImage (! p->getIndicatorOnce());

        // An indicator only displays, so the mouse passes through it to whatever lies behind.
        if (p->getIndicatorFlag())
        {
            setInterceptsMouseClicks (false, false);
            setMouseCursor (juce::MouseCursor::NormalCursor);
        }
        else
        {
            setInterceptsMouseClicks (true, true);
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }

        // An empty name from the parameter leaves an icon set from outside in place.
        if (const auto icon = p->getIconName(); icon.isNotEmpty())
            setIconName (icon);

        setEnabled (p->isEnabled());
        setText (p->getValueText(), juce::dontSendNotification);
    }

    // Shows the value in place of the label until the timer fires. Each further change restarts
    // the timer, so the value stays while it keeps moving.
    valueFlash = true;
    startTimer (valueFlashMs);
    repaint();
}

void ParameterSlider::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void ParameterSlider::timerCallback()
{
    // Wheel steps restart this timer, so arriving here means the wheel has rested: the burst ends
    // and the next step opens a new transaction.
    if (wheelBurst)
        restartPopupCountdown();

    wheelBurst = false;
    valueFlash = false;
    repaint();
    stopTimer();
}

//==============================================================================
void ParameterSlider::tellInteractionListeners (const juce::MouseEvent& e, bool isPress)
{
    // The copy stays valid if a listener changes the bound parameters. For parameters A and B a
    // press is told to B then A, a release to A then B.
    const auto bound = parameters;

    for (int n = 0; n < bound.size(); ++n)
    {
        const auto i = isPress ? bound.size() - 1 - n : n;

        if (auto* p = bound.getReference (i).get())
        {
            for (int l = p->getInteractionListenerCount(); --l >= 0;)
            {
                if (auto* listener = p->getInteractionListener (l))
                {
                    if (isPress)
                        listener->mouseDownOnParameter (p, e);
                    else
                        listener->mouseUpOnParameter (p, e);
                }
            }
        }
    }
}

void ParameterSlider::mouseEnter (const juce::MouseEvent&)
{
    refresh();

    if (auto* p = getParameter())
        p->setConnectionsActive (true);

    HelpRenderer::requestHelp (this, this, true);
}

void ParameterSlider::mouseExit (const juce::MouseEvent&)
{
    HelpRenderer::requestHelpCleared (this, this);

    if (auto* p = getParameter())
        p->setConnectionsActive (false);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    HelpRenderer::requestHelp (this, this, false);
    tellInteractionListeners (e, true);

    // The press position maps straight to the range: from -10 to 10 on a width of 200, a press at
    // 150 sets 5. The width test prevents a division by zero.
    if (jumpOnPress && getWidth() > 0)
    {
        if (auto* p = primaryParameter.get())
        {
            const juce::ScopedLock sl (core::LockSource::findLock (*this));
            p->setValue (p->getMinimum() + e.position.x / (float) getWidth() * (p->getMaximum() - p->getMinimum()));
        }
    }

    // Must follow the jump, so that a drag goes on from the value just set.
    beginEdit();

    // The transaction opens at the press; drag moves write without the history, and the release
    // records the result as one step.
    if (auto* history = core::HistorySource::findHistory (this))
        history->beginNewTransaction (getLabelText());
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press, so back at the press height (dy 0) the value is the one of the
    // press again.
    const auto dy = juce::roundToInt (e.getDistanceFromDragStartY());

    for (int i = parameters.size(); --i >= 0;)
    {
        auto* p = parameters.getReference (i).get();

        if (p == nullptr || skipsOptions (*p))
            continue;

        const auto scale = p->getStepSize (e.mods.getRawFlags(), false);
        const juce::ScopedLock sl (core::LockSource::findLock (*this));
        // Screen y grows downwards, so the sign is turned: 20 pixels up is a dy of -20 and nudges
        // by +20.
        p->nudgeNormalised (-dy, scale);
    }
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    restartPopupCountdown();
    // A listener or menu reached from here may delete the slider, so it is tested before its
    // members are used again.
    juce::Component::SafePointer<ParameterSlider> self (this);
    auto* primary = primaryParameter.get();

    if (primary == nullptr)
        return;

    // Tested before the distance, so holding Ctrl at the release resets the primary parameter even
    // after a drag. The other bound parameters are not reset.
    if (e.mods.isCtrlDown())
    {
        beginEdit();
        {
            const juce::ScopedLock sl (core::LockSource::findLock (*this));
            primary->setValue (primary->getDefaultValue());
        }
        endEdit();
    }
    else if (isTwoState (*primary))
    {
        beginEdit();

        for (int i = parameters.size(); --i >= 0;)
        {
            // Each parameter flips by its own value: with options 0 and 1, 0 becomes 1, and
            // anything else, even 0.4, becomes 0.
            if (auto* p = parameters.getReference (i).get(); p != nullptr && p->getNumOptions() > 1)
            {
                const auto first = p->getOption (0)->getValue();
                const juce::ScopedLock sl (core::LockSource::findLock (*this));
                p->setValue (p->getValue() != first ? first : p->getOption (1)->getValue());
            }
        }

        endEdit();
    }
    else
    {
        const auto distance = juce::roundToInt (e.getDistanceFromDragStart());

        // Only vertical movement changes the value. A press moved 6 pixels sideways records
        // nothing, yet it is no longer a click and opens no menu.
        if (distance != 0)
        {
            if (juce::roundToInt (e.getDistanceFromDragStartY()) != 0)
                endEdit();
        }
        else if (e.mods.isRightButtonDown() || primary->getNumOptions() > 0)
        {
            primary->showPopupMenu (*this, parameters.size(), 0);
        }
    }

    if (self != nullptr)
        tellInteractionListeners (e, false);
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    beginEdit();

    // A slider no wider than it is high has little room for a text field, so the edit is handed to
    // the help display.
    if (getAlpha() == 0.0f || getWidth() <= getHeight())
    {
        HelpRenderer::requestValueEdit (this);
    }
    else if (auto* p = primaryParameter.get(); p != nullptr && ! e.mods.isShiftDown() && ! p->hasOptionMenu())
    {
        juce::Label::mouseDoubleClick (e);

        if (auto* editor = getCurrentTextEditor())
            editor->setBounds (getLocalBounds());
    }

    endEdit();
}

void ParameterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Sideways scrolling and wheel events from child components are ignored.
    if (wheel.deltaX != 0.0f || wheel.deltaY == 0.0f || e.eventComponent != this)
        return;

    auto* primary = primaryParameter.get();

    if (primary == nullptr || skipsOptions (*primary))
        return;

    beginEdit();
    // Only the sign of the wheel movement counts: -0.1 and -3 are both one step down.
    const auto direction = wheel.deltaY < 0.0f ? -1.0 : 1.0;

    // Steps of one burst share this transaction, so one undo takes back the whole turn of the
    // wheel.
    if (! wheelBurst)
        core::HistorySource::beginNewTransaction ("change \"" + getLabelText() + "\"", this);

    for (int i = parameters.size(); --i >= 0;)
    {
        if (auto* p = parameters.getReference (i).get())
        {
            // Wheel steps change the model as drags do: under its lock.
            const auto scale = p->getStepSize (e.mods.getRawFlags(), true);
            const juce::ScopedLock sl (core::LockSource::findLock (*this));
            p->nudgeNormalised (direction, scale);
        }
    }

    endEdit();
    wheelBurst = true;
    startTimer (valueFlashMs);
}

void ParameterSlider::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    beginEdit();
    const auto text = editor.getText();

    // Each parameter reads the same text with its own reader, so the values set may differ between
    // them.
    for (int i = parameters.size(); --i >= 0;)
    {
        auto* p = parameters.getReference (i).get();

        if (p == nullptr)
            continue;

        // A text that does not read leaves the value: the reader answers the current one, and
        // a non-finite answer is never set.
        if (auto* reader = p->getTextReader())
        {
            const auto value = reader->getValueForText (*p, text);

            if (std::isfinite (value))
            {
                const juce::ScopedLock sl (core::LockSource::findLock (*this));
                p->setValue (value);
            }
        }
    }

    // Runs after the values are set, because the base class closes the editor.
    juce::Label::textEditorReturnKeyPressed (editor);
    endEdit();
}

void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    if (auto* p = primaryParameter.get())
        p->recordUndoStep (core::HistorySource::findHistory (this));
}

std::unique_ptr<juce::Component> ParameterSlider::createHelpComponent()
{
    return std::make_unique<core::ParameterAnalyzer> (getParameter());
}

//==============================================================================
void ParameterSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The icon path is scaled in place, so fitting it to an empty size would flatten it for good.
    if (w < 1 || h < 1)
        return;

    setFont (TobbelLook::getInstance()->getFontForHeight ((float) h));
    bevel.setBounds (getLocalBounds());

    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (getLocalBounds());

    // The icon takes the middle 80 percent: on a slider of 100 by 50 it is fitted into 80 by 40 at
    // 10, 5, keeping its proportions.
    if (! iconPath.getBounds().isEmpty())
        iconPath.applyTransform (iconPath.getTransformToScaleToFit (0.1f * (float) w, 0.1f * (float) h,
                                                                    0.8f * (float) w, 0.8f * (float) h,
                                                                    true, juce::Justification::centred));
}

void ParameterSlider::paint (juce::Graphics& g)
{
    auto* primary = getParameter();

    if (primary == nullptr || getAlpha() == 0.0f)
        return;

    const auto& look = *TobbelLook::getInstance();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto range = primary->getMaximum() - primary->getMinimum();
    const auto v = (float) primary->getNormalisedValue();
    // The origin as a part of the range: from -12 to 12 with origin 0 it is 0.5, so the bar grows
    // from the middle. An empty range gives 0 rather than a division by zero.
    const auto o = primary->isDrawnFromOrigin() && range != 0.0
                       ? (float) ((primary->getBarOrigin() - primary->getMinimum()) / range) : 0.0f;

    // An opaque component must paint all of its area, and rounded corners would leave gaps.
    if (isOpaque())
        g.fillAll (look.baseColour);
    else
        TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, look.baseColour, 5.0f);

    g.setColour (look.highlightColour);
    auto iconColour = look.textColour;

    if (isTwoState (*primary))
    {
        iconColour = primary->getValue() != 0.0 ? look.highlightColour : look.textColour;
    }
    else if (h > w)
    {
        // With a height of 100, origin 0.5 and value 0.8 the origin lies at y 50 and the bar runs
        // from 20 to 50. The thin line marks the origin even when there is no bar.
        const auto oy = h - h * o;

        if (v > o)
            g.fillRect (juce::Rectangle<float> (2.0f, oy - (v - o) * h, w - 4.0f, (v - o) * h));
        else if (v < o)
            g.fillRect (juce::Rectangle<float> (2.0f, oy, w - 4.0f, (o - v) * h));

        if (w > 0.0f)
            g.fillRect (juce::Rectangle<float> (0.0f, (float) (int) oy, w, 1.0f));
    }
    else
    {
        // With a width of 200, origin 0.5 and value 0.25 the bar runs from x 50 to the origin at
        // 100.
        const auto ox = w * o;

        if (v > o)
            g.fillRect (juce::Rectangle<float> (ox, 2.0f, w * v - ox, h - 4.0f));
        else if (v < o)
            g.fillRect (juce::Rectangle<float> (ox - (o - v) * w, 2.0f, (o - v) * w, h - 4.0f));

        if (h > 0.0f)
            g.fillRect (juce::Rectangle<float> ((float) (int) ox, 0.0f, 1.0f, h));
    }

    g.setColour (iconColour);
    g.setFont (look.getFontForHeight (h));
    const auto isHovered = isMouseOverOrDragging (true);

    if (! alwaysShowValue && ! iconPath.isEmpty() && (! iconOnlyUnderMouse || isHovered))
    {
        g.setOpacity (0.8f);
        g.fillPath (iconPath);
        g.setOpacity (1.0f);
    }
    else
    {
        look.drawFittedText (g, getShownText(), { 0.0f, 0.0f, w, h }, juce::Justification::centred, 0.0f, -1.0f);
    }

    paintOverlay (g);

    for (auto* connection : primary->getConnections())
    {
        if (connection != nullptr && connection->isHighlighted())
        {
            TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, look.highlightColour.withAlpha (0.3f), 5.0f);
            // One highlighted connection is enough; a second fill would make the transparent tint
            // stronger.
            break;
        }
    }

    if (isHovered)
        TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, look.highlightFillColour, 5.0f);

    // Drawn last, so the shade of a disabled slider covers the bar, the text and the tints.
    if (! isEnabled())
        TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, w, h, look.shadeColour, 5.0f);
}

//==============================================================================
void ParameterSlider::installAsParameterWidgets()
{
    // Code that asks for a parameter widget gets one through this factory without knowing the
    // slider classes. The toolbar kind shows its label at rest, other kinds the value.
    core::ParameterWidgets::setFactory ([] (core::Parameter* parameter, const juce::String& label,
                                            core::ParameterWidgets::Kind kind) -> std::unique_ptr<juce::Component>
    {
        if (kind == core::ParameterWidgets::Kind::toolbar)
            return std::make_unique<ToolbarSlider> (parameter, label, false);

        return std::make_unique<ParameterSlider> (parameter, label, true);
    });
}

//==============================================================================
ToolbarSlider::ToolbarSlider (core::Parameter* parameter, const juce::String& text, bool showValueAlways)
    : ParameterSlider (parameter, text, showValueAlways),
      GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this))
{
}

bool ToolbarSlider::isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload)
{
    const auto sources = payload.getModulationSources();
    auto* p = getParameter();
    return ! sources.isEmpty() && p != nullptr && p->acceptsSources (sources, false);
}

void ToolbarSlider::itemsDropped (int, int, GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* p = getParameter();

    if (p == nullptr)
        return;

    // Opened before the connections are added, so a drop of several sources is undone in one step.
    auto* history = core::HistorySource::beginNewTransaction ("add modulation", this);
    p->addConnections (payload.getModulationSources(), history);
}

void ToolbarSlider::paintOverChildren (juce::Graphics& g)
{
    // Painted after the children, so the drop marks lie above the bevel, which spans the whole
    // slider.
    paintDropAreas (g);
}

} // namespace tarq::gui
