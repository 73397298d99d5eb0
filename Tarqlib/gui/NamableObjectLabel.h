// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NamedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Shows the name of a model object and renames it in place (double-click, unless the object's
    name flag forbids it; leaving the editor keeps the text). Every label of an object follows its
    renames. A label that becomes visible while the object asks for a rename opens its editor.
    A name that the label cuts is its tooltip, so the help bar shows it whole. [message thread] */
class NamableObjectLabel : public juce::Label,
                           public juce::ChangeListener
{
public:
    /** Listens to the broadcaster given, else to the object's own. */
    explicit NamableObjectLabel (core::NamableObject& object, juce::ChangeBroadcaster* broadcaster = nullptr);
    ~NamableObjectLabel() override;

    core::NamableObject* getObject() const              { return object.get(); }

    void refresh();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void visibilityChanged() override;
    void resized() override;

private:
    void updateTooltip();

    juce::WeakReference<core::NamableObject> object;
    juce::ChangeBroadcaster* broadcaster;
    bool listensToObject;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamableObjectLabel)
};

} // namespace tarq::gui
