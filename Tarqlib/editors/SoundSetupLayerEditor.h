// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{
class BevelOverlayComp;
class PresetListGUI;
}

namespace tarq::sampler
{
class SamplerSoundSourceProvider;
class SoundSetup;
class TobbelSound;
}

namespace tarq::editors
{

class AudioItemClientDropdown;
class ContextModulationConnectionsListGUI;
class ModulationSourceListGUI;
class MultiFxChainUI;
class SamplerSoundSourceProviderUI;
class VromVoiceGroupChooser;

/** The row of one layer of a pad in the pad editor's list. Collapsed (the header and the sample
    strip under a dark veil) while the layer is not selected; expanded while it is, with the
    modulation sources and connections of the layer, its "voiceFX" and "layerFX" chains, its voice
    group and its output.

    The height follows the children: it is set only when it differs, and the resize notices that
    the row's own layout causes are ignored, so one change settles in one pass. The layer's sound
    is shown in the context area when the layer becomes the last selected one or its sound is
    replaced meanwhile, on the scene of the layer's own pad, never on other change messages.

    Holds the layer weakly and takes no lock; it adds no timer. [message thread]
*/
class SoundSetupLayerEditor : public gui::AudioItemComp
{
public:
    explicit SoundSetupLayerEditor (sampler::SoundSetup& layer);
    ~SoundSetupLayerEditor() override;

    sampler::SoundSetup* getLayer() const;

    /** Shows the expanded part only while the layer is selected, then sets the height when it
        differs (else only lays out). */
    void updateHeight();

    /** The height the layer's state and the children's heights ask for. */
    int getWantedHeight() const;

    /** How often updateHeight() changed the height (a test's view of the settling). */
    int getHeightChanges() const noexcept                   { return heightChanges; }

    juce::Component& getPredelayControl() noexcept          { return *predelayControl; }
    gui::PresetListGUI& getPresetBar() noexcept             { return *presetBar; }
    juce::Component& getSourceStrip() noexcept              { return *sourceStrip; }
    MultiFxChainUI& getVoiceFXView() noexcept               { return *voiceFXView; }
    MultiFxChainUI& getLayerFXView() noexcept               { return *layerFXView; }
    VromVoiceGroupChooser& getVoiceGroupChooser() noexcept  { return *voiceGroupChooser; }
    AudioItemClientDropdown& getOutputChooser() noexcept    { return *outputChooser; }
    ModulationSourceListGUI& getSourceList() noexcept       { return *sourceList; }
    ContextModulationConnectionsListGUI& getConnectionList() noexcept  { return *connectionList; }
    gui::BevelOverlayComp& getOverlay() noexcept            { return *overlay; }

    /** Shows the layer's sound in the context area: on the scene of the pad editor above the
        row, made active, else on the active scene of the manager above. */
    void showSoundInContext();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    class LayerModulations;

    /** Hands the resize notices of the watched children to childResized(). */
    struct SizeWatcher : public juce::ComponentListener
    {
        explicit SizeWatcher (SoundSetupLayerEditor& e) : editor (e) {}
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                editor.childResized (c);
        }
        SoundSetupLayerEditor& editor;
    };

    void childResized (juce::Component& component);
    void followSelection();
    void openLayerMenu();

    juce::WeakReference<routing::AudioItem> layer;
    std::unique_ptr<LayerModulations> modulations;
    std::unique_ptr<gui::PresetListGUI> presetBar;
    std::unique_ptr<juce::Component> predelayControl;
    std::unique_ptr<juce::Component> sourceStrip;
    std::unique_ptr<MultiFxChainUI> voiceFXView, layerFXView;
    std::unique_ptr<VromVoiceGroupChooser> voiceGroupChooser;
    std::unique_ptr<gui::BevelOverlayComp> overlay;
    std::unique_ptr<AudioItemClientDropdown> outputChooser;
    std::unique_ptr<ModulationSourceListGUI> sourceList;
    std::unique_ptr<ContextModulationConnectionsListGUI> connectionList;

    juce::WeakReference<routing::AudioItem> shownSound;     // the sound last put into the context area
    juce::WeakReference<sampler::SamplerSoundSourceProvider> watchedProvider;
    bool wasLastSelected = false;
    bool placedInPadEditor = false;
    bool layingOut = false;
    int heightChanges = 0;

    SizeWatcher sizeWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSetupLayerEditor)
};

} // namespace tarq::editors
