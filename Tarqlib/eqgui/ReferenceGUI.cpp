// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceGUI.h"

#include "Tarqlib/eqgui/ChannelSwitcherGUI.h"
#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"
#include "Tarqlib/eqgui/MenuItemComponent.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/UndoableParameterChange.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/MuteSolo.h"

#include <algorithm>
#include <iterator>

namespace tarq::eqgui
{

namespace
{
    // Builds the strip for one instance reference, binds its controls to parameters of the
    // referenced scene and turns mouse input on them into selection changes, menus and grouped
    // edits. The constructor also makes the strip a mouse listener on part of its controls, so
    // their presses arrive in the same mouseDown and mouseUp as its own. There controlOf names the
    // control, and sliderOf, parameterOf and saturationOf map that name to this strip's slider or
    // to the matching part of another scene. The reference and settings are weak and tested on
    // use, and the controls exist only if the reference resolved at construction.
    const juce::Colour dark (0xff292928);

    /** A control whose right-button menu is the strip's own: its own parameter menu stays shut. */
    class StripSlider : public gui::ToolbarSlider
    {
    public:
        StripSlider (core::Parameter* parameter) : ToolbarSlider (parameter, juce::String(), false) {}

        // A popup click ends here, because ReferenceGUI::mouseUp, which hears the same event as a
        // listener, opens the strip's menu for it. Passing it to the base as well would let two
        // menus answer one click.
        void mouseUp (const juce::MouseEvent& e) override
        {
            if (! e.mods.isPopupMenu())
                ToolbarSlider::mouseUp (e);
        }
    };
}

ReferenceGUI::ReferenceGUI (eq::EQScenesInstanceReference& r)
    : gui::AudioItemComp (r),
      reference (&r)
{
    setComponentID ("ReferenceGUI");

    // The base row's own name, delete, mute and solo controls have no place in the strip.
    for (auto* c : { static_cast<juce::Component*> (getNameLabel()), static_cast<juce::Component*> (&getDeleteButton()),
                     static_cast<juce::Component*> (&getMuteButton()), static_cast<juce::Component*> (&getSoloButton()) })
        if (c != nullptr)
            c->setVisible (false);

    // The reference may not resolve to an instance. Then none of the controls below are created,
    // which is why resized, the destructor, controlOf and the meter methods all cope with null
    // pointers.
    auto* shown = r.getEQScenes();
    instance = shown;

    if (shown != nullptr)
    {
        auto& scene = shown->getScene();
        colourButton = std::make_unique<gui::ColorPickerButton> (static_cast<core::ColorableObject&> (*shown));
        colourButton->setComponentID ("ColorPicker");
        instanceName = std::make_unique<gui::NamableObjectLabel> (static_cast<core::NamableObject&> (*shown));
        instanceName->setComponentID ("InstanceName");
        instanceName->setJustificationType (juce::Justification::centred);
        bypass = std::make_unique<gui::ToolbarSlider> (&scene.getBypassParameter(), juce::String(), false);
        bypass->setIconName ("bypass");
        graphButton = std::make_unique<GraphButton> (r);
        curveButton = std::make_unique<CurveButton> (r);
        monitor = std::make_unique<StripSlider> (&scene.getListenSwitches().getMsRatioParameter());
        monitor->setComponentID ("MonitorVolume");
        gain = std::make_unique<gui::ToolbarSlider> (&scene.getGainParameter(), juce::String(), false);
        scale = std::make_unique<gui::ToolbarSlider> (&scene.getScaleParameter(), juce::String(), false);
        scale->setIconName ("scale");
        curveBypass = std::make_unique<StripSlider> (&scene.getBypassEqParameter());
        inputSaturation = std::make_unique<StripSlider> (&scene.getInputSaturator().getMixParameter());
        outputSaturation = std::make_unique<StripSlider> (&scene.getOutputSaturator().getMixParameter());
        meter = std::make_unique<gui::MeterGUI> (&shown->getMeter());
        // Weak, and separate from the MeterGUI, so that checkQuietMeter can read the levels itself
        // and notice when the meter has gone.
        meterSource = &shown->getMeter();
        lock = std::make_unique<gui::ToolbarSlider> (&shown->getLockParameter(), juce::String(), false);

        for (auto* c : std::initializer_list<juce::Component*> { colourButton.get(), instanceName.get(), bypass.get(), graphButton.get(),
                                                                 curveButton.get(), monitor.get(), gain.get(), scale.get(), curveBypass.get(),
                                                                 inputSaturation.get(), outputSaturation.get(), meter.get(), lock.get() })
            addAndMakeVisible (*c);

        // The strip sees the presses on these, their nested children included.
        for (auto* c : std::initializer_list<juce::Component*> { colourButton.get(), instanceName.get(), bypass.get(), monitor.get(),
                                                                 curveBypass.get(), scale.get(), inputSaturation.get(), outputSaturation.get() })
            c->addMouseListener (this, true);
    }

    // The owner is the instance that holds the reference, not the one it points at, so this
    // registration happens even when the reference did not resolve. Each listener added here has
    // its removal in the destructor.
    if (auto* owner = r.getOwner())
    {
        settings = &owner->getTaps().getSettings().getSettings();
        settings->addChangeListener (this);
        settings->getRefreshRateParameter().addChangeListener (this);
        owner->getChildren().getCurveSelection().addChangeListener (this);
        owner->getChildren().getAnalyserSelectionSet().addChangeListener (this);
    }

    // Needs both the meter and the settings from above, so it comes after them. It also starts the
    // meter's timer for the first time.
    updateMeterInterval();
    // A width already given by the base is kept, otherwise 600 is used. The height is cut to a
    // whole pixel: a row height of 21 gives 33.6, so 33.
    setSize (getWidth() > 0 ? getWidth() : 600, (int) (1.6 * gui::TobbelLook::getInstance()->rowHeight));
}

ReferenceGUI::~ReferenceGUI()
{
    // The controls are still alive here, since members are destroyed only after this body has run.
    // They are null if the reference did not resolve at construction.
    for (auto* c : std::initializer_list<juce::Component*> { colourButton.get(), instanceName.get(), bypass.get(), monitor.get(),
                                                             curveBypass.get(), scale.get(), inputSaturation.get(), outputSaturation.get() })
        if (c != nullptr)
            c->removeMouseListener (this);

    // The settings can go before the strip does. The weak pointer is then null and there is
    // nothing left to deregister from.
    if (auto* s = settings.get())
    {
        s->removeChangeListener (this);
        s->getRefreshRateParameter().removeChangeListener (this);
    }

    // Both selection sets are reached through the reference and its owner, so they can be left
    // only while those two still exist.
    if (auto* r = reference.get())
        if (auto* owner = r->getOwner())
        {
            owner->getChildren().getCurveSelection().removeChangeListener (this);
            owner->getChildren().getAnalyserSelectionSet().removeChangeListener (this);
        }
}

eq::EQScenesInstanceReference* ReferenceGUI::getReference() const
{
    return reference.get();
}

// Looked up on each call because the strip has no parent yet while it is being constructed.
// Without a ListComp above it, as for the master strip, mouse presses leave the selection alone.
bool ReferenceGUI::isListRow() const
{
    return findParentComponentOfClass<gui::ListComp>() != nullptr;
}

// Lays everything out in units of the height b: colour 1, name 3, nine square controls, the meter,
// then the lock. The fixed parts add up to 14 b and the meter takes the rest. At 600 x 32 the
// meter starts at 416 and is 600 - 448 = 152 wide, and the lock fills 568 to 600.
void ReferenceGUI::resized()
{
    const int b = getHeight(), a = getWidth();
    int x = 0;

    auto place = [&] (juce::Component* c, int w)
    {
        if (c != nullptr)
            c->setBounds (x, 0, w, b);

        // The position moves on even for a missing control, so the others keep their places.
        x += w;
    };

    place (colourButton.get(), b);
    place (instanceName.get(), 3 * b);

    for (auto* c : std::initializer_list<juce::Component*> { bypass.get(), graphButton.get(), curveButton.get(), monitor.get(), gain.get(),
                                                             scale.get(), curveBypass.get(), inputSaturation.get(), outputSaturation.get() })
        place (c, b);

    // The 14 must match the widths placed above and below. The lower limit of 0 keeps the meter
    // from getting a negative width in a strip narrower than 14 heights.
    place (meter.get(), juce::jmax (0, a - 14 * b));
    place (lock.get(), b);
}

void ReferenceGUI::paint (juce::Graphics& g)
{
    // The background is filled even after the reference has gone, so the strip's area is still
    // painted. Only the base row's painting depends on the reference.
    g.fillAll (dark);

    if (reference != nullptr)
        gui::AudioItemComp::paint (g);
}

void ReferenceGUI::paintOverChildren (juce::Graphics& g)
{
    auto* r = reference.get();

    if (r == nullptr)
        return;

    gui::AudioItemComp::paintOverChildren (g);
    // The frame is drawn after the children so that they cannot cover it, and faintly (alpha 0.2)
    // so that they show through.
    g.setColour (r->getColour().withAlpha (0.2f));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 5.0f);
}

