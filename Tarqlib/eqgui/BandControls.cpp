// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandControls.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"

#include <map>

namespace tarq::eqgui
{

namespace
{
    // Connects the sliders and menus of a dynamic band to its parameters, side-chain source and
    // detector. Plain slider gestures go to the primary parameter and are then copied to the other
    // parameters of the slider. Menu choices arrive in a callback, which checks that the band
    // still exists and then goes through changeSideChain() or changeDetector(), where
    // performStep() wraps the change in an undoable action. Those actions announce the change on
    // the band, and the source chooser listens for that to renew its text. Bands are held weakly
    // throughout, so each use starts by looking the band up.
    eq::EQScenes* instanceOf (eq::EQSceneBand& band)
    {
        auto* scene = band.getScene();
        return scene != nullptr ? scene->getOwner() : nullptr;
    }

    // The index is a position in the detector's settings: 0 is the threshold, 1 the attack and 2
    // the release. A band without dynamics gives null, which callers have to expect.
    core::Parameter* detectorParameter (eq::EQSceneBand& band, int index)
    {
        auto* dynamics = band.getDynamics();
        return dynamics != nullptr ? dynamics->getDetectorParameters()[index] : nullptr;
    }

    /** The band's side-chain source and external flag, from one state to another. */
    class SideChainChange : public juce::UndoableAction
    {
    public:
        // The old state is read from the band here, so the action must be built before anything is
        // changed; otherwise undo would restore the new state.
        SideChainChange (eq::EQSceneBand& b, const juce::String& name, bool external)
            : band (&b), oldName (b.getSideChainSourceName()), newName (name),
              oldExternal (b.isExternalSideChain()), newExternal (external)
        {
        }

        bool perform() override     { return apply (newName, newExternal); }
        bool undo() override        { return apply (oldName, oldExternal); }

    private:
        bool apply (const juce::String& name, bool external)
        {
            auto* b = band.get();

            if (b == nullptr)
                return false;

            // Flag and name are both set before the message goes out, so that a listener finds a
            // matching pair. The same path serves perform and undo.
            b->setExternalSideChain (external);
            b->setSideChainSourceName (name);
            b->sendChangeMessage();
            return true;
        }

        // Weak, because an action kept in the history can outlive its band; apply() then changes
        // nothing and answers false.
        juce::WeakReference<eq::EQSceneBand> band;
        juce::String oldName, newName;
        bool oldExternal, newExternal;
    };

    /** The detector's band-pass filter to one state; undo sets the opposite one. */
    class DetectorChange : public juce::UndoableAction
    {
    public:
        // Only the new state is kept and undo applies its negation, so the action has to be made
        // for a real switch. A step to "on" for a detector that is already on would be undone to
        // "off".
        DetectorChange (eq::EQSceneBand& b, bool withBandPass) : band (&b), state (withBandPass) {}

        bool perform() override     { return apply (state); }
        bool undo() override        { return apply (! state); }

    private:
        bool apply (bool withBandPass)
        {
            auto* b = band.get();

            if (b == nullptr)
                return false;

            b->setBandPassDetector (withBandPass);
            b->sendChangeMessage();
            return true;
        }

        juce::WeakReference<eq::EQSceneBand> band;
        bool state;
    };

    // Runs the action as a named step of its own if a history is found for the component, and
    // directly otherwise. The history takes ownership through release(); without one the action is
    // deleted when this function returns, and the change can't be undone.
    void performStep (std::unique_ptr<juce::UndoableAction> action, const juce::String& name,
                      const juce::Component* component)
    {
        if (auto* history = core::HistorySource::beginNewTransaction (name, component))
            history->perform (action.release());
        else
            action->perform();
    }
}

void alignExtraParameters (gui::ParameterSlider& slider)
{
    auto* primary = slider.getParameter();

    if (primary == nullptr)
        return;

    // The others take the value itself, not the distance moved: with the primary at 3.5, bands at
    // -2 and 0 both end at 3.5.
    const auto value = primary->getValue();
    // One lock spans the whole loop, so code that takes the same lock doesn't meet a half-aligned
    // selection.
    const juce::ScopedLock sl (core::LockSource::findLock (slider));

    for (auto& weak : slider.getParameters())
        if (auto* p = weak.get(); p != nullptr && p != primary)
            p->setValue (value);
}

void BandSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The base class moves the primary parameter first; aligning before it would hand on the value
    // of the previous drag step.
    ToolbarSlider::mouseDrag (e);
    alignExtraParameters (*this);
}

void BandSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    ToolbarSlider::mouseWheelMove (e, wheel);
    alignExtraParameters (*this);
}

core::Parameter* getThresholdParameter (eq::EQSceneBand& band)  { return detectorParameter (band, 0); }
core::Parameter* getAttackParameter (eq::EQSceneBand& band)     { return detectorParameter (band, 1); }
core::Parameter* getReleaseParameter (eq::EQSceneBand& band)    { return detectorParameter (band, 2); }

