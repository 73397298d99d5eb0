// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::frame
{
class PresetListBase;
}

namespace tarq::fx
{
class MultiFXChain;
}

namespace tarq::gui
{
class BevelOverlayComp;
class ContextEditorManagerScene;
class ListCompViewPort;
class PresetListGUI;
class SimpleStrecher;
}

namespace tarq::editors
{

class MultiFxChainUI;
class VromVoiceGroupChooser;

/** The editor of one pad: its name, its preset bar and its voice group in a top row, and below
    them, in the stretcher "PadEdtior" (the UI-state key of its proportions), the pad's layers
    above its effect chain "padFX".

    The pad is given with the parts the editor shows, all owned by the pad; the editor holds the
    pad weakly and shows nothing of it once it has gone (its children hold their own weak
    references). The pad's scene of the context area, when given, is where its layers show their
    sounds. [message thread]
*/
class VromPadEditor : public gui::AudioItemComp
{
public:
    /** What the editor shows of a pad. */
    struct Parts
    {
        routing::AudioItem& pad;
        core::ListReadInterface& layers;
        fx::MultiFXChain& chain;
        routing::AudioItemClient& voiceGroup;
        frame::PresetListBase& presets;
        gui::ContextEditorManagerScene* contextStack = nullptr;
    };

    explicit VromPadEditor (const Parts& parts);
    ~VromPadEditor() override;

    routing::AudioItem* getPad() const                      { return pad.get(); }

    /** The pad's scene of the context area, or null (none given, or it has gone). */
    gui::ContextEditorManagerScene* getContextStack() const;

    gui::PresetListGUI& getPresetBar() noexcept             { return *presetBar; }
    VromVoiceGroupChooser& getVoiceGroupChooser() noexcept  { return *voiceGroupChooser; }
    gui::SimpleStrecher& getStretcher() noexcept            { return *stretcher; }
    gui::ListCompViewPort& getLayerList() noexcept          { return *layerList; }
    MultiFxChainUI& getChainView() noexcept                 { return *chainView; }
    gui::BevelOverlayComp& getOverlay() noexcept            { return *overlay; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** Hands the resize notices of the watched children to childResized(). */
    struct SizeWatcher : public juce::ComponentListener
    {
        explicit SizeWatcher (VromPadEditor& e) : editor (e) {}
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                editor.childResized (c);
        }
        VromPadEditor& editor;
    };

    void childResized (juce::Component& component);

    juce::WeakReference<routing::AudioItem> pad;
    std::unique_ptr<gui::PresetListGUI> presetBar;
    std::unique_ptr<VromVoiceGroupChooser> voiceGroupChooser;
    std::unique_ptr<gui::SimpleStrecher> stretcher;
    gui::ListCompViewPort* layerList = nullptr;     // owned by the stretcher
    MultiFxChainUI* chainView = nullptr;            // owned by the stretcher
    std::unique_ptr<gui::BevelOverlayComp> overlay;
    struct SceneRef;
    std::unique_ptr<SceneRef> contextStack;

    SizeWatcher sizeWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPadEditor)
};

} // namespace tarq::editors
