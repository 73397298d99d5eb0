// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/XmlAble.h"

namespace tarq::eq
{

class EQScenes;

/** The references of an EQ instance to the other instances of its reference group, which its
    editors draw beside it. Stored as "eqsceneschildren". [message thread] */
class EQScenesChildren : public core::SimpleOwnedList,
                         public core::XmlAble
{
    TARQ_XMLABLE (EQScenesChildren)

public:
    explicit EQScenesChildren (EQScenes& owner);
    ~EQScenesChildren() override;

    /** Whether the user picked one of the references (or a reference is chosen to be shown). */
    bool hasSelectedReference() const;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    EQScenes& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenesChildren)
};

} // namespace tarq::eq
