// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSetupLayerEditor.h"

#include "AudioItemClientDropdown.h"
#include "ContextModulationConnectionsListGUI.h"
#include "ModulationSourceListGUI.h"
#include "MultiFxChainUI.h"
#include "SamplerSoundSourceProviderUI.h"
#include "VoiceGroupViews.h"
#include "VromPadEditor.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"

namespace tarq::editors
{

namespace
{
    // Builds the row that edits one layer and keeps its height and the context area in step with
    // the selection. Change messages enter through changeListenerCallback(), where
    // followSelection() decides whether the sound must be shown and updateHeight() then expands or
    // collapses the row. Resizes of the chain views and modulation lists enter through
    // childResized() and end in the same updateHeight(), which leads on to resized(). The flag
    // layingOut breaks the loop between layout and resize notices, while shownSound and
    // wasLastSelected hold the state that the next message is compared with.
    constexpr int chainMaxHeight = 240;     // ten rows
    constexpr int duplicateLayerId = 2;
    constexpr int margin = 10;
    constexpr int spacing = 5;

    int rowHeight()         { return gui::TobbelLook::getInstance()->rowHeight; }
    // The header row plus a strip of one and a half rows. The cast drops the fraction just as
    // resized() does for the strip, so the two agree: a row height of 25 gives 25 + 37 = 62.
    int collapsedHeight()   { return rowHeight() + (int) (1.5 * rowHeight()); }
}

//==============================================================================
/** What the layer's modulation views list: the connections that end at the layer's own
    parameters (its sample source's and "predelay"), and the sources that feed them. It passes on
    the layer's and the instrument's connection list's change messages. */
class SoundSetupLayerEditor::LayerModulations : public modulation::ModulationConnectionSource,
                                                private juce::ChangeListener
{
public:
    // Registers with both broadcasters and keeps only weak references to them, since either may be
    // deleted before this object.
    explicit LayerModulations (sampler::SoundSetup& s) : setup (&s)
    {
        s.addChangeListener (this);
        connectionList = s.getHost().getModulationInfo().getConnectionList();

        if (auto* list = connectionList.get())
            list->addChangeListener (this);
    }

    ~LayerModulations() override
    {
        // Each reference is tested on its own: the layer can be gone while the connection list
        // still lives, and the other way round.
        if (auto* s = setup.get())
            s->removeChangeListener (this);

        if (auto* list = connectionList.get())
            list->removeChangeListener (this);
    }

    juce::Array<modulation::ModulationConnection*> getModulationConnections() override
    {
        juce::Array<modulation::ModulationConnection*> all;
        auto* s = dynamic_cast<sampler::SoundSetup*> (setup.get());

        // A layer that has gone yields an empty array, so the views simply list nothing.
        if (s == nullptr)
            return all;

        // The connections come out grouped by parameter in the order of this array, with those of
        // the predelay last.
        auto& p = s->getProvider();
        core::Parameter* parameters[] = { &p.getVolumeParameter(), &p.getPanParameter(), &p.getTuneParameter(),
                                          &p.getSampleStartParameter(), &s->getPredelayParameter() };

        for (auto* parameter : parameters)
            all.addArray (parameter->getConnections());

        return all;
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { sendChangeMessage(); }

    juce::WeakReference<routing::AudioItem> setup;
    juce::WeakReference<modulation::ModulationList> connectionList;
};

//==============================================================================
SoundSetupLayerEditor::SoundSetupLayerEditor (sampler::SoundSetup& s)
    : gui::AudioItemComp (s), layer (&s)
{
    modulations = std::make_unique<LayerModulations> (s);

    presetBar = std::make_unique<gui::PresetListGUI> (s.getPresetList());
    predelayControl = s.getPredelayParameter().createUIComponent();

    // An empty component stands in when the parameter offers no control, because the code below
    // and getPredelayControl() dereference the pointer without a test.
    if (predelayControl == nullptr)
        predelayControl = std::make_unique<juce::Component>();

    sourceStrip = s.getProvider().createUIComponent();

    // A provider may supply its own strip; the sampler strip is the fallback, so sourceStrip is
    // not null from here on.
    if (sourceStrip == nullptr)
        sourceStrip = std::make_unique<SamplerSoundSourceProviderUI> (s.getProvider());

    voiceFXView = std::make_unique<MultiFxChainUI> (s.getVoiceChain());
    layerFXView = std::make_unique<MultiFxChainUI> (s.getLayerBus());
    voiceGroupChooser = std::make_unique<VromVoiceGroupChooser> (&s.getVoiceGroupClient(), "layer-voice-group");
    overlay = std::make_unique<gui::BevelOverlayComp>();
    outputChooser = std::make_unique<AudioItemClientDropdown> (&s.getLayerBus().getTargetClient());
    sourceList = std::make_unique<ModulationSourceListGUI> (*modulations);
    connectionList = std::make_unique<ContextModulationConnectionsListGUI> (*modulations);

    presetBar->setComponentID ("presets");
    predelayControl->setComponentID ("predelay");
    sourceStrip->setComponentID ("source");
    voiceFXView->setComponentID ("voiceFX");
    layerFXView->setComponentID ("layerFX");
    voiceGroupChooser->setComponentID ("voicegroup");
    overlay->setComponentID ("overlay");
    outputChooser->setComponentID ("output");
    sourceList->setComponentID ("sources");
    connectionList->setComponentID ("connections");
    getMuteButton().setComponentID ("mute");
    getSoloButton().setComponentID ("solo");
    getDeleteButton().setComponentID ("remove");

    if (auto* label = getNameLabel())
        label->setComponentID ("name");

    for (auto* child : std::initializer_list<juce::Component*> { presetBar.get(), predelayControl.get(), sourceStrip.get(),
                                                                  voiceFXView.get(), layerFXView.get(), voiceGroupChooser.get(),
                                                                  overlay.get(), outputChooser.get(), sourceList.get(),
                                                                  connectionList.get() })
        addAndMakeVisible (child);

    for (auto* chainView : { voiceFXView.get(), layerFXView.get() })
    {
        chainView->getRowViewPort().setMaxHeight (chainMaxHeight);
        chainView->setMaxHeight (chainMaxHeight);
    }

    voiceFXView->getTitleButton().setButtonText ("voiceFX");
    layerFXView->getTitleButton().setButtonText ("layerFX");
    overlay->setAlwaysOnTop (true);
    outputChooser->setIconName ("jack");
    sourceList->setRowHeight (2 * rowHeight());

    // The row hears the strip's clicks, its wave view's included, to select the layer.
    sourceStrip->addMouseListener (this, true);

    // These are the four children whose heights getWantedHeight() adds up, so a resize of any of
    // them has to reach updateHeight().
    for (auto* watched : std::initializer_list<juce::Component*> { voiceFXView.get(), layerFXView.get(),
                                                                    sourceList.get(), connectionList.get() })
        watched->addComponentListener (&sizeWatcher);

    // The provider gets a weak reference of its own, so that the destructor can unregister from it
    // without going through the layer.
    watchedProvider = &s.getProvider();
    s.getProvider().addChangeListener (this);
    setOpaque (true);

    // The starting state is recorded without showing anything. Otherwise the first change message,
    // whatever its cause, would look like a fresh selection and replace what the context area
    // shows.
    wasLastSelected = isLastSelected();

    if (wasLastSelected)
        shownSound = s.getProvider().getSound();

    updateHeight();
}

SoundSetupLayerEditor::~SoundSetupLayerEditor()
{
    if (auto* p = watchedProvider.get())
        p->removeChangeListener (this);

    // sizeWatcher is the last member declared and so is destroyed before the children. Were it
    // still registered, their destructors would notify a dead listener.
    for (auto* watched : std::initializer_list<juce::Component*> { voiceFXView.get(), layerFXView.get(),
                                                                    sourceList.get(), connectionList.get() })
        watched->removeComponentListener (&sizeWatcher);

    sourceStrip->removeMouseListener (this);

    // The lists hold the modulations weakly; they go first all the same.
    connectionList.reset();
    sourceList.reset();
}

sampler::SoundSetup* SoundSetupLayerEditor::getLayer() const
{
    // The reference is to the base type, hence the cast. The result is null once the layer has
    // gone, and callers have to test for it.
    return dynamic_cast<sampler::SoundSetup*> (layer.get());
}

//==============================================================================
int SoundSetupLayerEditor::getWantedHeight() const
{
    const int h = rowHeight();

    if (getLayer() == nullptr || ! isSelected())
        return collapsedHeight();

    // The 25 holds the spacing that resized() leaves under the connections and 20 pixels below the
    // choosers. With rows of 24, lists of 48 each, a voice chain of 100 and an empty layer chain,
    // the height is 60 + 48 + 48 + 100 + 0 + 24 + 25 + 5 = 310.
    const int s = sourceList->getHeight(), c = connectionList->getHeight();
    const int v = voiceFXView->getHeight(), l = layerFXView->getHeight();
    return collapsedHeight() + s + c + v + l + h + 25 + (v != 0 ? spacing : 0) + (l != 0 ? spacing : 0);
}

void SoundSetupLayerEditor::updateHeight()
{
    // A call that arrives while the row places its own children is dropped; the pass in progress
    // already uses their heights.
    if (layingOut)
        return;

    const bool expanded = getLayer() != nullptr && isSelected();

    {
        // Showing and hiding moves nothing, but keep the notices it may cause out of this pass.
        const juce::ScopedValueSetter<bool> guard (layingOut, true);

        for (auto* c : std::initializer_list<juce::Component*> { sourceList.get(), connectionList.get(),
                                                                  voiceFXView.get(), layerFXView.get() })
            c->setVisible (expanded);
    }

    const int wanted = getWantedHeight();

    // setSize() calls resized() only when the size really changes. With an equal height the layout
    // is run directly, since a child may have changed its height while the sum stayed the same, as
    // when one list grows by 24 and the other shrinks by 24.
    if (wanted != getHeight())
    {
        ++heightChanges;
        setSize (getWidth(), wanted);
    }
    else
    {
        resized();
    }
}

void SoundSetupLayerEditor::childResized (juce::Component& component)
{
    if (layingOut || &component == this)
        return;

    updateHeight();
}

//==============================================================================
void SoundSetupLayerEditor::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // Setting the bounds of the watched children sends resize notices back through sizeWatcher;
    // the guard makes childResized() ignore them. The inherited layout runs first, so that the
    // bounds set below win.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    gui::AudioItemComp::resized();

    const int w = getWidth(), h = rowHeight();
    getMuteButton().setBounds (0, 0, h, h);
    getSoloButton().setBounds (h, 0, h, h);
    predelayControl->setBounds (2 * h, 0, h, h);
    // With a row height of 24 and a width unit of 30 the name runs from 72 to 132, and the preset
    // bar takes the rest up to the delete button.
    const int labelRight = 3 * h + 2 * gui::TobbelLook::getInstance()->widthUnit;

    if (auto* label = getNameLabel())
        label->setBounds (3 * h, 0, labelRight - 3 * h, h);

    getDeleteButton().setBounds (w - h, 0, h, h);
    presetBar->setBounds (labelRight, 0, juce::jmax (0, w - h - labelRight), h);
    sourceStrip->setBounds (0, h, w, (int) (1.5 * h));
    overlay->setBounds (getLocalBounds());

    // A collapsed row is done here: updateHeight() has hidden the lists and chains, and the
    // choosers lie below the row's bottom edge.
    if (getLayer() == nullptr || ! isSelected())
        return;

    const int x = margin, width = w - 2 * margin;
    int y = collapsedHeight();
    // Only position and width are imposed. Each view keeps the height it chose, which is the one
    // getWantedHeight() counted.
    sourceList->setBounds (x, y, width, sourceList->getHeight());
    y += sourceList->getHeight();
    connectionList->setBounds (x, y, width, connectionList->getHeight());
    y += connectionList->getHeight() + spacing;

    for (auto* chainView : { voiceFXView.get(), layerFXView.get() })
    {
        const int height = chainView->getHeight();
        chainView->setBounds (x, y, width, height);
        // An empty chain adds no gap, matching the conditional spacing in getWantedHeight(); the
        // two must be changed together.
        y += height + (height != 0 ? spacing : 0);
    }

    // Two thirds go to the voice group and one third to the output, with the gap taken from the
    // first. A width of 300 gives 195 + 5 + 100.
    const int chooserWidth = width / 3 * 2 - spacing;
    voiceGroupChooser->setBounds (x, y, chooserWidth, h);
    outputChooser->setBounds (x + chooserWidth + spacing, y, width / 3, h);
}

void SoundSetupLayerEditor::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    // The row is declared opaque, so every pixel has to be filled here; the rounded highlight
    // alone would leave the corners unpainted.
    g.fillAll (look.baseColour);

