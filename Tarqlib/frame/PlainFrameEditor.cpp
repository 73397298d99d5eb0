// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainFrameEditor.h"

#include "Product.h"
#include "TarqFrame.h"

namespace tarq::frame
{

PlainFrameEditor::PlainFrameEditor (TarqFrame& frameToUse)
    : juce::AudioProcessorEditor (frameToUse), frame (frameToUse)
{
    if (auto* product = frame.getProduct())
    {
        mainComponent = product->createMainComponent();

        if (mainComponent != nullptr)
            addAndMakeVisible (*mainComponent);
    }

    // Setting the limits resizes the (still empty) editor, and every resize is stored in the
    // frame: the size to open at is taken first.
    const auto width = juce::jmax (300, frame.getGuiWidth());
    const auto height = juce::jmax (200, frame.getGuiHeight());
    setResizable (true, true);
    setResizeLimits (300, 200, 8192, 8192);
    setSize (width, height);
}

PlainFrameEditor::~PlainFrameEditor()
{
    // Views below look the services up while they go.
    mainComponent.reset();
}

core::TarqHistory* PlainFrameEditor::getHistory()
{
    return &frame.getHistory();
}

juce::CriticalSection& PlainFrameEditor::getLock()
{
    return frame.getLock();
}

juce::XmlElement* PlainFrameEditor::getUIState()
{
    if (auto* product = frame.getProduct())
        return &product->getUIState().getElement();

    return nullptr;
}

gui::ContextEditorManager* PlainFrameEditor::getContextEditorManager()
{
    return &frame.getContextEditorManager();
}

void PlainFrameEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PlainFrameEditor::resized()
{
    frame.setGuiSize (getWidth(), getHeight());

    if (mainComponent != nullptr)
        mainComponent->setBounds (getLocalBounds());
}

} // namespace tarq::frame
