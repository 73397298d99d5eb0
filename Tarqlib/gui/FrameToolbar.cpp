// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameToolbar.h"

#include "LayoutSlotProvider.h"
#include "TobbelLook.h"
#include "Translate.h"

#include "Tarqlib/frame/Product.h"

namespace tarq::gui
{

// Builds the shared controls from the frame and its product, lays them out in one or two rows, and
// opens or closes the product's settings panel. The presence of a preset bar and the reference
// width decide the row count, which both getPreferredHeight() and resized() follow, so the height
// a host asks for fits the layout. The settings button mirrors what the layout slot holds: the
// slot's store is asked whether the product's panel is there, and the button's own state counts
// when no slot provider is found.
FrameToolbar::FrameToolbar (frame::TarqFrame& hostingFrame)
    : frame (&hostingFrame), historyPanel (hostingFrame.getHistory())
{
    auto* product = hostingFrame.getProduct();

    if (auto* list = product != nullptr ? product->getPresetList() : nullptr)
        presetBar = std::make_unique<PresetListGUI> (*list);

    powerSwitch = std::make_unique<ToolbarSlider> (&hostingFrame.getPower(), juce::String(), false);
    addAndMakeVisible (*powerSwitch);
    helpSwitch = std::make_unique<ToolbarSlider> (&hostingFrame.getShowHelp(), juce::String(), false);
    addAndMakeVisible (*helpSwitch);

    const Translate::Values noValues;
    logoButton.setTooltip (Translate::getInstance()->translateDefault (15, noValues));
    settingsButton.setTooltip (Translate::getInstance()->translateDefault (16, noValues));

    addAndMakeVisible (settingsButton);
    settingsButton.addListener (this);
    settingsButton.setComponentID ("GlobalSettings");

    if (presetBar != nullptr)
        addAndMakeVisible (*presetBar);

    // A JUCE component starts out invisible, and resized() skips the history panel unless it is
    // visible, so a panel not added here takes no part in the layout.
    if (hostingFrame.showsHistoryButtons())
        addAndMakeVisible (historyPanel);

    addAndMakeVisible (logoButton);
    logoButton.setComponentID ("AboutButton");

    hostingFrame.addChangeListener (this);
    repaint();
}

FrameToolbar::~FrameToolbar()
{
    // The frame is held weakly, so one that is already gone is not called.
    if (auto* f = frame.get())
        f->removeChangeListener (this);

    settingsButton.removeListener (this);
}

int FrameToolbar::getReferenceWidth() const
{
    // The parent's width is used, not the toolbar's own, so the row count can be worked out before
    // the toolbar has been given bounds.
    if (auto* parent = getParentComponent())
        return parent->getWidth();

    // Headless: no display answers, and the width counts as 0.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea.getWidth();

    return 0;
}

int FrameToolbar::getRowCount (int width) const
{
    if (presetBar == nullptr)
        return 1;

    const auto w = width != 0 ? width : getReferenceWidth();

    // With no known width the toolbar settles for one row.
    if (w == 0)
        return 1;

    // With 8 slots and a row height of 24 the limit is 8 × 24 × 2 = 384: a width of 383 gives two
    // rows, 384 gives one.
    return w < getButtonSlotCount() * TobbelLook::getInstance()->rowHeight * 2 ? 2 : 1;
}

int FrameToolbar::getPreferredHeight (int width) const
{
    // Truncated after multiplying, so two rows are not exactly twice one: at a row height of 24,
    // 28.8 becomes 28 and 57.6 becomes 57.
    return (int) ((double) (getRowCount (width) * TobbelLook::getInstance()->rowHeight) * 1.2);
}

void FrameToolbar::paint (juce::Graphics& g)
{
    g.fillAll (TobbelLook::getInstance()->baseColour);
}

void FrameToolbar::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto reference = getReferenceWidth();
    // The same test as getRowCount (0), on the reference width; the two must change together, or
    // the height and the layout disagree.
    const auto twoRows = presetBar != nullptr && reference != 0
                         && reference < getButtonSlotCount() * TobbelLook::getInstance()->rowHeight * 2;