    if (getLayer() != nullptr && isSelected())
    {
        g.setColour (look.highlightColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}

void SoundSetupLayerEditor::paintOverChildren (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();

    if (getLayer() != nullptr && isSelected())
    {
        g.setColour (look.highlightColour.withAlpha (0.2f));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 2.0f);
    }
    else
    {
        // The veil is drawn over the children, so a collapsed row dims its header and strip as
        // well as its background.
        g.fillAll (look.darkColour.withAlpha (0.75f));
    }

    // Drawn last, so the drop areas stay visible above the veil.
    paintDropAreas (g);
}

//==============================================================================
void SoundSetupLayerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The source is not told apart afterwards: both steps below compare the current state with the
    // stored one and so can run on any message.
    gui::AudioItemComp::changeListenerCallback (source);
    followSelection();
    updateHeight();
}

void SoundSetupLayerEditor::followSelection()
{
    auto* s = getLayer();

    if (s == nullptr)
        return;

    // Only a change of which layer is the last selected, or a new sound of that layer, shows the
    // sound: other change messages (a parameter, a name, a modulation) leave the context alone.
    const bool last = isLastSelected();
    // If the sound shown before has been deleted, the weak reference reads null and the new sound
    // counts as replaced, even if it was allocated at the same address.
    auto* sound = s->getProvider().getSound();
    const bool soundReplaced = sound != static_cast<routing::AudioItem*> (shownSound.get());

    if (last && sound != nullptr && (! wasLastSelected || soundReplaced))
        showSoundInContext();

    // Stored on losing the selection too, so that selecting the layer again shows its sound once
    // more, though the sound is still the same.
    wasLastSelected = last;
}

