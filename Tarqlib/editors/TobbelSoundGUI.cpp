// SPDX-License-Identifier: GPL-3.0-or-later
#include "TobbelSoundGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/AudioDataPart.h"

namespace tarq::editors
{

namespace
{
    /** Switching a sound's key tracking, and back. */
    class KeytrackChange : public juce::UndoableAction
    {
    public:
        // Only the new state is stored, and undo applies its opposite. That is right only if the
        // action really switches the value, so it must be created with the negation of the current
        // one.
        KeytrackChange (sampler::TobbelSound& s, bool on) : sound (&s), newState (on) {}

        bool perform() override     { return apply (newState); }
        bool undo() override        { return apply (! newState); }

    private:
        bool apply (bool on)
        {
            auto* s = sound.get();

            // The action can outlive its sound in the history; it then reports failure and changes
            // nothing.
            if (s == nullptr)
                return false;

            s->setKeytrack (on);
            // The message brings a bound editor to soundChanged(), which updates the button after
            // perform and undo alike.
            s->sendChangeMessage();
            return true;
        }

        juce::WeakReference<sampler::TobbelSound> sound;
        bool newState;
    };
}

TobbelSoundGUI::Controls::Controls (sampler::TobbelSound& s)
    : playParameters (std::make_unique<ClassicParametersEditor> (s.getPlayParameters())),
      mode (&s.getModeParameter(), {}, false),
      crossfade (&s.getCrossfadeParameter(), {}, false),
      reversed (&s.getReversedParameter(), {}, false),
      phaseFlip (&s.getPhaseFlipParameter(), {}, false)
{
    // The sound's strip shows volume, pan and pitch: its predelay belongs to the layer.
    auto& delay = playParameters->getDelaySlider();
    delay.setVisible (false);
    playParameters->removeChildComponent (&delay);
    // Removing the slider does not change the editor's size, so its layout has to be redone by
    // hand.
    playParameters->resized();

    crossfade.setIconName ("xfade");
    reversed.setIconName ("reverse");
}

// The constructor only sets up what outlasts a sound; everything that belongs to one is built by
// setSound() and torn down by unbind(). The name label and the keytrack button are added hidden,
// and resized() gives them no bounds.
TobbelSoundGUI::TobbelSoundGUI (sampler::TobbelSound& s)
    : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this))
{
    addAndMakeVisible (zoomer);
    addChildComponent (nameLabel);
    addChildComponent (keytrackButton);
    // The button does not flip itself on a click: its state follows the sound through
    // soundChanged(), so it stays right after an undo.
    keytrackButton.setClickingTogglesState (false);
    keytrackButton.addListener (this);
    setSound (&s);
}

TobbelSoundGUI::~TobbelSoundGUI()
{
    keytrackButton.removeListener (this);
    // Also stores the zoom of a sound that is still alive.
    unbind();
}

juce::Component* TobbelSoundGUI::getSlider (int index) const
{
    if (controls == nullptr)
        return nullptr;

    switch (index)
    {
        case 0:  return &controls->mode;
        case 1:  return &controls->crossfade;
        case 2:  return &controls->reversed;
        case 3:  return &controls->phaseFlip;
        default: return nullptr;
    }
}

// Undoes setSound() step by step and can be called with nothing bound. If the sound has already
// died, the listener and zoom steps are skipped but the views are still taken down.
void TobbelSoundGUI::unbind()
{
    // The zoom is stored while the view is still in the zoomer, and only into a live sound.
    if (auto* s = sound.get())
    {
        s->removeChangeListener (this);
        s->getEffectChain().removeChangeListener (this);

        // While a restore is pending the view does not show the stored zoom yet, and saving now
        // would overwrite it with a provisional one.
        if (auto state = restorePending ? nullptr : zoomer.createStateXml())
        {
            auto& stored = s->getGuiState();
            // Clearing first makes the stored state an exact copy of the new attributes, with no
            // stale ones left over.
            stored.removeAllAttributes();

            for (int i = 0; i < state->getNumAttributes(); ++i)
                stored.setAttribute (state->getAttributeName (i), state->getAttributeValue (i));
        }
    }

    // The zoomer must let go of the loop view before loopView.reset() deletes it.
    zoomer.setZoomed (nullptr);
    chainList.setList (nullptr);
    presetBar.reset();
    renderProgress.reset();
    restorePending = false;

    if (controls != nullptr)
        for (auto* c : { static_cast<juce::Component*> (controls->playParameters.get()), getSlider (0), getSlider (1),
                         getSlider (2), getSlider (3) })
            removeChildComponent (c);

    controls.reset();
    loopView.reset();
    sound = nullptr;
}