// Runs at construction and on each message from the settings or their refresh rate. It does
// nothing without a meter or once the settings have gone, leaving the last interval in place.
void ReferenceGUI::updateMeterInterval()
{
    auto* s = settings.get();

    if (meter == nullptr || s == nullptr)
        return;

    const int interval = curvesRepaintIntervalMs (s);

    // Only a new rate restarts the meter: other messages of the settings leave its phase alone.
    if (interval != meterIntervalMs)
    {
        // The stored interval starts at 0, so the first real one always starts the timer. A rate
        // of 25 per second, for example, gives 40 ms. A new rate also wakes a meter that
        // checkQuietMeter had stopped, but the count of still looks is kept, so the next unchanged
        // look stops it again.
        meterIntervalMs = interval;
        meter->startTimer (interval);
    }
}

bool ReferenceGUI::checkQuietMeter()
{
    auto* m = meterSource.get();

    // With the source gone there are no levels to compare, so the timer is left as it is and only
    // its state is reported. Without a meter the answer is false.
    if (meter == nullptr || m == nullptr)
        return meter != nullptr && meter->isTimerRunning();

    // The meter draws nothing but these four levels: while they stay put, a repaint would draw
    // the same picture again.
    const auto level = m->getFallingPeak();
    const auto hold = m->getHeldMaximum();
    const double now[4] = { level.left, level.right, hold.left, hold.right };
    // The comparison is exact, so any change of any level counts as movement. The stored levels
    // start at -1, so a first look that finds other values counts as movement too.
    const bool moved = ! std::equal (std::begin (now), std::end (now), std::begin (lastMeterLevels));
    std::copy (std::begin (now), std::end (now), std::begin (lastMeterLevels));

    if (moved)
    {
        meterStillLooks = 0;

        if (! meter->isTimerRunning())
        {
            // Repaints at once, so the new level shows without waiting a full interval for the
            // restarted timer.
            meter->repaint();
            // The interval is still 0 if no settings were ever found, hence the lower limit of 1
            // ms.
            meter->startTimer (juce::jmax (1, meterIntervalMs));
        }
    }
    else if (++meterStillLooks >= 4 && meter->isTimerRunning())
    {
        meter->stopTimer();
    }

    return meter->isTimerRunning();
}

void ReferenceGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* r = reference.get();

    if (r == nullptr)
        return;

    // The strip listens to several broadcasters, so the source decides what is done. Messages from
    // the two selection sets match neither branch and go straight to the base class.
    if (auto* s = settings.get(); s != nullptr && (source == s || source == &s->getRefreshRateParameter()))
        updateMeterInterval();

    // The row's list lost its selection: a reference that follows the selection leaves the set.
    if (auto* owner = r->getOwner(); owner != nullptr && source == &getSelection() && getSelection().getNumSelected() == 0)
    {
        auto& children = owner->getChildren();

        if (r->getAnalyserMode() == 1)
        {
            // Deselecting from an empty set changes nothing and so sends no message. The explicit
            // message makes sure that the set's listeners are told in that case too.
            if (children.getAnalyserSelectionSet().getNumSelected() > 0)
                children.getAnalyserSelectionSet().deselect (r);
            else
                children.getAnalyserSelectionSet().sendChangeMessage();
        }

        // The curve set is treated in the same way but separately, as a reference can follow the
        // selection with its curve, its analysers, both or neither.
        if (r->getCurveMode() == 1)
        {
            if (children.getCurveSelection().getNumSelected() > 0)
                children.getCurveSelection().deselect (r);
            else
                children.getCurveSelection().sendChangeMessage();
        }
    }

    gui::AudioItemComp::changeListenerCallback (source);
}

