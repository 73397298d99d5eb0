// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationConnectionGUI.h"

#include "HoverRules.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/MidiModulationConnection.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationTarget.h"

namespace tarq::editors
{

namespace
{
    // A connection can lack either end; the icon name is then empty instead of read through a null
    // pointer.
    juce::String iconOf (modulation::ModulationNode* node)
    {
        return node != nullptr ? node->getIconName() : juce::String();
    }
}

ModulationConnectionGUI::ModulationConnectionGUI (modulation::ModulationConnection& c)
    : lagSlider (&c.getSpeedParameter(), "lag", false),
      sourceIcon (iconOf (c.getSource())),
      targetIcon (iconOf (c.getTarget())),
      sourceName (c.getSource() != nullptr ? c.getSource()->getName() : juce::String()),
      muteButton (&c),
      depthSlider (&c.getDepthParameter(), "depth", false),
      connection (&c),
      source (c.getSource())
{
    targetIcon.setComponentID ("targeticon");
    lagSlider.setComponentID ("lag");
    deleteButton.setComponentID ("delete");
    sourceIcon.setComponentID ("sourceicon");
    polyButton.setComponentID ("poly");
    voiceConstantButton.setComponentID ("voiceconstant");
    depthSlider.setComponentID ("depth");
    muteButton.setComponentID ("mute");
    sourceName.setComponentID ("sourcename");

    if (auto* t = c.getTarget())
        targetIcon.setTooltip (t->getDisplayName());

    // Hovering any child counts as hovering the row (the handlers below are idempotent).
    addMouseListener (this, true);
    // Changes of the connection and of its source both arrive in changeListenerCallback, which
    // calls refresh whichever of them sent the message.
    c.addChangeListener (this);

    if (auto* s = source.get())
        s->addChangeListener (this);

    addAndMakeVisible (targetIcon);
    addAndMakeVisible (lagSlider);
    addAndMakeVisible (deleteButton);
    deleteButton.addListener (this);
    addAndMakeVisible (sourceIcon);
    sourceIcon.addListener (this);
    addAndMakeVisible (polyButton);
    polyButton.addListener (this);
    addAndMakeVisible (voiceConstantButton);
    voiceConstantButton.addListener (this);
    addAndMakeVisible (depthSlider);
    addAndMakeVisible (muteButton);
    muteButton.addListener (this);
    addAndMakeVisible (sourceName);
    sourceName.addListener (this);

    // Only the height is fixed here, to one row; position and width stay as they are for the owner
    // to set.
    setBounds (getX(), getY(), getWidth(), gui::TobbelLook::getInstance()->rowHeight);
    refresh();
}

ModulationConnectionGUI::~ModulationConnectionGUI()
{
    // If the row goes while the pointer is over it, no mouseExit will follow, so the highlight has
    // to be taken back here, while the connection can still be reached.
    setLit (false);

    if (auto* c = connection.get())
        c->removeChangeListener (this);

    if (auto* s = source.get())
        s->removeChangeListener (this);

    removeMouseListener (this);
}

modulation::ModulationConnection* ModulationConnectionGUI::getConnection() const
{
    return connection.get();
}

void ModulationConnectionGUI::resized()
{
    const auto a = gui::TobbelLook::getInstance()->rowHeight;
    // Six square cells are set aside and the rest is split between the name, depth and lag. With a
    // width of 400 and a row height of 20, each gets (400 - 120) / 3 = 93 pixels.
    const auto w = getWidth();
    // Narrow rows (an effect row in a slim column) give the name and the sliders nothing.
    const auto b = nonNegative ((int) ((w - 6 * a) / 3));
    int x = 0;

    // Advances x by each width, so the order of the calls below is the order from left to right.
    const auto place = [&] (juce::Component& c, int width)
    {
        c.setBounds (x, 0, width, a);
        x += width;
    };

    place (targetIcon, a);
    place (sourceIcon, a);
    place (sourceName, b);
    place (muteButton, a);
    place (polyButton, a);
    place (depthSlider, b);
    place (lagSlider, b);
    place (voiceConstantButton, a);
    // Pinned to the right edge instead of following x, so the pixels lost in the division end up
    // in front of it. In the 400 pixel example the other cells end at 379 and this one starts at
    // 380.
    deleteButton.setBounds (w - a, 0, a, a);
}

void ModulationConnectionGUI::paint (juce::Graphics& g)
{
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                     gui::TobbelLook::getInstance()->baseColour, 5.0f);
}

void ModulationConnectionGUI::paintOverChildren (juce::Graphics& g)
{
    // Asks the connection, not lit, so the row also shows a highlight that was set from elsewhere.
    if (auto* c = connection.get(); c != nullptr && c->isHighlighted())
        paintHoverHighlight (g, *this);
}

void ModulationConnectionGUI::setLit (bool shouldLight)
{
    // Mouse events can arrive twice, for the row and through its own listener. This check drops
    // the repeats, and it also keeps a row that never lit the connection from clearing a highlight
    // set by something else.
    if (shouldLight == lit)
        return;

    lit = shouldLight;

    if (auto* c = connection.get())
        c->setHighlighted (shouldLight);
}

