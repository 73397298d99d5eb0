// SPDX-License-Identifier: GPL-3.0-or-later
// The option menu and the popup menu of a parameter's widget. Menus are shown through the
// user-choice service and act on the choice in its callback.

#include "Parameter.h"
#include "ParameterWidgets.h"

#include "HistorySource.h"
#include "LockSource.h"
#include "TarqHistory.h"

#include "Tarqlib/gui/UserChoices.h"

namespace tarq::core
{

int Parameter::fillOptionsMenu (juce::PopupMenu& menu, int firstId) const
{
    auto* current = findCurrentOption();
    int itemId = firstId + 1;

    for (auto* option : options)
    {
        juce::PopupMenu::Item item (option->getName());
        item.itemID = itemId++;
        item.isEnabled = true;
        item.isTicked = option == current;
        menu.addItem (std::move (item));
    }

    return itemId;
}

void Parameter::selectOption (int menuResult, int firstId, TarqHistory* history)
{
    if (menuResult == 0)
        return;

    auto* option = options[menuResult - firstId - 1];

    if (option == nullptr)
        return;

    if (history != nullptr)
        updateNormalisedValue();

    auto* listener = option->getListener();

    if (listener == nullptr || ! listener->optionSelected (this, option))
    {
        setValue (option->getValue(), nullptr);
        selectedOptionTag = option->getTag();
    }

    if (history != nullptr)
        recordUndoStep (history);
}

void Parameter::showOptionsMenu()
{
    if (options.isEmpty())
        return;

    juce::PopupMenu menu;
    fillOptionsMenu (menu, 0);

    gui::UserChoices::getCurrent().showMenu (menu, [self = juce::WeakReference<Parameter> (this)] (int result)
    {
        if (auto* parameter = self.get())
            parameter->selectOption (result, 0, nullptr);
    });
}

juce::PopupMenu Parameter::createPopupMenu (int numControlledParameters, int targetIndex, int& firstFreeId)
{
    juce::PopupMenu menu;
    firstFreeId = fillOptionsMenu (menu, getNumOptions() < 99 ? 0 : largeOptionListFirstId);
    menu.addSeparator();

    if (numControlledParameters > 1)
        menu.addSectionHeader (getName() + ":");

    addModulationMenuItems (menu, targetIndex);
    return menu;
}

void Parameter::showPopupMenu (juce::Component& widget, int numControlledParameters, int targetIndex)
{
    int firstFreeId = 1;
    const auto menu = createPopupMenu (numControlledParameters, targetIndex, firstFreeId);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&widget);

    gui::UserChoices::getCurrent().showMenu (menu, options,
        [self = juce::WeakReference<Parameter> (this), safeWidget = juce::Component::SafePointer<juce::Component> (&widget),
         firstFreeId, targetIndex] (int result)
        {
            // A choice that arrives after the widget or the parameter has gone has nothing to
            // act on: the history and the lock are found through the widget.
            auto* parameter = self.get();
            auto* w = safeWidget.getComponent();

            if (parameter != nullptr && w != nullptr)
                parameter->handlePopupMenuResult (result, firstFreeId, w, targetIndex);
        });
}

void Parameter::handlePopupMenuResult (int result, int firstFreeId, juce::Component* widget, int targetIndex)
{
    const juce::WeakReference<Parameter> self (this);
    handleModulationMenuResult (result, widget, targetIndex);

    const int firstId = firstFreeId > largeOptionListFirstId ? largeOptionListFirstId : 0;

    if (self == nullptr || result <= firstId || result >= firstFreeId)
        return;

    auto* option = options[result - firstId - 1];

    if (option == nullptr)
        return;

    auto* history = HistorySource::findHistory (widget);
    const juce::ScopedLock sl (widget != nullptr ? LockSource::findLock (*widget) : LockSource::getFallbackLock());

    // One gesture, one undo step named after the parameter.
    if (history != nullptr)
        history->beginNewTransaction (getChangeName());

    updateNormalisedValue();
    selectedOptionTag = option->getTag();

    auto* listener = option->getListener();

    if (listener != nullptr && listener->optionSelected (this, option))
    {
        recordUndoStep (history);
        return;
    }

    // A widget that drives several parameters sets the option's value on all of them, each
    // change an undo step of this transaction.
    if (auto* multi = dynamic_cast<ParameterWidgets::MultiParameterWidget*> (widget))
    {
        multi->setValueOnAllParameters (option->getValue());
        return;
    }

    setValue (option->getValue(), nullptr);
    recordUndoStep (history);
}

} // namespace tarq::core