void ReferenceGUI::selectWithModifiers (core::ListItem* item, juce::ModifierKeys mods)
{
    // The base class updates the row's list selection first. After that the strip's own reference,
    // whatever item was passed, is carried over into each set that it follows (mode 1).
    gui::AudioItemComp::selectWithModifiers (item, mods);
    auto* r = reference.get();
    auto* owner = r != nullptr ? r->getOwner() : nullptr;

    if (owner == nullptr)
        return;

    auto& children = owner->getChildren();

    if (r->getAnalyserMode() == 1)
    {
        auto& set = children.getAnalyserSelectionSet();

        if (mods.isShiftDown())
            set.addToSelection (r);
        else if (mods.isCommandDown())
            set.isSelected (r) ? set.deselect (r) : set.addToSelection (r);
        else
            set.selectOnly (r);
    }

    if (r->getCurveMode() == 1)
    {
        // The strip becomes the last member: the one whose bands the editors edit.
        auto& set = children.getCurveSelection();
        // Adding a reference that is already in the set would leave it at its old position, so it
        // is taken out first. With A, r, B in the set, a Shift click on r gives A, B, r.
        set.deselect (r);

        if (mods.isShiftDown() || mods.isCommandDown())
            set.addToSelection (r);
        else
            set.selectOnly (r);
    }
}

// Climbs from the component that was hit up to the strip, so a press on a nested child counts as
// its control. The strip itself gives none, and anything that is not in the table gives other.
ReferenceGUI::Control ReferenceGUI::controlOf (const juce::MouseEvent& e) const
{
    const std::pair<juce::Component*, Control> controls[] = {
        { colourButton.get(), Control::colour }, { instanceName.get(), Control::name }, { bypass.get(), Control::bypass },
        { monitor.get(), Control::monitor }, { curveBypass.get(), Control::curveBypass }, { scale.get(), Control::scale },
        { inputSaturation.get(), Control::inputSaturation }, { outputSaturation.get(), Control::outputSaturation } };

    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        for (auto& [control, kind] : controls)
            if (c == control && control != nullptr)
                return kind;

    return e.eventComponent == this ? Control::none : Control::other;
}

// Gives null for the colour, the name, none and other. For the remaining kinds it gives null only
// if the controls were never created, so a kind that controlOf has just returned always has its
// slider.
gui::ParameterSlider* ReferenceGUI::sliderOf (Control control) const
{
    switch (control)
    {
        case Control::bypass:           return bypass.get();
        case Control::curveBypass:      return curveBypass.get();
        case Control::scale:            return scale.get();
        case Control::inputSaturation:  return inputSaturation.get();
        case Control::outputSaturation: return outputSaturation.get();
        case Control::monitor:          return monitor.get();
        case Control::none: case Control::colour: case Control::name: case Control::other: break;
    }

    return nullptr;
}

// Must name the same parameters that the constructor bound to the sliders. mouseDown compares the
// two by address to keep a slider's own parameter from being added a second time.
core::Parameter* ReferenceGUI::parameterOf (Control control, eq::EQScene& scene)
{
    switch (control)
    {
        case Control::bypass:           return &scene.getBypassParameter();
        case Control::curveBypass:      return &scene.getBypassEqParameter();
        case Control::scale:            return &scene.getScaleParameter();
        case Control::inputSaturation:  return &scene.getInputSaturator().getMixParameter();
        case Control::outputSaturation: return &scene.getOutputSaturator().getMixParameter();
        case Control::monitor:          return &scene.getListenSwitches().getMsRatioParameter();
        case Control::none: case Control::colour: case Control::name: case Control::other: break;
    }

    return nullptr;
}

// Null for all but the two saturation controls. The callers dereference the result unchecked, so
// they may pass only those two.
fx::Saturation* ReferenceGUI::saturationOf (Control control, eq::EQScene& scene)
{
    if (control == Control::inputSaturation)
        return &scene.getInputSaturator();

    if (control == Control::outputSaturation)
        return &scene.getOutputSaturator();

    return nullptr;
}