    if (twoRows)
    {
        // The upper row's height is also the side of its square buttons. A height of 57 gives 28,
        // and the preset bar below a laid-out history panel gets the remaining 29.
        const auto r = h / getRowCount (0);
        powerSwitch->setBounds (0, 0, r, r);
        settingsButton.setBounds (powerSwitch->getRight(), 0, r, r);
        logoButton.setBounds (w - r, 0, r, r);

        // The help switch sits left of the logo; the history panel ends at it.
        helpSwitch->setBounds (logoButton.getX() - r, 0, r, r);

        if (historyPanel.isVisible())
            historyPanel.setBounds (settingsButton.getRight(), 0, helpSwitch->getX() - settingsButton.getRight(), r);

        // A history panel that was never laid out has empty bounds: the preset bar then starts at the top.
        const auto top = historyPanel.getBottom();
        presetBar->setBounds (0, top, w, h - top);
        return;
    }

    powerSwitch->setBounds (0, 0, h, h);
    settingsButton.setBounds (powerSwitch->getRight(), 0, h, h);

    if (presetBar != nullptr)
        presetBar->setBounds (settingsButton.getRight(), 0, TobbelLook::getInstance()->widthUnit * 14, h);

    const auto x = presetBar != nullptr ? presetBar->getRight() : settingsButton.getRight();

    // The history panel fills what lies between the left group and the two squares at the right.
    // Without a preset bar, 800 by 28 gives x = 56 and a width of 800 - 56 - 56 = 688.
    if (historyPanel.isVisible())
        historyPanel.setBounds (x, 0, w - 2 * h - x, h);

    helpSwitch->setBounds (w - 2 * h, 0, h, h);
    logoButton.setBounds (w - h, 0, h, h);
}

bool FrameToolbar::isSettingsPanelShown() const
{
    auto* f = frame.get();
    auto* provider = LayoutSlotProvider::findFor (const_cast<FrameToolbar*> (this));
    auto* store = provider != nullptr ? provider->getStore() : nullptr;

    // The owner is compared because other content can sit in the same slot; toggleSettingsPanel()
    // passes the product as owner when it shows the panel.
    return f != nullptr && store != nullptr && f->getProduct() != nullptr
        && store->getOwner() == f->getProduct() && store->getComponent() != nullptr;
}

void FrameToolbar::parentHierarchyChanged()
{
    // The provider is looked up through the parents, so the button can be matched to the slot once
    // the toolbar sits below one. Until then it keeps its state.
    if (LayoutSlotProvider::findFor (this) == nullptr)
        return;

    const auto shown = isSettingsPanelShown();

    if (settingsButton.getToggleState() != shown)
        settingsButton.setToggleStateSilently (shown);
}

void FrameToolbar::buttonClicked (juce::Button* button)
{
    if (button == &settingsButton)
        toggleSettingsPanel();
}

void FrameToolbar::toggleSettingsPanel()
{
    auto* f = frame.get();
    auto* product = f != nullptr ? f->getProduct() : nullptr;
    auto* provider = LayoutSlotProvider::findFor (this);

    // The panel may have been closed elsewhere (its backdrop): the button then opens it again
    // instead of closing whatever else the slot shows.
    const auto open = provider != nullptr ? ! isSettingsPanelShown() : ! settingsButton.getToggleState();
    settingsButton.setToggleStateSilently (open);

    if (product == nullptr)
        return;

    if (open)
    {
        // The SafePointer reads null once the panel has been deleted, and the next opening then
        // builds a new one from the product.
        if (settingsPanel == nullptr)
        {
            auto panel = std::make_unique<juce::PropertyPanel>();
            panel->setComponentID ("AdvancedSettings");
            product->addToPropertyPanel (*panel);

            if (panel->getCachedComponentImage() == nullptr)
                panel->setBufferedToImage (true);

            // Taken before the move below, which gives the panel's ownership away and empties the
            // unique_ptr.
            settingsPanel = panel.get();

            if (provider != nullptr)
                provider->showInNamedSlot (std::move (panel), product, "product", juce::BorderSize<int> (10));
        }

        // Checked again because the panel may be gone by now: without a provider nobody took it
        // over, and it died with the block above.
        if (auto* panel = settingsPanel.getComponent())
        {
            const auto textColour = TobbelLook::getInstance()->textColour;
            panel->setOpaque (false);

            for (auto* child : panel->getChildren())
            {
                child->setOpaque (false);
                child->setColour (juce::PropertyComponent::labelTextColourId, textColour);
            }
        }

        return;
    }

    // A null component empties the slot.
    if (provider != nullptr)
        provider->showInNamedSlot (nullptr, this, "product", {});
}

} // namespace tarq::gui
