// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPadGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/AudioPart.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"

namespace vrom
{

using namespace tarq;

namespace
{
    // Gives null when there is no icon store, and a PopupMenu entry with a null drawable simply
    // shows no icon. The look is read only when the store exists.
    std::unique_ptr<juce::Drawable> menuIcon (const juce::String& id)
    {
        auto* icons = gui::SVGIcon::getInstance();
        auto* look = gui::TobbelLook::getInstance();
        return icons != nullptr ? icons->createIcon (id, look->rowHeight, look->textColour) : nullptr;
    }
}

VromPadGUI::VromPadGUI (VromPad& p)
    : PadGUI (p),
      vromPad (&p)
{
    // The overlay covers the whole view and lies in front of the controls, so it has to let clicks
    // through or they would never reach them.
    overlay.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (overlay);

    // The loop index is the one parameterOf() understands, 0 to 3, and it becomes the control's
    // index in the array.
    for (int i = 0; i < 4; ++i)
    {
        auto* parameter = parameterOf (p, i);
        auto control = parameter != nullptr ? parameter->createUIComponent() : nullptr;

        if (control != nullptr)
            addAndMakeVisible (*control);

        // A missing control is added as null on purpose: rebindControls() and resized() match
        // controls to parameters by index, so skipping one would shift those after it. The array
        // owns the controls from here.
        controls.add (control.release());
    }

    // A drop anywhere on the pad goes to the pad.
    dropAreas.clear();
    setBufferedToImage (true);
    rebindControls();
}

VromPadGUI::~VromPadGUI()
{
    // Weak references to this view turn null before any of its members are destroyed.
    masterReference.clear();
}

core::Parameter* VromPadGUI::parameterOf (VromPad& pad, int index) const
{
    switch (index)
    {
        case 0:  return &pad.getBus().getAmp().getVolumeParameter();
        case 1:  return &pad.getBus().getAmp().getSideParameter();
        case 2:  return &pad.getPlayParameters().getPitch();
        case 3:  return &pad.getPlayParameters().getPredelay();
        default: return nullptr;
    }
}

juce::Array<VromPad*> VromPadGUI::getSelectedPads() const
{
    // Walks the selection from its end: pads selected in the order A, B, C come back as C, B, A.
    // Selected items that are not a VromPad are left out. The pointers are raw, so callers that go
    // on to change pads keep weak references instead.
    juce::Array<VromPad*> pads;
    auto& selection = getSelection();

    for (int i = selection.getNumSelected(); --i >= 0;)
        if (auto* pad = dynamic_cast<VromPad*> (selection.getSelectedItem (i)))
            pads.add (pad);

    return pads;
}

void VromPadGUI::rebindControls()
{
    auto* p = vromPad.get();

    if (p == nullptr)
        return;

    const bool selected = isSelected();
    // An unselected pad gets an empty list, so the loop below still strips the extra parameters
    // but adds none.
    const auto selectedPads = selected ? getSelectedPads() : juce::Array<VromPad*>();

    for (int i = 0; i < controls.size(); ++i)
    {
        // The cast gives null both for an empty slot and for a control of another type, and both
        // are skipped.
        auto* slider = dynamic_cast<gui::ParameterSlider*> (controls[i]);

        if (slider == nullptr)
            continue;

        // Clearing first makes repeated calls harmless; otherwise parameters of pads that have
        // since been deselected would stay attached. With A, B and C selected, A's volume slider
        // ends up with C's and B's volume as extras.
        slider->removeExtraParameters();

        for (auto* other : selectedPads)
            if (other != p)
                slider->addParameter (parameterOf (*other, i));
    }
}

void VromPadGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The source is not examined: any change message rebuilds the bindings, since it may mean that
    // the selection has changed.
    rebindControls();
    AudioItemComp::changeListenerCallback (source);
}