void SoundSetupLayerEditor::parentHierarchyChanged()
{
    gui::AudioItemComp::parentHierarchyChanged();

    // JUCE calls this for every change among the ancestors, but the first-time check below is to
    // run only once.
    if (placedInPadEditor)
        return;

    auto* padEditor = findParentComponentOfClass<VromPadEditor>();
    auto* scene = padEditor != nullptr ? padEditor->getContextStack() : nullptr;

    // Without a pad editor or its stack the flag stays unset, and the next hierarchy change tries
    // again.
    if (scene == nullptr)
        return;

    // A pad shown for the first time shows its selected layer's sound; a pad that remembers
    // something keeps it.
    placedInPadEditor = true;

    if (scene->isEmpty() && isLastSelected())
        showSoundInContext();
}

void SoundSetupLayerEditor::showSoundInContext()
{
    auto* s = getLayer();
    auto* sound = s != nullptr ? s->getProvider().getSound() : nullptr;

    if (sound == nullptr)
        return;

    // Recorded whichever path shows the sound, a click included, so that followSelection() does
    // not take it for a replacement at the next message.
    shownSound = sound;
    auto& contextSource = static_cast<gui::ContextEditorSource&> (*sound);

    if (auto* padEditor = findParentComponentOfClass<VromPadEditor>())
    {
        if (auto* scene = padEditor->getContextStack())
        {
            // The sound goes onto the pad's own scene, which is then made active; returning here
            // keeps the fallback below from showing it a second time.
            contextSource.pushToStack (scene);
            scene->makeActive();
            return;
        }
    }

    // Reached without a pad editor above the row, or when that editor has no context stack.
    contextSource.mouseDown (this);
}

