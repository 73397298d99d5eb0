// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The product's UI state: the element "uistate" with one child "state" per component ID, in
    which views keep small facts about their presentation (visibility, pane sizes, scroll
    positions). It travels inside the product's presets and processor state.

    The element object stays the same for the product's whole life: restoring replaces its
    content, so the editor window can hand out the same pointer at any time. [message thread]
*/
class UIState
{
public:
    UIState();

    /** The "uistate" element. */
    juce::XmlElement& getElement() noexcept               { return element; }
    const juce::XmlElement& getElement() const noexcept   { return element; }

    /** Appends a copy of the element to a preset or state element the product writes. */
    void addCopyTo (juce::XmlElement& parent) const;

    /** When the element read has a child "uistate", replaces the UI state by a copy of it and
        answers true; without one the UI state stays as it was. */
    bool restoreFrom (const juce::XmlElement& parent);

private:
    juce::XmlElement element { "uistate" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIState)
};

/** A component that hands out the UI state to the views below it (the editor window answers its
    product's element). Views find the nearest source among their parents and ask it for the entry
    of their own component ID; they keep no pointer to an entry beyond the current call, because a
    loaded preset replaces the whole state. [message thread]
*/
class UIStateSource
{
public:
    virtual ~UIStateSource() = default;

    /** The "uistate" element, or null when there is none. */
    virtual juce::XmlElement* getUIState() = 0;

    /** The first "state" child whose "id" equals the id (case-sensitive), created as the last
        child when there is none; null only when the source has no element. Two views with the same
        ID share one entry. */
    juce::XmlElement* getStateFor (const juce::String& componentId);

    /** getStateFor() with the component's ID. */
    juce::XmlElement* getStateForComponent (const juce::Component& component);

    /** The nearest parent of the component (the component itself not included) that is a source,
        or null. */
    static UIStateSource* findFor (const juce::Component* component);
};

/** Keeps one component's visibility in the UI state under its component ID: hiding or showing a
    component that has a size writes "visible", and the first time the component is placed below a
    UIStateSource its stored visibility is applied. A component without an ID is left alone.
    [message thread]
*/
class UIStateComponentManager : public juce::ComponentListener
{
public:
    explicit UIStateComponentManager (juce::Component& componentToWatch);
    ~UIStateComponentManager() override;

    void componentVisibilityChanged (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    /** Whether the stored visibility has been applied. */
    bool hasRestored() const noexcept                     { return restored; }

private:
    juce::Component::SafePointer<juce::Component> component;
    bool restored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIStateComponentManager)
};

} // namespace tarq::gui
