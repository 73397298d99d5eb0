// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParentChooser.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/gui/UserChoices.h"

#include <vector>

namespace tarq::eqgui
{

namespace
{
    /** Sets an instance's parent id; undo sets the previous one. */
    struct ParentChange : public juce::UndoableAction
    {
        // The old id is read here, so the action must be made before the parent changes, or undo
        // would lead back to the new one.
        ParentChange (eq::EQScenes& target, const juce::Uuid& newId)
            : instance (&target), oldId (target.getParentId()), newParentId (newId) {}

        bool perform() override     { return apply (newParentId); }
        bool undo() override        { return apply (oldId); }

        bool apply (const juce::Uuid& id)
        {
            auto* e = instance.get();

            // A history entry can outlive its instance; it then reports failure and changes
            // nothing.
            if (e == nullptr)
                return false;

            e->setParentId (id);
            return true;
        }

        juce::WeakReference<eq::EQScenes> instance;
        juce::Uuid oldId, newParentId;
    };
}

ParentChooser::ParentChooser (eq::EQScenes& shown)
    : instance (&shown)
{
    setJustificationType (juce::Justification::centred);

    if (auto* registry = eq::EQInstanceList::getInstance())
        registry->addChangeListener (this);

    refresh();
}

ParentChooser::~ParentChooser()
{
    if (auto* registry = eq::EQInstanceList::getInstance())
        registry->removeChangeListener (this);
}

void ParentChooser::refresh()
{
    auto* e = instance.get();
    auto* parent = e != nullptr ? e->getParent() : nullptr;
    // An instance that has gone and one without a parent both show the dash.
    setText (parent != nullptr ? parent->getName() : juce::String ("-"), juce::dontSendNotification);
}

void ParentChooser::paint (juce::Graphics& g)
{
    // Filled first, since the label then draws its text on top.
    g.fillAll (juce::Colour (0xff292928));
    juce::Label::paint (g);
}

void ParentChooser::mouseUp (const juce::MouseEvent&)
{
    showParentMenu();
}

void ParentChooser::showParentMenu()
{
    auto* e = instance.get();
    auto* registry = eq::EQInstanceList::getInstance();

    if (e == nullptr || registry == nullptr)
        return;

    auto* current = e->getParent();
    juce::PopupMenu menu;
    std::vector<juce::WeakReference<eq::EQScenes>> captured;

    for (int n = registry->getNumItems(); --n >= 0;)
    {
        auto* other = registry->getInstanceAt (n);

        if (other == nullptr || other == e)
            continue;

        // Entry ids are the index in this vector plus 2, as 1 means "none" and 0 a dismissed menu.
        // With instances A, B and C and B's chooser, C gets id 2 (index 0) and A gets id 3 (index
        // 1). Skipped instances use up no id.
        captured.emplace_back (other);
        menu.addItem ((int) captured.size() + 1, other->getName(), ! other->isFollowerOf (e), other == current);
    }

    menu.addSeparator();
    menu.addItem (1, "none", true, current == nullptr);

    // The answer arrives in a callback, so the chooser is held by a pointer that turns null if it
    // is deleted first.
    juce::Component::SafePointer<ParentChooser> self (this);
    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                                             [self, captured] (int result)
    {
        auto* chooser = self.getComponent();
        auto* target = chooser != nullptr ? chooser->instance.get() : nullptr;

        if (target == nullptr || result < 1)
            return;

        // The null id stands for "no parent" and stays in place when the result is 1.
        juce::Uuid id = juce::Uuid::null();

        if (result > 1)
        {
            // Undoes the id offset, so result 3 reads index 1. The weak reference gives null if
            // that instance has gone since the menu was built.
            auto* chosen = (size_t) result - 2 < captured.size() ? captured[(size_t) result - 2].get() : nullptr;

            // An instance that went away, or one that has come to follow this one meanwhile.
            if (chosen == nullptr || chosen->isFollowerOf (target))
                return;

            id = chosen->getId();
        }

        // Choosing the present parent again must not leave an empty step in the history.
        if (id == target->getParentId())
            return;

        // Without a history the parent is still set, only with no way to undo it.
        if (auto* history = core::HistorySource::beginNewTransaction ("change parent", chooser))
            history->perform (new ParentChange (*target, id));
        else
            target->setParentId (id);

        // Updates the label at once instead of relying on a message from the registry.
        chooser->refresh();
    });
}

} // namespace tarq::eqgui