juce::Array<eq::EQScenesInstanceReference*> ReferenceGUI::getTargets (bool withAlt) const
{
    juce::Array<eq::EQScenesInstanceReference*> targets;
    auto* r = reference.get();

    if (r == nullptr)
        return targets;

    // Without Alt the strip's own reference is the only target, and only if it resolves, so
    // callers can use getEQScenes() of each target directly.
    if (! withAlt)
    {
        if (r->getEQScenes() != nullptr)
            targets.add (r);

        return targets;
    }

    auto* owner = r->getOwner();

    if (owner == nullptr)
        return targets;

    auto& list = owner->getChildren();
    // In a list of five resolving references, two selected rows give those two, while one or none
    // gives all five. The strip's own reference gets no special treatment: if two other rows are
    // selected, it is not among the targets.
    const bool all = list.getSelection().getNumSelected() <= 1;

    for (auto* other : list.getTypedItems())
        if (other->getEQScenes() != nullptr && (all || list.getSelection().isSelected (other)))
            targets.add (other);

    return targets;
}

void ReferenceGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* r = reference.get();

    if (r == nullptr)
        return;

    pressed = controlOf (e);
    // Alt counts if either the live keyboard state or the event reports it.
    const bool alt = gui::LiveModifierKeys::get().isAltDown() || e.mods.isAltDown();

    if (pressed == Control::bypass || pressed == Control::curveBypass || pressed == Control::scale
        || pressed == Control::inputSaturation || pressed == Control::outputSaturation)
    {
        auto* slider = sliderOf (pressed);
        // Extra parameters stay on the slider after an Alt press. Clearing them on every press
        // makes a following plain press drive this strip's own parameter alone.
        slider->removeExtraParameters();

        if (alt)
        {
            // Every target's same parameter, each once: the control's own is already its primary.
            for (auto* target : getTargets (true))
                if (auto* p = parameterOf (pressed, target->getEQScenes()->getScene()); p != nullptr && p != slider->getParameter())
                    slider->addParameter (p);
        }

        // Presses on these five controls end here, so operating a switch never changes which rows
        // are selected. An Alt press relies on that, because its targets come from the selection.
        return;
    }

    if (e.eventComponent != this && pressed != Control::colour && pressed != Control::name && pressed != Control::monitor)
        return;

    if (! isListRow())
        return;

    if (auto* owner = r->getOwner())
    {
        // Taken out and put back by the modifiers: the strip becomes the last member.
        auto& children = owner->getChildren();
        const bool adds = e.mods.isShiftDown() || e.mods.isCommandDown();

        // Applies the same steps to the analyser set and the curve set, each only if the reference
        // follows the selection there. Shift and Ctrl or Cmd act alike here: both keep the other
        // members.
        for (auto [follows, set] : { std::pair { r->getAnalyserMode() == 1, &children.getAnalyserSelectionSet() },
                                     std::pair { r->getCurveMode() == 1, &children.getCurveSelection() } })
        {
            if (! follows)
                continue;

            set->deselect (r);

            if (adds)
                set->addToSelection (r);
            else
                set->selectOnly (r);
        }
    }

    // A press on the monitor control updates the sets above but is not passed on as a press on the
    // row. The others may come from a child, so their position is converted to the strip's
    // coordinates first.
    if (e.eventComponent == this || pressed == Control::name || pressed == Control::colour)
        gui::AudioItemComp::mouseDown (e.getEventRelativeTo (this));
}

void ReferenceGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* r = reference.get();

    if (r == nullptr)
        return;

    const auto control = controlOf (e);
    const bool alt = gui::LiveModifierKeys::get().isAltDown() || e.mods.isAltDown();
    const bool shift = gui::LiveModifierKeys::get().isShiftDown() || e.mods.isShiftDown();

    // The right button is tested first, so it opens the menu whatever keys are held. A middle
    // click without Alt toggles this strip's saturation only, while Alt + Shift always reaches all
    // the targets, since Alt is part of it. Other clicks are left to the slider.
    if (control == Control::inputSaturation || control == Control::outputSaturation)
    {
        if (e.mods.isPopupMenu())
            showSaturationMenu (control, alt);
        else if (e.mods.isMiddleButtonDown() || (alt && shift))
            toggleSaturations (control, alt);
    }
    else if (control == Control::curveBypass && e.mods.isPopupMenu())
    {
        showSwitchMenu (control);
    }
    else if (control == Control::monitor && e.mods.isPopupMenu())
    {
        showSwitchMenu (control);
    }

    const bool skipBase = control == Control::curveBypass || (control == Control::monitor && e.mods.isPopupMenu());

    // Only clicks on the strip itself, its name or its colour reach the base row, and only inside
    // a list, matching what mouseDown passes on.
    if (! skipBase && isListRow() && (e.eventComponent == this || control == Control::name || control == Control::colour))
        gui::AudioItemComp::mouseUp (e.getEventRelativeTo (this));
}

