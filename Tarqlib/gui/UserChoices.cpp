// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserChoices.h"

#include "Tarqlib/gui/JuceUserChoices.h"

namespace tarq::gui
{

namespace
{
    // The production service, deleted with JUCE's other singletons at shutdown so that no window
    // or file chooser it keeps outlives the message manager.
    struct DefaultUserChoices : public JuceUserChoices, private juce::DeletedAtShutdown
    {
        ~DefaultUserChoices() override;
    };

    DefaultUserChoices* defaultService = nullptr;    // message thread only
    UserChoices* installedService = nullptr;         // message thread only

    DefaultUserChoices::~DefaultUserChoices()
    {
        if (defaultService == this)
            defaultService = nullptr;
    }
}

void UserChoices::showMenu (const juce::PopupMenu& menu, MenuCallback onChosen)
{
    showMenu (menu, juce::PopupMenu::Options(), std::move (onChosen));
}

void UserChoices::showMessage (MessageKind kind, const juce::String& title, const juce::String& message)
{
    showMessage (kind, title, message, nullptr);
}

UserChoices& UserChoices::getCurrent()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (installedService != nullptr)
        return *installedService;

    if (defaultService == nullptr)
        defaultService = new DefaultUserChoices();

    return *defaultService;
}

ScopedUserChoices::ScopedUserChoices (UserChoices& service)
    : previous (installedService)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedService = &service;
}

ScopedUserChoices::~ScopedUserChoices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedService = previous;
}

} // namespace tarq::gui
