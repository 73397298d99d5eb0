// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileList.h"
#include "TagGritGUI.h"
#include "TypeFilterListGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Tagomat;

/** The library's column of the instrument editor until the full browser takes its place: the
    type switches (two rows high), the tag grid and the result list (the rest), stacked.
    [message thread] */
class LibraryColumn : public juce::Component,
                      private juce::ComponentListener
{
public:
    explicit LibraryColumn (Tagomat& library);
    ~LibraryColumn() override;

    /** Two row heights for every type switch (336 pixels with seven). */
    int getPreferredWidth() const;

    TypeFilterListGUI& getTypeFilters() noexcept    { return typeFilters; }
    TagGritGUI& getTagGrid() noexcept               { return tagGrid; }
    FileList& getFileList() noexcept                { return fileList; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    TypeFilterListGUI typeFilters;
    TagGritGUI tagGrid;
    FileList fileList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryColumn)
};

} // namespace tarq::library
