// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQSceneComp.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::eqgui
{

// Lays out the row of a scene and adds a duplicate button to what AudioItemCompLight offers. The
// button is enabled while the scene is in a list, a state refreshed at construction and at each
// change message. A press selects the scene in its list, the release goes to the scene's
// itemClicked(), and other buttons than duplicate are left to the base class.
EQSceneComp::EQSceneComp (eq::EQScene& s)
    : AudioItemCompLight (static_cast<routing::AudioItem&> (s)), scene (&s)
{
    addAndMakeVisible (duplicateButton);
    duplicateButton.addListener (this);

    const auto& look = *gui::TobbelLook::getInstance();
    setSize (3 * look.widthUnit, look.rowHeight);
    updateDuplicateButton();
}

EQSceneComp::~EQSceneComp()
{
    duplicateButton.removeListener (this);
}

void EQSceneComp::updateDuplicateButton()
{
    auto* s = scene.get();
    duplicateButton.setEnabled (s != nullptr && s->routing::AudioItem::getList() != nullptr);
}

void EQSceneComp::resized()
{
    const auto u = gui::TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth();

    // With a width of 100 and a row height of 20 the name gets 60 pixels, delete starts at 60 and
    // duplicate at 80. Below a width of 40 the name shrinks to nothing and the buttons stay at 0
    // and 20.
    if (auto* label = getNameLabel())
        label->setBounds (0, 0, juce::jmax (0, w - 2 * u), u);

    getDeleteButton().setBounds (juce::jmax (0, w - 2 * u), 0, u, u);
    duplicateButton.setBounds (juce::jmax (0, w - 2 * u) + u, 0, u, u);
}

void EQSceneComp::mouseDown (const juce::MouseEvent&)
{
    if (auto* s = scene.get())
        if (auto* list = s->routing::AudioItem::getList())
            list->getSelection().selectOnly (static_cast<routing::AudioItem*> (s));
}

void EQSceneComp::mouseUp (const juce::MouseEvent& e)
{
    if (auto* s = scene.get())
        static_cast<routing::AudioItem*> (s)->itemClicked (e);
}

void EQSceneComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    updateDuplicateButton();
    AudioItemCompLight::changeListenerCallback (source);
}

void EQSceneComp::buttonClicked (juce::Button* button)
{
    if (button != &duplicateButton)
    {
        AudioItemCompLight::buttonClicked (button);
        return;
    }

    auto* s = scene.get();
    auto* list = s != nullptr ? dynamic_cast<routing::AudioItemList*> (s->routing::AudioItem::getList()) : nullptr;

    // Checked before the transaction begins, so a click that cannot copy starts no "duplicate
    // scene" step.
    if (list == nullptr)
        return;

    // As the row menu's "duplicate": a copy in the scene's own list.
    s->duplicate (list, core::HistorySource::beginNewTransaction ("duplicate scene", this));
}

} // namespace tarq::eqgui
