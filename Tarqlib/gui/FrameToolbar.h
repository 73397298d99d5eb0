// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconButton.h"
#include "MiniHistoryGUI.h"
#include "ParameterSlider.h"
#include "PresetListGUI.h"

#include "Tarqlib/frame/TarqFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The strip across the top of the editor with what every product shares: the power switch, the
    settings button (it opens the product's settings panel "AdvancedSettings" in the slot
    "product"), the preset bar of the product's presets, the undo/redo panel, the help switch and
    the logo. Narrow editors get two rows: the buttons and the history above, the preset bar
    below. Products derive their toolbars from it. [message thread]
*/
class FrameToolbar : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener
{
public:
    /** The frame must outlive the toolbar (it owns the editor that owns the toolbar). */
    explicit FrameToolbar (frame::TarqFrame& frame);
    ~FrameToolbar() override;

    /** 1 or 2: two rows when there is a preset bar and the width (0: the parent's, or the
        monitor's without a parent) is below getButtonSlotCount() × rowHeight × 2. */
    int getRowCount (int width) const;

    /** The square button places the toolbar needs in one row. */
    virtual int getButtonSlotCount() const                  { return 8; }

    /** getRowCount (width) × rowHeight × 1.2, truncated: 28 for one row, 57 for two. */
    virtual int getPreferredHeight (int width) const;

    MiniHistoryGUI& getHistoryPanel() noexcept              { return historyPanel; }
    PresetListGUI* getPresetBar() const noexcept            { return presetBar.get(); }
    juce::PropertyPanel* getSettingsPanel() const           { return settingsPanel.getComponent(); }
    IconButton& getSettingsButton() noexcept                { return settingsButton; }
    IconButton& getLogoButton() noexcept                    { return logoButton; }
    ToolbarSlider& getPowerSwitch() noexcept                { return *powerSwitch; }
    ToolbarSlider& getHelpSwitch() noexcept                 { return *helpSwitch; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }

private:
    /** The parent's width, else the width of the monitor that holds the toolbar, else 0. */
    int getReferenceWidth() const;
    bool isSettingsPanelShown() const;
    void toggleSettingsPanel();

    juce::WeakReference<frame::TarqFrame> frame;
    MiniHistoryGUI historyPanel;
    std::unique_ptr<PresetListGUI> presetBar;
    juce::Component::SafePointer<juce::PropertyPanel> settingsPanel;
    IconButton settingsButton { "gear" };
    IconButton logoButton { "logo3" };
    std::unique_ptr<ToolbarSlider> powerSwitch;
    std::unique_ptr<ToolbarSlider> helpSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameToolbar)
};

} // namespace tarq::gui
