// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPadEditor.h"

#include "MultiFxChainUI.h"
#include "VoiceGroupViews.h"

#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Defined here because a weak reference needs the complete scene type, which the header only
// declares.
struct VromPadEditor::SceneRef
{
    juce::WeakReference<gui::ContextEditorManagerScene> scene;
};

VromPadEditor::VromPadEditor (const Parts& parts)
    : gui::AudioItemComp (parts.pad),
      pad (&parts.pad),
      contextStack (std::make_unique<SceneRef>())
{
    contextStack->scene = parts.contextStack;

    // The row's own buttons are not part of this editor.
    getMuteButton().setVisible (false);
    getSoloButton().setVisible (false);
    getDeleteButton().setVisible (false);

    if (auto* label = getNameLabel())
    {
        label->setComponentID ("name");
        label->setJustificationType (juce::Justification::centred);
    }

    presetBar = std::make_unique<gui::PresetListGUI> (parts.presets);
    presetBar->setComponentID ("presets");
    voiceGroupChooser = std::make_unique<VromVoiceGroupChooser> (&parts.voiceGroup, "pad-voice-group");
    voiceGroupChooser->setComponentID ("voicegroup");

    // The ID is the key for the stored proportions, so it has to stay exactly as written.
    stretcher = std::make_unique<gui::SimpleStrecher> (true, false);
    stretcher->setComponentID ("PadEdtior");

    auto layers = std::make_unique<gui::ListCompViewPort> (parts.layers, 0);
    layers->setComponentID ("layers");
    // Taken before the move below, after which the local pointer is empty. It stays valid as long
    // as the stretcher keeps the list.
    layerList = layers.get();

    auto chain = std::make_unique<MultiFxChainUI> (parts.chain);
    chain->setComponentID ("padFX");
    chain->getTitleButton().setButtonText ("padFX");
    chainView = chain.get();

    stretcher->addComponent (std::move (layers), -0.2, -0.8, -0.8, false, false);
    stretcher->addComponent (std::move (chain), -0.2, -0.8, -0.2, false, false);

    overlay = std::make_unique<gui::BevelOverlayComp>();
    overlay->setComponentID ("overlay");
    overlay->setAlwaysOnTop (true);

    addAndMakeVisible (*presetBar);
    addAndMakeVisible (*voiceGroupChooser);
    addAndMakeVisible (*stretcher);
    addAndMakeVisible (*overlay);

    chainView->addComponentListener (&sizeWatcher);
    resized();
    // Holds because paint() fills the whole area.
    setOpaque (true);
}

// The watcher is the last member and so dies first, before the stretcher that owns the chain.
// Without this call the chain would keep a pointer to a dead listener.
VromPadEditor::~VromPadEditor()
{
    chainView->removeComponentListener (&sizeWatcher);
}

gui::ContextEditorManagerScene* VromPadEditor::getContextStack() const
{
    return contextStack->scene.get();
}

// resized() can resize the chain and so lead back here. The round ends because setting unchanged
// bounds sends no notice.
void VromPadEditor::childResized (juce::Component& component)
{
    if (&component == chainView)
        resized();
}

void VromPadEditor::resized()
{
    const int w = getWidth(), hgt = getHeight();

    if (w <= 0 || hgt <= 0)
        return;

    // Truncated to whole pixels: a row height of 18 gives 21.6, hence 21.
    const int h = (int) (gui::TobbelLook::getInstance()->rowHeight * 1.2);
    overlay->setBounds (getLocalBounds());

    if (auto* label = getNameLabel())
        label->setBounds (0, 0, 75, h);

    // The name takes 75 pixels and the other two share the rest, with an odd pixel going to the
    // chooser. At a width of 400, the presets get 162 from x = 75 and the chooser 163 from x =
    // 237.
    const int presetWidth = (w - 75) / 2;
    presetBar->setBounds (75, 0, presetWidth, h);
    voiceGroupChooser->setBounds (75 + presetWidth, 0, w - presetWidth - 75, h);
    stretcher->setBounds (0, h, w, hgt - h);
}

void VromPadEditor::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

} // namespace tarq::editors
