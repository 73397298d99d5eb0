// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioItemListComp.h"
#include "ClassicParametersEditor.h"
#include "TobbelLoopGUI.h"

#include "Tarqlib/fx/MultiFxRenderThread.h"
#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ZoomerViewPort.h"
#include "Tarqlib/sampler/TobbelSound.h"

namespace tarq::editors
{

/** The editor of a sound: its sample and loop (a TobbelLoopGUI) in a zoomer, and below it the
    play parameters (volume, pan, pitch), the play mode, "x-fade", "reversed" and "phaseFlip".
    "keytrack" switches key tracking as one undo step. The zoom and scroll position live in the
    sound's "guistate": stored before the view leaves the zoomer, read at every binding. Over a
    sound without audio it says "no sample loaded". It refuses effects; audio files dropped on
    the wave view load into the sound. Holds the sound weakly.

    The sound's preset bar, its effect chain's list and the progress of its chain's render are
    kept bound to the sound, for the editor around this one to place; they are not children of
    this editor. [message thread] */
class TobbelSoundGUI : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ChangeListener,
                       public juce::ChangeBroadcaster,
                       public gui::GrandvoDragAndDropTarget
{
public:
    explicit TobbelSoundGUI (sampler::TobbelSound& sound);
    ~TobbelSoundGUI() override;

    /** Binds another sound (null: only unbinds); the same sound does nothing. */
    void setSound (sampler::TobbelSound* sound);
    sampler::TobbelSound* getSound() const                      { return sound.get(); }

    gui::ZoomerViewPort& getZoomer() noexcept                   { return zoomer; }
    TobbelLoopGUI* getLoopView() const                          { return loopView.get(); }
    ClassicParametersEditor* getPlayParametersEditor() const    { return controls != nullptr ? controls->playParameters.get() : nullptr; }
    juce::Component* getSlider (int index) const;               // 0 mode, 1 x-fade, 2 reversed, 3 phaseFlip
    juce::TextButton& getKeytrackButton() noexcept              { return keytrackButton; }
    juce::Label& getNameLabel() noexcept                        { return nameLabel; }
    AudioItemListComp& getChainList() noexcept                  { return chainList; }

    /** The bound sound's preset bar and render progress (null while unbound); not children. */
    gui::PresetListGUI* getPresetBar() const                    { return presetBar.get(); }
    fx::MultiFxRenderThreadProgressComp* getRenderProgress() const { return renderProgress.get(); }

    /** Whether the chain had effects when the chain list's width last called for a new layout:
        a non-empty chain while the list is under 100 pixels wide, or an empty one while it is
        over 100. */
    bool isChainShown() const noexcept                          { return chainShown; }

    /** Whether the bound sound has audio loaded. */
    bool hasAudio() const;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;

private:
    struct Controls
    {
        explicit Controls (sampler::TobbelSound& s);

        std::unique_ptr<ClassicParametersEditor> playParameters;
        gui::ParameterSlider mode;
        gui::ToolbarSlider crossfade;
        gui::ParameterSlider reversed;
        gui::ParameterSlider phaseFlip;
    };

    void unbind();
    void soundChanged();
    void restoreZoom();

    juce::WeakReference<sampler::TobbelSound> sound;
    gui::ZoomerViewPort zoomer;
    std::unique_ptr<TobbelLoopGUI> loopView;
    std::unique_ptr<Controls> controls;
    juce::TextButton keytrackButton { "keytrack" };
    juce::Label nameLabel;
    AudioItemListComp chainList { nullptr, false };     // kept bound; not a child
    std::unique_ptr<gui::PresetListGUI> presetBar;                      // kept bound; not a child
    std::unique_ptr<fx::MultiFxRenderThreadProgressComp> renderProgress;  // kept bound; not a child
    bool chainShown = false;
    bool restorePending = false;    // the stored zoom waits for the view to settle

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TobbelSoundGUI)
};

} // namespace tarq::editors