void ReferenceGUI::showSaturationMenu (Control control, bool withAlt)
{
    auto* r = reference.get();
    auto* shown = r != nullptr ? r->getEQScenes() : nullptr;

    if (shown == nullptr)
        return;

    auto& type = saturationOf (control, shown->getScene())->getTypeParameter();
    juce::PopupMenu menu;
    type.fillOptionsMenu (menu, 1000);

    // The targets as they are now; each is checked again when the answer comes.
    juce::Array<juce::WeakReference<eq::EQScenesInstanceReference>> targets;

    for (auto* t : getTargets (withAlt))
        targets.add (t);

    // The strip can also be deleted while the menu is open, so the callback captures a SafePointer
    // instead of this.
    juce::Component::SafePointer<ReferenceGUI> self (this);
    auto* anchor = sliderOf (control);
    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (anchor),
                                             [self, targets, control] (int result)
    {
        auto* strip = self.getComponent();

        // The options are numbered above the base of 1000. A dismissed menu answers 0 and leaves
        // here, before a transaction is begun, so it adds no undo step.
        if (strip == nullptr || result <= 1000)
            return;

        auto* history = core::HistorySource::beginNewTransaction ("change saturation", strip);

        for (auto& t : targets)
            if (auto* target = t.get(); target != nullptr && target->getEQScenes() != nullptr)
                saturationOf (control, target->getEQScenes()->getScene())->getTypeParameter().selectOption (result, 1000, history);
    });
}

void ReferenceGUI::toggleSaturations (Control control, bool withAlt)
{
    auto* r = reference.get();
    auto* shown = r != nullptr ? r->getEQScenes() : nullptr;
    // The history is looked up before anything is changed. Without one, nothing is toggled at all.
    auto* history = core::HistorySource::findHistory (this);

    if (shown == nullptr || history == nullptr)
        return;

    // The new state is taken from this strip once and given to every target, so mixed states end
    // up equal. If this one is unmuted and another is muted, both end up muted.
    const bool newMuted = ! saturationOf (control, shown->getScene())->isMuted();
    history->beginNewTransaction ("change saturation");

    for (auto* target : getTargets (withAlt))
    {
        auto* saturation = saturationOf (control, target->getEQScenes()->getScene());
        history->perform (new routing::UndoAbleMutoSoloChange (*saturation, newMuted));
        // The mix parameter is enabled exactly when the saturation is not muted. Both changes go
        // into the transaction begun above, so one undo reverts them for all targets.
        history->perform (new core::UndoableEnablement (saturation->getMixParameter(), ! newMuted));
    }
}

// Handles only the curve bypass and the monitor; any control other than the curve bypass gets the
// listening menu. Both menus act on this strip's own scene, never on the Alt targets.
void ReferenceGUI::showSwitchMenu (Control control)
{
    auto* r = reference.get();
    auto* shown = r != nullptr ? r->getEQScenes() : nullptr;

    if (shown == nullptr)
        return;

    const int u = gui::TobbelLook::getInstance()->rowHeight;
    auto& scene = shown->getScene();
    juce::PopupMenu menu;

    if (control == Control::curveBypass)
    {
        menu.addSectionHeader ("audible curves");
        // The entry is a live component built on the scene's own switches, five row heights wide
        // and one high.
        MenuItemComponent::add (menu, 4, std::make_unique<ChannelSwitcherGUI> (scene.getProcSwitches(), juce::String()), 5 * u, u);
        menu.addSeparator();
        menu.addItem (666, "ok");
    }
    else
    {
        menu.addSectionHeader ("listen to channel");
        MenuItemComponent::add (menu, 1, std::make_unique<ChannelSwitcherGUI> (scene.getListenSwitches(), juce::String()), 5 * u, u);
    }

    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (sliderOf (control)),
                                             [] (int) {});
}

} // namespace tarq::eqgui
