// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXEditorII.h"

#include "MultiFXGUI.h"

#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

// Shows one effect's editor under a top row and lays the settings rows over it while the effect's
// editor flag is set. The gear does not switch itself: a click flips the flag on the effect, and
// the effect's change message leads to update(), which sets the gear and the overlay from the
// flag. The constructor ends with the same update(), so an editor opened while the flag is set
// starts with the overlay showing.
MultiFXEditorII::BackDrop::BackDrop()
{
    setComponentID ("backdrop");
    setAlpha (0.8f);
}

void MultiFXEditorII::BackDrop::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

//==============================================================================
MultiFXEditorII::MultiFXEditorII (fx::MultiFXChainElement& e, std::unique_ptr<juce::Component> editorComponent)
    : effect (&e),
      editor (std::move (editorComponent))
{
    setComponentID ("MultiFXEditorII");

    if (auto* list = e.getPresetList())
    {
        presets = std::make_unique<gui::PresetListGUI> (*list);
        presets->setComponentID ("presets");
        addAndMakeVisible (*presets);
    }

    // From here on editor is non-null, which getEditorComponent() and resized() rely on.
    if (editor == nullptr)
        editor = std::make_unique<MultiFXEditor> (e);

    if (editor->getComponentID().isEmpty())
        editor->setComponentID ("editor");

    // The effect's editor sits below the top row.
    if (const auto inner = gui::ContextEditor::getMinimumHeight (*editor); inner > 0)
        gui::ContextEditor::setMinimumHeight (*this, inner + gui::TobbelLook::getInstance()->rowHeight);

    addAndMakeVisible (*editor);

    gear.setComponentID ("gear");
    gear.setClickingTogglesState (false);
    gear.addListener (this);
    addAndMakeVisible (gear);

    addChildComponent (backDrop);
    properties.setComponentID ("properties");
    addChildComponent (properties);

    e.addChangeListener (this);
    update();
}

MultiFXEditorII::~MultiFXEditorII()
{
    if (auto* e = effect.get())
        e->removeChangeListener (this);

    gear.removeListener (this);
}

void MultiFXEditorII::buttonClicked (juce::Button* button)
{
    if (button == &gear)
        if (auto* e = effect.get())
            e->toggleEditorFlag();
}

void MultiFXEditorII::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void MultiFXEditorII::update()
{
    auto* e = effect.get();
    const auto show = e != nullptr && e->getEditorFlag();

    if (gear.getToggleState() != show)
    {
        gear.setToggleState (show, juce::dontSendNotification);
        gear.repaint();
    }

    // The panel's visibility doubles as the record of the last state, so there is no second flag
    // to keep in step.
    if (show == properties.isVisible())
        return;

    // Filled once as the overlay opens: later messages leave the rows alone.
    properties.clear();

    // show implies a living effect, so e needs no test; on closing, the panel stays empty.
    if (show)
        e->addToPropertyPanel (properties);

    backDrop.setVisible (show);
    properties.setVisible (show);

    if (show)
    {
        // The order matters: the rows have to end up above the backdrop, and they alone take the
        // keyboard focus.
        backDrop.toFront (false);
        properties.toFront (true);
    }
}

void MultiFXEditorII::resized()
{
    const auto h = gui::TobbelLook::getInstance()->rowHeight;
    gear.setBounds (0, 0, h, h);

    if (presets != nullptr)
        presets->setBounds (h, 0, juce::jmax (0, getWidth() - h), h);

    const juce::Rectangle<int> body (0, h, getWidth(), juce::jmax (0, getHeight() - h));
    // The three share one rectangle, so the overlay covers the editor but leaves the gear free to
    // close it.
    editor->setBounds (body);
    backDrop.setBounds (body);
    properties.setBounds (body);
}

} // namespace tarq::editors