void TobbelSoundGUI::setSound (sampler::TobbelSound* newSound)
{
    // Null is not caught here, so setSound (nullptr) also clears the views left by a sound that
    // has died.
    if (newSound != nullptr && newSound == sound.get())
        return;

    // Must run while the old sound is still the bound one, because its zoom is written into that
    // sound.
    unbind();

    if (newSound == nullptr)
    {
        setEnabled (false);
        repaint();
        return;
    }

    sound = newSound;
    newSound->addChangeListener (this);
    setEnabled (true);

    loopView = std::make_unique<TobbelLoopGUI> (&newSound->getAudioPart(), &newSound->getLoop());
    zoomer.setZoomed (loopView.get());

    controls = std::make_unique<Controls> (*newSound);

    for (auto* c : { static_cast<juce::Component*> (controls->playParameters.get()), getSlider (0), getSlider (1),
                     getSlider (2), getSlider (3) })
        addAndMakeVisible (c);

    newSound->getEffectChain().addChangeListener (this);
    chainList.setList (&newSound->getEffectChain());
    presetBar = std::make_unique<gui::PresetListGUI> (newSound->getPresetList());
    renderProgress = std::make_unique<fx::MultiFxRenderThreadProgressComp> (newSound->getRenderThread());
    nameLabel.setText (newSound->getName(), juce::dontSendNotification);
    soundChanged();

    // The view's zoom range depends on its size and its data, which it learns asynchronously:
    // the stored zoom is applied now and once more after the view has settled.
    resized();
    zoomer.restoreStateXml (newSound->getGuiState());
    // Set only after the resized() above, which would otherwise queue a restore of its own.
    restorePending = true;
    juce::Component::SafePointer<TobbelSoundGUI> self (this);
    juce::WeakReference<sampler::TobbelSound> bound (newSound);

    juce::MessageManager::callAsync ([self, bound]
    {
        // If another sound was bound before this message ran, the call is dropped; the newer
        // binding has queued its own.
        if (self != nullptr && bound != nullptr && self->sound.get() == bound.get())
            self->restoreZoom();
    });
}

// Several calls may be queued; the first that finds a zoomer with a size restores the zoom and
// clears the flag, and later ones do nothing. With an empty zoomer the flag stays set, and
// resized() tries again.
void TobbelSoundGUI::restoreZoom()
{
    if (auto* s = sound.get(); s != nullptr && restorePending && ! zoomer.getBounds().isEmpty())
    {
        zoomer.restoreStateXml (s->getGuiState());
        restorePending = false;
    }
}

bool TobbelSoundGUI::hasAudio() const
{
    auto* s = sound.get();
    return s != nullptr && s->getAudioPart().getAudioData() != nullptr;
}

void TobbelSoundGUI::soundChanged()
{
    auto* s = sound.get();

    if (s == nullptr)
        return;

    keytrackButton.setToggleState (s->getKeytrack(), juce::dontSendNotification);

    if (loopView != nullptr)
    {
        auto* data = s->getAudioPart().getAudioData();
        // Passing null without data clears the picture of an earlier sample.
        loopView->getAudioView().getWaveView().setOverviewImage (data != nullptr ? data->getOverviewImage() : nullptr);
    }

    // Also makes the "no sample loaded" text appear or vanish.
    repaint();
}

void TobbelSoundGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* s = sound.get();

    if (s == nullptr)
        return;

    // The editor listens to both the sound and its effect chain. A chain message concerns only the
    // list, so it returns before the sample view is refreshed.
    if (source == &s->getEffectChain())
    {
        const bool hasEffects = s->getEffectChain().getNumItems() > 0;
        const int listWidth = chainList.getWidth();

        // Effects with a list 0 wide turn chainShown on, and an emptied chain with a list 180 wide
        // turns it off. When list and chain already agree, or the width is exactly 100, nothing is
        // laid out.
        if ((hasEffects && listWidth < 100) || (! hasEffects && listWidth > 100))
        {
            chainShown = hasEffects;
            resized();
        }

        return;
    }

    soundChanged();
}

void TobbelSoundGUI::buttonClicked (juce::Button* button)
{
    auto* s = sound.get();

    if (button != &keytrackButton || s == nullptr)
        return;

    // The new state comes from the sound, not from the button, whose toggle state is only a
    // display.
    auto action = std::make_unique<KeytrackChange> (*s, ! s->getKeytrack());

    if (auto* history = core::HistorySource::beginNewTransaction (keytrackButton.getButtonText(), this))
        history->perform (action.release());
    else
        action->perform();
}

void TobbelSoundGUI::resized()
{
    const int r = gui::TobbelLook::getInstance()->rowHeight;
    const int w = getWidth();
    // The bottom row has seven parts: three for the play parameters and one for each slider. At a
    // width of 705 a part is 100, and phaseFlip takes the remaining 105, so rounding leaves no
    // gap.
    const int c = w / 7;
    const int y = getHeight() - r;

    zoomer.setBounds (0, 0, w, juce::jmax (0, y));

    // A zoom stored while the editor had no size yet.
    if (restorePending && ! zoomer.getBounds().isEmpty() && sound != nullptr)
    {
        // Deferred so that the layout now under way, and the view's own delayed zoom update, can
        // finish first.
        juce::Component::SafePointer<TobbelSoundGUI> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->restoreZoom(); });
    }

    if (controls == nullptr)
        return;

    controls->playParameters->setBounds (0, y, 3 * c, r);
    controls->mode.setBounds (3 * c, y, c, r);
    controls->crossfade.setBounds (4 * c, y, c, r);
    controls->reversed.setBounds (5 * c, y, c, r);
    controls->phaseFlip.setBounds (6 * c, y, juce::jmax (0, w - 6 * c), r);
}

void TobbelSoundGUI::paintOverChildren (juce::Graphics& g)
{
    // Drop areas are painted in every state, before the early return for sounds that have audio.
    paintDropAreas (g);

    if (sound == nullptr || hasAudio())
        return;

    auto* look = gui::TobbelLook::getInstance();
    g.setColour (look->textColour);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (look->getFontForHeight ((float) look->rowHeight));
    g.drawFittedText ("no sample loaded", getLocalBounds(), juce::Justification::centred, 2);
}

bool TobbelSoundGUI::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    // One effect among the dragged objects is enough to refuse the whole payload.
    if (! payload.getDraggedObjects<fx::MultiFXChainElement>().isEmpty())
        return false;

    return GrandvoDragAndDropTarget::isInterestedInItems (payload);
}

} // namespace tarq::editors