void VromPadGUI::mouseDown (const juce::MouseEvent& e)
{
    // The context area shows what was last shown for this pad: its own scene becomes the
    // active one (with the pad's editor on it the first time).
    if (auto* p = vromPad.get())
    {
        auto& stack = p->getContextStack();

        if (stack.getManager() == nullptr)
            static_cast<gui::ContextEditorSource&> (*p).mouseDown (this);
        else
        {
            // An empty scene gets the editor before it is made active, so that activating it has
            // something to show.
            if (stack.isEmpty())
                static_cast<gui::ContextEditorSource&> (*p).pushToStack (&stack);

            stack.makeActive();
        }
    }

    PadGUI::mouseDown (e);
}

void VromPadGUI::mouseUp (const juce::MouseEvent& e)
{
    PadGUI::mouseUp (e);

    if (vromPad == nullptr)
        return;

    // The click must end on the pixel where it began, without a drag. A popup-button release three
    // pixels away opens no menu and goes on to sendNoteOff().
    if (e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown() && juce::roundToInt (e.getDistanceFromDragStart()) == 0)
    {
        openPadMenu();
        return;
    }

    sendNoteOff();
}

void VromPadGUI::openPadMenu()
{
    auto* p = vromPad.get();

    if (p == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (learnKeyId, "learn pad key", true, p->isLearningKey(), menuIcon ("keyboard"));
    menu.addItem (clearPadsId, "clear selected pads", true, false, menuIcon ("clear"));
    menu.addItem (loadSampleId, "load sample", true, false, menuIcon ("load"));

    juce::PopupMenu output;
    // The entries' ids are offset by outputBase, which keeps them clear of the fixed ids;
    // performMenuChoice() takes the offset off again, so 1003 becomes 3.
    p->getBus().getTargetClient().addItemsToMenu (output, outputBase);
    menu.addSubMenu ("output", output, true, menuIcon ("jack"));

    // The answer may come after the view or the pad has gone, so the callback holds both weakly
    // and checks them first. Id 0 means the menu was dismissed.
    juce::Component::SafePointer<VromPadGUI> self (this);
    juce::WeakReference<VromPad> weakPad (p);

    gui::UserChoices::getCurrent().showMenu (menu, [self, weakPad] (int id)
    {
        if (self == nullptr || weakPad == nullptr || id == 0)
            return;

        self->performMenuChoice (id);
    });
}

void VromPadGUI::performMenuChoice (int id)
{
    auto* p = vromPad.get();

    if (p == nullptr)
        return;

    if (id == learnKeyId)
        p->setLearningKey (! p->isLearningKey());
    else if (id == clearPadsId)
        clearSelectedPads();
    else if (id == loadSampleId)
        loadSample();
    else if (id > outputBase)
        changeOutput (id - outputBase);
}

void VromPadGUI::loadSample()
{
    juce::Component::SafePointer<VromPadGUI> self (this);

    tarq::sampler::AudioFormatManagerEx::getInstance()->browseForAudioFile ([self] (const juce::File& chosen)
    {
        // The chooser answers later: the view or its pad may have gone meanwhile.
        auto* view = self.getComponent();
        auto* p = view != nullptr ? view->vromPad.get() : nullptr;

        // An empty File fails this test too, as does a folder or a file deleted in the meantime.
        if (p == nullptr || ! chosen.existsAsFile())
            return;

        auto& selection = p->getSoundSetups().getSelection();
        // The last selected layer counts as the current one: with three selected, index 2. With
        // none selected the result is null and index -1 is never asked for.
        auto* current = selection.getNumSelected() > 0 ? selection.getSelectedItem (selection.getNumSelected() - 1) : nullptr;
        auto* layer = dynamic_cast<tarq::sampler::SoundSetup*> (current);
        // The layer must belong to this pad's own list; otherwise the sound stays null and the
        // file becomes a new layer.
        auto* sound = layer != nullptr && layer->getList() == &p->getSoundSetups() ? layer->getProvider().getSound() : nullptr;

        if (sound == nullptr)
        {
            p->addSounds ({ chosen.getFullPathName() }, tarq::core::HistorySource::findHistory (view), false);
            return;
        }

        // Choosing the file already loaded returns before a transaction begins, so the undo
        // history is untouched.
        if (sound->getAudioPart().getPath() == chosen)
            return;

        tarq::core::HistorySource::beginNewTransaction ("load sample", view);
        tarq::core::performWithHistoryOf (std::make_unique<tarq::sampler::LoadFileToSound> (chosen, sound->getAudioPart()), view);
    });
}

void VromPadGUI::clearSelectedPads()
{
    const auto pads = getSelectedPads();

    if (pads.isEmpty())
        return;

    // Begun only once there is something to clear. Every clear() below gets this same history, so
    // the pads come back together with one undo.
    auto* history = core::HistorySource::beginNewTransaction ("clear selected pads", this);
    // Weak references let the loop pass over a pad that disappears while an earlier one is being
    // cleared.
    juce::Array<juce::WeakReference<VromPad>> targets;

    for (auto* pad : pads)
        targets.add (pad);

    for (auto& pad : targets)
        if (auto* live = pad.get())
            live->clear (history);
}

void VromPadGUI::changeOutput (int id)
{
    // Precondition: the pad is alive, which performMenuChoice() has checked before calling.
    auto* p = vromPad.get();
    auto& client = p->getBus().getTargetClient();
    // The list's size bounds the valid ids: with three buses, 1 to 5 pass.
    auto* list = client.getList();

    // Ids beyond the menu's entries are not a choice.
    if (list == nullptr || id < 1 || id > list->getNumItems() + 2)
        return;

    auto* history = core::HistorySource::beginNewTransaction ("change bus for selected pads", this);
    juce::Array<juce::WeakReference<VromPad>> others;

    for (auto* pad : getSelectedPads())
        if (pad != p)
            others.add (pad);

    // This pad's client turns the id into a bus first; only then can the resulting item be read
    // and handed to the other pads, within the same transaction.
    client.handleItemMenuResult (id, history);
    auto* target = client.getItem();

    for (auto& other : others)
        if (auto* live = other.get())
            live->getBus().getTargetClient().setItem (target, history);
}

void VromPadGUI::resized()
{
    PadGUI::resized();

    const int h = gui::TobbelLook::getInstance()->rowHeight;
    const int w = getWidth();
    // Spreads four squares of side h between margins of 12. With w = 200 and h = 20 the step is 96
    // / 3 + 20 = 52, giving x = 12, 64, 116 and 168, and the last one ends at 188.
    const int step = (w - 4 * h - 24) / 3 + h;

    for (int i = 0; i < controls.size(); ++i)
        if (auto* control = controls[i])
            control->setBounds (12 + i * step, getHeight() - h - 12, h, h);

    overlay.setBounds (getLocalBounds());
    // Raised above the controls without taking the keyboard focus.
    overlay.toFront (false);
}

void VromPadGUI::paint (juce::Graphics& g)
{
    auto* look = gui::TobbelLook::getInstance();
    auto* p = vromPad.get();
    const auto bounds = getLocalBounds().toFloat();

    // An opaque component must fill all its pixels, and a rounded box would leave the corners
    // unpainted.
    if (isOpaque())
        g.fillAll (look->lightColour);
    else
        gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, bounds.getWidth(), bounds.getHeight(), look->lightColour, 5.0f);

    if (p == nullptr)
        return;

    // Opened after the background, so the fade applies to the highlight and the "learn..." text
    // drawn below, not to the box itself.
    if (p->getSoundSetups().getNumItems() == 0)
        g.beginTransparencyLayer (0.33f);

    if (isSelected())
    {
        if (auto* label = getNameLabel())
        {
            const auto r = label->getBounds().toFloat();
            gui::TobbelLook::fillRoundedBox (g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), look->highlightColour, 5.0f);
        }

        // The faint tint goes over the entire pad, including the label's solid highlight painted
        // just before.
        gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, bounds.getWidth(), bounds.getHeight(),
                                         look->highlightColour.withAlpha (0.2f), 5.0f);
    }

    if (p->isLearningKey())
    {
        g.setColour (look->textColour);
        g.setFont (look->getFontForHeight ((float) look->rowHeight));
        g.drawText ("learn...", getLocalBounds(), juce::Justification::centred, true);
    }

    // Repeats the test that opened the layer, as each begin needs its end; an early return in
    // between would leave the layer open.
    if (p->getSoundSetups().getNumItems() == 0)
        g.endTransparencyLayer();
}

} // namespace vrom
