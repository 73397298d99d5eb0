// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eqgui
{

/** A menu entry that holds a view of its own (a channel switcher, a row of curve toggles, the
    analyser settings bar): the menu owns it, so it lives exactly as long as the menu and its
    copies, and its edits take effect while the menu is open. Clicks in it do not close the menu.
    [message thread] */
class MenuItemComponent : public juce::PopupMenu::CustomComponent
{
public:
    MenuItemComponent (std::unique_ptr<juce::Component> content, int width, int height);
    ~MenuItemComponent() override;

    juce::Component* getContent() const noexcept            { return content.get(); }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void resized() override;

    /** Adds a view as the entry with the id, sized width × height. */
    static void add (juce::PopupMenu& menu, int itemId, std::unique_ptr<juce::Component> content, int width, int height);

private:
    std::unique_ptr<juce::Component> content;
    int width, height;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuItemComponent)
};

} // namespace tarq::eqgui