//==============================================================================
void SoundSetupLayerEditor::buttonClicked (juce::Button* button)
{
    // Handled here without the inherited handler, so that the removal is one history step carrying
    // the layer's name: a layer called "Pad 1" gives "remove Pad 1". When canRemoveItem() refuses,
    // the click does nothing.
    if (button == &getDeleteButton())
    {
        if (auto* s = getLayer(); s != nullptr && canRemoveItem())
            s->moveToTrash (core::HistorySource::beginNewTransaction ("remove " + s->getName(), this));

        return;
    }

    gui::AudioItemComp::buttonClicked (button);
}

void SoundSetupLayerEditor::mouseUp (const juce::MouseEvent& e)
{
    auto* s = getLayer();

    if (s == nullptr)
        return;

    const bool unmoved = juce::roundToInt (e.getDistanceFromDragStart()) == 0;

    // Selection waits for the release and needs a press that set mouseDownResult, no movement and
    // no popup click. The flag is cleared, so one press selects at most once.
    if (s->getList() != nullptr && mouseDownResult && unmoved && ! e.mods.isPopupMenu())
    {
        mouseDownResult = false;
        selectWithModifiers (s, e.mods);

        // A click on the layer shows its sound even when the selection stayed as it was.
        if (isLastSelected())
            showSoundInContext();
    }

    // A right click skipped the branch above, so the menu opens without changing the selection.
    if (pressWasOnSlider (e) || ! unmoved || ! e.mods.isRightButtonDown())
        return;

    openLayerMenu();
}

void SoundSetupLayerEditor::openLayerMenu()
{
    juce::PopupMenu menu;
    menu.addItem (duplicateLayerId, "duplicate layer");
    // The choice may arrive after the row or the layer has been deleted, so the callback holds
    // both weakly and tests them before use.
    juce::Component::SafePointer<SoundSetupLayerEditor> safeThis (this);
    juce::WeakReference<routing::AudioItem> target (layer);

    gui::UserChoices::getCurrent().showMenu (menu, [safeThis, target] (int chosen)
    {
        auto* row = safeThis.getComponent();
        auto* item = target.get();

        if (row == nullptr || item == nullptr || chosen != duplicateLayerId)
            return;

        // The list is looked up when the choice arrives, not when the menu opens. The transaction
        // also begins only here, so a menu closed without a choice adds no history step.
        item->duplicate (dynamic_cast<routing::AudioItemList*> (item->getList()),
                         core::HistorySource::beginNewTransaction ("duplicate layer", row));
    });
}

} // namespace tarq::editors