void ModulationConnectionGUI::mouseEnter (const juce::MouseEvent&)
{
    setLit (true);
}

void ModulationConnectionGUI::mouseExit (const juce::MouseEvent& e)
{
    // The row listens to its children too, so this also runs when the pointer passes from one
    // child to another. Only a pointer outside the whole row ends the highlight.
    if (! pointerIsInside (*this, e))
        setLit (false);
}

void ModulationConnectionGUI::buttonClicked (juce::Button* button)
{
    auto* c = connection.get();

    if (c == nullptr)
        return;

    // Clicks on the mute button arrive here as well and match no branch; that button was handed
    // the connection itself in the constructor.
    if (button == &deleteButton)
    {
        // Without a history there is no undo for the removal: the row leaves the connection alone.
        if (core::HistorySource::findHistory (this) != nullptr)
            c->moveToTrash (core::HistorySource::beginNewTransaction ("remove modulation", this));
    }
    else if (button == &sourceIcon || button == &sourceName)
    {
        // The source is taken from the connection at the time of the click, so a replaced source
        // shows its own editor.
        if (auto* s = c->getSource())
            static_cast<gui::ContextEditorSource&> (*s).mouseDown (static_cast<juce::Component*> (this));
    }
    else if (button == &polyButton)
    {
        // Only the connection is changed here. The button's toggle state follows in refresh, which
        // reads it back from the connection.
        c->setPolyphonic (! c->isPolyphonic());
    }
    else if (button == &voiceConstantButton)
    {
        c->setVoiceConstant (! c->isVoiceConstant());
    }
}

void ModulationConnectionGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void ModulationConnectionGUI::refresh()
{
    auto* c = connection.get();
    auto* s = c != nullptr ? c->getSource() : nullptr;
    auto* t = c != nullptr ? c->getTarget() : nullptr;

    // The connection may have been given another source or have lost it. The listener moves along
    // with it: the old source is released first, since the reference to it is overwritten just
    // after. If the old source has already been deleted, there is nothing to unregister from.
    if (s != source.get())
    {
        if (auto* old = source.get())
            old->removeChangeListener (this);

        source = s;

        if (s != nullptr)
        {
            s->addChangeListener (this);
            sourceIcon.setIconName (s->getIconName());
        }
    }

    // With the connection or either end missing, the switches and the name keep their last state,
    // and only the repaint below takes place.
    if (c != nullptr && s != nullptr && t != nullptr)
    {
        polyButton.setEnabled (s->isPolyphonic() && s->isVoiceConstantCapable()
                               && t->isPolyphonic() && t->isVoiceConstantCapable());
        // No notification is sent, because a click message would reach buttonClicked and flip the
        // connection's setting again. The same holds for the voice-constant switch.
        polyButton.setToggleState (c->isPolyphonic(), juce::dontSendNotification);

        // This condition differs from the one for "P": the source need not be polyphonic, but the
        // target must allow such connections and run per sample by default. A polyphonic target
        // that is not per sample by default can therefore offer "P" while "C" stays disabled.
        voiceConstantButton.setEnabled (t->isPolyphonic() && t->allowsVoiceConstantConnections()
                                        && t->isPerSampleByDefault() && s->isVoiceConstantCapable());
        voiceConstantButton.setToggleState (c->isVoiceConstant(), juce::dontSendNotification);

        lagSlider.setEnabled (! c->isPolyphonic());
        sourceName.setButtonText (s->getName());
    }

    repaint();
}

//==============================================================================
MidiModulationConnectionGUI::MidiModulationConnectionGUI (modulation::ModulationConnection& c)
    : ModulationConnectionGUI (c)
{
    mapButton.setComponentID ("map");
    addAndMakeVisible (mapButton);
    mapButton.addListener (this);
    // Hidden but not removed: the base class still lays it out and updates it, and resized takes
    // its bounds for the map button.
    getPolyButton().setVisible (false);
    setBounds (getX(), getY(), getWidth(), gui::TobbelLook::getInstance()->rowHeight);
}

MidiModulationConnectionGUI::~MidiModulationConnectionGUI()
{
    mapButton.removeListener (this);
}

void MidiModulationConnectionGUI::resized()
{
    // Must run first, as it gives the hidden "P" button the bounds that are copied to the map
    // button.
    ModulationConnectionGUI::resized();
    mapButton.setBounds (getPolyButton().getBounds());
}

void MidiModulationConnectionGUI::buttonClicked (juce::Button* button)
{
    if (button != &mapButton)
    {
        ModulationConnectionGUI::buttonClicked (button);
        return;
    }

    // The cast gives null both when the connection has gone and when it is of another kind; in
    // either case, or without a map, the click does nothing.
    if (auto* midi = dynamic_cast<modulation::MidiModulationConnection*> (getConnection()))
        if (auto* map = midi->getMap())
            map->mouseDown (static_cast<juce::Component*> (this));
}

} // namespace tarq::editors
