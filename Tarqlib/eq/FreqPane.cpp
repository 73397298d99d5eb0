// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreqPane.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/UserChoices.h"

#include <cmath>

namespace tarq::eq
{

namespace
{
    // Loads the grid frequencies from an XML list when a pane is constructed. If no list can be
    // read, the built-in defaults fill the array and are written to the same path, so a later pane
    // can read them back. A failed write only shows a message.
    const juce::XmlElement* findFrequencyElement (const juce::XmlElement& root)
    {
        if (root.hasTagName ("frequencys"))
            return &root;

        return root.getChildByName ("frequencys");
    }

    bool readList (const juce::File& file, juce::Array<float>& out)
    {
        std::unique_ptr<juce::XmlElement> root;

        // Our reader also refuses a file that was cut off.
        if (core::readXmlFile (file, root).failed() || root == nullptr)
            return false;

        const auto* list = findFrequencyElement (*root);

        if (list == nullptr)
            return false;

        // A list without children still counts as read, leaving the array empty and the defaults
        // unused.
        for (auto* child : list->getChildIterator())
        {
            const double hz = child->getDoubleAttribute ("freq", 0.0);
            // Infinity and NaN become 0, so each child still yields one entry.
            out.add (std::isfinite (hz) ? (float) hz : 0.0f);
        }

        return true;
    }
}

FreqPane::FreqPane()
{
    const auto file = getFrequencyListFile();

    if (readList (file, frequencies))
        return;

    // readList() appends nothing before it fails, so no partial list is lost here.
    frequencies = getDefaultFrequencies();

    juce::XmlElement list ("frequencys");

    // New children are appended, so the file runs from 18000 down to 40, while this object keeps
    // the ascending order.
    for (int i = frequencies.size(); --i >= 0;)
        list.createNewChildElement ("frequency")->setAttribute ("freq", core::toStoredText ((double) frequencies.getUnchecked (i)));

    if (core::writeXmlFile (list, file).failed())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::error, "error",
                                                    "could not write:" + file.getFullPathName());
}

FreqPane::~FreqPane()
{
    masterReference.clear();
}

juce::Array<float> FreqPane::getDefaultFrequencies()
{
    return { 40.0f, 60.0f, 80.0f, 120.0f, 320.0f, 520.0f, 720.0f, 1200.0f, 3200.0f, 6000.0f, 12000.0f, 15000.0f, 18000.0f };
}

juce::File FreqPane::getFrequencyListFile()
{
    return core::ProductInfo::getFrequencyListsFolder().getChildFile ("default.xml");
}

} // namespace tarq::eq
