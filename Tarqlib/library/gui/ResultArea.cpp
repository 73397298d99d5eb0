// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultArea.h"

#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

namespace tarq::library
{

namespace
{
    // Lays out a row of tools above a result list and ties both to a library held weakly. The two
    // sliders work directly on the library's parameters; a mouse listener on the rating slider
    // notices the end of a rating and starts the recount. Adding files takes a longer path: the
    // button opens a chooser, and its answer goes to the library if that still exists. Sizes
    // derive from the look's row height.
    int rowHeight()     { return gui::TobbelLook::getInstance()->rowHeight; }
}

ResultArea::ResultArea (Tagomat* owner)
    : library (owner),
      ratingSlider (owner != nullptr ? &owner->getQuality() : nullptr, {}, false),
      autoListenSwitch (owner != nullptr ? &owner->getListen() : nullptr, {}, false)
{
    setComponentID ("ResultArea");

    previewSwitch.setComponentID ("PreviewSwitch");
    ratingSlider.setIconName ("star");
    ratingSlider.setComponentID ("Quality");
    ratingSlider.setJumpOnPress();
    ratingSlider.addMouseListener (this, true);
    addButton.setComponentID ("AddItems");
    addButton.addListener (this);
    autoListenSwitch.setIconName ("listen");
    autoListenSwitch.setComponentID ("AutoListen");

    addAndMakeVisible (previewSwitch);
    addAndMakeVisible (ratingSlider);
    addAndMakeVisible (addButton);
    addAndMakeVisible (autoListenSwitch);

    if (owner != nullptr)
    {
        // The list needs the library's results to exist, so without an owner it stays null and
        // resized() skips it.
        fileList = std::make_unique<FileList> (owner->getResults());
        fileList->setComponentID ("Results");
        addAndMakeVisible (*fileList);
    }
}

ResultArea::~ResultArea()
{
    ratingSlider.removeMouseListener (this);
}

int ResultArea::getMinimumHeight()
{
    return 5 * rowHeight();
}

void ResultArea::resized()
{
    const int h = rowHeight(), w = getWidth();
    previewSwitch.setBounds (0, 0, h, h);
    // The rating gets what the three square controls leave: with w = 300 and h = 24 it is 300 - 48
    // - 24 = 228 wide and the add button starts at 252.
    ratingSlider.setBounds (previewSwitch.getRight(), 0, juce::jmax (0, w - 2 * h - previewSwitch.getWidth()), h);
    addButton.setBounds (ratingSlider.getRight(), 0, h, h);
    autoListenSwitch.setBounds (addButton.getRight(), 0, h, h);

    if (fileList != nullptr)
        fileList->setBounds (0, ratingSlider.getHeight(), w, juce::jmax (0, getHeight() - ratingSlider.getHeight()));
}

void ResultArea::mouseUp (const juce::MouseEvent& e)
{
    // The rating was written as the press ended (the library ends the gesture); the counts of
    // the selected tags follow it.
    if (e.eventComponent == &ratingSlider || ratingSlider.isParentOf (e.eventComponent))
        if (auto* l = library.get())
            l->getTagGrit().updateCounts (0);
}

void ResultArea::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        askForFilesToAdd();
}

void ResultArea::askForFilesToAdd()
{
    // Registration comes first because the wildcard below is made from the registered formats.
    sampler::AudioFormatManagerEx::registerBasicFormats();

    gui::FileRequest request;
    request.title = "add files";
    request.start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.wildcard = sampler::AudioFormatManagerEx::getInstance()->getWildcardForAllFormats();

    // The callback captures the library weakly and not this component, so either may go while the
    // chooser is open.
    juce::WeakReference<Tagomat> weakLibrary (library);
    gui::UserChoices::getCurrent().chooseFilesAndFolders (request, [weakLibrary] (std::optional<juce::Array<juce::File>> chosen)
    {
        auto* l = weakLibrary.get();

        if (l == nullptr || ! chosen.has_value() || chosen->isEmpty())
            return;

        juce::StringArray paths;

        for (auto& file : *chosen)
            paths.add (file.getFullPathName());

        // The empty second list links no tags; a drop on a tag cell passes the tag's id there.
        l->addFiles (paths, {});
    });
}

} // namespace tarq::library