bool usesSideChain (eq::EQSceneBand& band)
{
    // A ratio of exactly 0 counts as no dynamics, while a negative ratio still uses the side
    // chain.
    return band.getRatioParameter().getValue() != 0.0 && band.getDynamicsBypassParameter().getValue() == 0.0;
}

void changeSideChain (eq::EQSceneBand& band, const juce::String& sourceName, bool external,
                      const juce::Component* component)
{
    performStep (std::make_unique<SideChainChange> (band, sourceName, external), "change side chain", component);
}

void changeDetector (eq::EQSceneBand& band, bool withBandPass, const juce::Component* component)
{
    performStep (std::make_unique<DetectorChange> (band, withBandPass), "change detector", component);
}

//==============================================================================
SideChainSourceChooser::SideChainSourceChooser (eq::EQSceneBand& b)
    : band (&b)
{
    setJustificationType (juce::Justification::centred);
    setComponentID ("DynamicKeySource");
    // From here on each change message of the band leads to refresh(), including those sent by
    // undo and redo. The destructor takes the listener off again if the band still exists.
    b.addChangeListener (this);
    refresh();
}

SideChainSourceChooser::~SideChainSourceChooser()
{
    if (auto* b = band.get())
        b->removeChangeListener (this);
}

eq::EQSceneBand* SideChainSourceChooser::getBand() const
{
    return band.get();
}

void SideChainSourceChooser::refresh()
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    // Looked up by name, so a source that went or was renamed no longer shows.
    auto* registry = eq::EQInstanceList::getInstance();
    auto* source = b->hasSideChainSource() && registry != nullptr
                       ? registry->findInstanceByName (b->getSideChainSourceName()) : nullptr;

    // An instance that is found by name wins over the external flag. A stored name that no longer
    // matches falls through to "external" or "-".
    if (source != nullptr)
        setText (source->getName(), juce::dontSendNotification);
    else if (b->isExternalSideChain())
        setText ("external", juce::dontSendNotification);
    else
        setText ("-", juce::dontSendNotification);
}

void SideChainSourceChooser::paint (juce::Graphics& g)
{
    auto* look = gui::TobbelLook::getInstance();
    g.fillAll (look->darkColour);
    look->drawLabel (g, *this);
}

void SideChainSourceChooser::mouseUp (const juce::MouseEvent&)
{
    // Label's own handling is not called, so a click opens the menu and nothing else.
    if (isEnabled())
        showSourceMenu();
}

void SideChainSourceChooser::showSourceMenu()
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    auto* own = instanceOf (*b);
    auto* registry = eq::EQInstanceList::getInstance();
    auto* registryResolved = b->hasSideChainSource() && registry != nullptr
                                 ? registry->findInstanceByName (b->getSideChainSourceName()) : nullptr;
    juce::PopupMenu menu;

    // The instances offered, by their id in the menu: positions can change while it is open.
    std::map<int, juce::WeakReference<eq::EQScenes>> offered;

    if (own != nullptr && own->getParent() != nullptr && registry != nullptr)
    {
        // Runs from the last instance to the first. The id is the position plus one, because a
        // menu answers 0 when it is dismissed: position 4 becomes id 5.
        for (int i = registry->getNumItems(); --i >= 0;)
        {
            auto* candidate = registry->getInstanceAt (i);

            if (candidate == nullptr || candidate == own)
                continue;

            // A candidate that already depends on this instance would close a circle if it fed
            // this band, so it is listed but can't be chosen.
            const auto loops = static_cast<const core::DependecyNode&> (*candidate)
                                   .dependsOn (static_cast<const core::DependecyNode*> (own));
            menu.addItem (i + 1, candidate->getName(), ! loops, candidate == registryResolved);
            offered[i + 1] = candidate;
        }

        menu.addSeparator();
    }

    // The external input is offered only if there are more input than output channels: 4 in and 2
    // out has it, 2 in and 2 out does not.
    if (own != nullptr && own->getInputChannelCount() > own->getOutputChannelCount())
    {
        menu.addItem (externalId, "external", true, b->isExternalSideChain());
        menu.addSeparator();
    }

    // Ticked by what can be resolved, not by the stored name, so a band whose source has gone
    // shows "none" as its choice.
    menu.addItem (noneId, "none", true, registryResolved == nullptr && ! b->isExternalSideChain());

    juce::Component::SafePointer<SideChainSourceChooser> safeThis (this);
    juce::WeakReference<eq::EQSceneBand> weakBand (b);

    // The answer may come after the chooser, the band or an instance has gone, so the callback
    // captures weak references instead of raw pointers.
    gui::UserChoices::getCurrent().showMenu (menu, [safeThis, weakBand, offered] (int chosen)
    {
        auto* target = weakBand.get();

        if (chosen == 0 || target == nullptr)
            return;

        // Null once the chooser has gone; the band is still changed in that case.
        const juce::Component* where = safeThis.getComponent();

        if (chosen == noneId)
        {
            changeSideChain (*target, {}, false, where);
        }
        else if (chosen == externalId)
        {
            changeSideChain (*target, target->getSideChainSourceName(), true, where);
        }
        else if (auto found = offered.find (chosen); found != offered.end())
        {
            // An instance that went while the menu was open leaves the band as it was. Choosing
            // one clears the external flag.
            if (auto* source = found->second.get())
                changeSideChain (*target, source->getName(), false, where);
        }

        // Change messages are delivered later, so the text is renewed here at once.
        if (safeThis != nullptr)
            safeThis->refresh();
    });
}

