// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ResultArea.h"
#include "SearchArea.h"

#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/LayoutStore.h"
#include "Tarqlib/gui/SimpleStrecher.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Tagomat;
class TaggedItem;

namespace detail
{
    /** The slots' store of a browser without a library (it must exist before the provider). */
    struct BrowserStoreHolder
    {
        gui::LayoutStore ownStore;
    };
}

/** The library browser, the instrument editor's library column: the search area, the result
    area and the holder "TagomatPreview" of the current result's panel, stacked, with bars
    between them. The search area is as high as its grid wants and gives way, down to four tag
    rows, so that the result list keeps four rows; the holder is three rows high. Its overlays
    (the missing-file dialog) show in its slots, kept by the library's layout store; the
    missing-file dialog opens in the slots of the provider above the browser (the editor's)
    when there is one, once each time the list of missing files fills.

    The holder shows the panel of the result at the results' anchor row and is made anew only
    when another item comes to that row; batches of rows and counts leave it alone, as does an
    anchor that names no row. The browser lays itself out only when a size changes. It holds
    the library weakly: once the library has gone it draws its empty state. [message thread] */
class TagomatGUI : private detail::BrowserStoreHolder,
                   public gui::SimpleStrecher,
                   public gui::LayoutSlotProvider,
                   private juce::ChangeListener
{
public:
    explicit TagomatGUI (Tagomat* library);
    ~TagomatGUI() override;

    /** Two rows for every type switch (336 pixels with seven), also before the first layout. */
    int getPreferredWidth() const;

    SearchArea* getSearchArea() const noexcept              { return searchArea.getComponent(); }
    ResultArea* getResultArea() const noexcept              { return resultArea.getComponent(); }
    juce::Component* getPreviewHolder() const noexcept      { return previewHolder.getComponent(); }

    /** The panel in the holder, or null. */
    juce::Component* getPreviewComponent() const;

    /** How often the holder's panel was made anew (a test's view of the work done). */
    int getNumPreviewRebuilds() const noexcept              { return previewRebuilds; }

    juce::ResizableBorderComponent& getResizeBorder() noexcept  { return resizeBorder; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class PreviewHolder;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updatePreview();
    void updateSearchRowSizes();
    void offerMissingFileDialog();

    juce::WeakReference<Tagomat> library;
    juce::ResizableBorderComponent resizeBorder { this, nullptr };
    juce::Component::SafePointer<SearchArea> searchArea;
    juce::Component::SafePointer<ResultArea> resultArea;
    juce::Component::SafePointer<juce::Component> previewHolder;
    int shownItemId = -1;
    juce::String shownItemType;
    int previewRebuilds = 0;
    int missingFilesSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagomatGUI)
};

} // namespace tarq::library