//==============================================================================
void setCommonControlIds (std::initializer_list<juce::Component*> controls)
{
    const char* ids[] = { "BandFrequency", "BandGain", "BandWidth", "BandTypeControl", "BandChannel", "Attack", "Release",
                          "DynamicBypass", "MakeupGain", "LinearPhaseSwitch" };
    size_t i = 0;

    // Ids are handed out by position, so the caller's order matters: the ninth control, the range
    // slider, gets "MakeupGain". Controls beyond the tenth keep the id they have.
    for (auto* c : controls)
        if (c != nullptr && i < std::size (ids))
            c->setComponentID (ids[i++]);
}

//==============================================================================
DynamicBandSlider::DynamicBandSlider (eq::EQSceneBand& b, core::Parameter* parameter, int modulationTargetIndex)
    : BandSlider (parameter, {}, false), band (&b), targetIndex (modulationTargetIndex)
{
}

eq::EQSceneBand* DynamicBandSlider::getBand() const
{
    return band.get();
}

void DynamicBandSlider::mouseUp (const juce::MouseEvent& e)
{
    // A right-button release goes to the menu alone and does not reach the slider's own handling.
    if (e.mods.isRightButtonDown())
        showMenu (e.originalComponent);
    else
        BandSlider::mouseUp (e);
}

void DynamicBandSlider::showMenu (juce::Component* origin)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    juce::PopupMenu menu;

    // Without a parameter, as for the threshold of a band without dynamics, the menu holds just
    // the variant's own entries.
    if (auto* parameter = getMenuParameter (*b))
        parameter->addModulationMenuItems (menu, -1);

    addOwnMenuItems (menu, *b);

    juce::Component::SafePointer<DynamicBandSlider> safeThis (this);
    juce::Component::SafePointer<juce::Component> safeOrigin (origin);
    juce::WeakReference<eq::EQSceneBand> weakBand (b);

    gui::UserChoices::getCurrent().showMenu (menu, [safeThis, safeOrigin, weakBand] (int chosen)
    {
        auto* target = weakBand.get();

        if (chosen == 0 || target == nullptr || safeThis == nullptr)
            return;

        // The variant is asked first, and only an id that it doesn't claim is passed on as a
        // modulation entry.
        if (! safeThis->handleOwnMenuResult (chosen, *target))
            safeThis->handleModulationResult (chosen, safeOrigin.getComponent());
    });
}

void DynamicBandSlider::handleModulationResult (int result, juce::Component* origin)
{
    if (auto* b = band.get())
        if (auto* parameter = getMenuParameter (*b))
            parameter->handleModulationMenuResult (result, origin != nullptr ? origin : this, targetIndex);
}

//==============================================================================
DynamicBandThresholdSlider::DynamicBandThresholdSlider (eq::EQSceneBand& b)
    : DynamicBandSlider (b, getThresholdParameter (b), -1)
{
}

core::Parameter* DynamicBandThresholdSlider::getMenuParameter (eq::EQSceneBand& b) const
{
    return getThresholdParameter (b);
}

void DynamicBandThresholdSlider::addOwnMenuItems (juce::PopupMenu& menu, eq::EQSceneBand& b)
{
    menu.addSeparator();
    menu.addItem (detectorId, "bandpass detector", true, b.getDetectorBand() != nullptr);
}

bool DynamicBandThresholdSlider::handleOwnMenuResult (int chosen, eq::EQSceneBand& b)
{
    if (chosen != detectorId)
        return false;

    // The state is read when the answer arrives, not when the menu opened, so the step switches
    // away from what the band has now.
    changeDetector (b, b.getDetectorBand() == nullptr, this);
    return true;
}

//==============================================================================
DynamicBandRatioSlider::DynamicBandRatioSlider (eq::EQSceneBand& b)
    : DynamicBandSlider (b, &b.getRatioParameter(), 0)
{
}

core::Parameter* DynamicBandRatioSlider::getMenuParameter (eq::EQSceneBand& b) const
{
    // The ratio exists with or without dynamics, so this variant never answers null.
    return &b.getRatioParameter();
}

} // namespace tarq::eqgui
