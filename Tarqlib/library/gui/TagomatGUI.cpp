// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagomatGUI.h"

#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/VansedFile.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

namespace
{
    // Stacks the search area, the result area and the current result's panel, and keeps them in
    // step with the library through change messages. A message from the list of missing files may
    // open the dialog; one from another source only checks whether the panel still fits the anchor
    // row. The search area reports a new preferred height through a callback, which resizes its
    // row and lays out again. The base layout takes ownership of the three parts, so they are
    // remembered here by safe pointers.
    int rowHeight()     { return gui::TobbelLook::getInstance()->rowHeight; }
}

/** Holds the current result's panel at its full size. */
class TagomatGUI::PreviewHolder : public juce::Component
{
public:
    PreviewHolder()                 { setComponentID ("TagomatPreview"); }

    void resized() override
    {
        if (auto* panel = getChildComponent (0))
            panel->setBounds (getLocalBounds());
    }
};

TagomatGUI::TagomatGUI (Tagomat* owner)
    : gui::SimpleStrecher (true, false),
      gui::LayoutSlotProvider (owner != nullptr ? static_cast<gui::LayoutStore&> (*owner) : ownStore, *this),
      library (owner)
{
    setComponentID ("LibraryBrowser");
    addAndMakeVisible (resizeBorder);

    if (owner != nullptr)
    {
        owner->addChangeListener (this);
        owner->getResults().addChangeListener (this);
        owner->getTagGrit().addChangeListener (this);
    }

    const int h = rowHeight();
    auto search = std::make_unique<SearchArea> (owner);
    // The pointer and the preferred height are taken before the move below, which leaves the
    // unique_ptr empty.
    searchArea = search.get();
    search->onPreferredHeightChanged = [this] { updateSearchRowSizes(); };
    const auto searchHeight = (double) search->getPreferredHeight();
    addComponent (std::move (search), juce::jmin (7.0 * h, searchHeight), searchHeight, searchHeight, false, true);

    auto results = std::make_unique<ResultArea> (owner);
    resultArea = results.get();
    addComponent (std::move (results), ResultArea::getMinimumHeight(), -0.9, -0.5, true, true);

    auto holder = std::make_unique<PreviewHolder>();
    previewHolder = holder.get();
    // The three sizes are equal, which fixes the height: with rows of 20 pixels the holder is 60
    // high.
    addComponent (std::move (holder), 3.0 * h, 3.0 * h, 3.0 * h, false, true);

    VansedFileList::getInstance()->addChangeListener (this);
    // Results that are already there send no message, so the first panel is asked for here, once
    // the holder exists.
    updatePreview();
}

TagomatGUI::~TagomatGUI()
{
    // The list is not created just to deregister from it, which could otherwise happen at
    // shutdown.
    if (auto* missing = VansedFileList::getInstanceWithoutCreating())
        missing->removeChangeListener (this);

    if (auto* l = library.get())
    {
        l->removeChangeListener (this);
        l->getResults().removeChangeListener (this);
        l->getTagGrit().removeChangeListener (this);
    }

    // A juce component does not delete its children, so the panel has to be deleted while the
    // holder still exists.
    if (auto* holder = previewHolder.getComponent())
        holder->deleteAllChildren();
}

int TagomatGUI::getPreferredWidth() const
{
    if (auto* search = searchArea.getComponent())
        return search->getPreferredWidth();

    return 0;
}

juce::Component* TagomatGUI::getPreviewComponent() const
{
    if (auto* holder = previewHolder.getComponent())
        return holder->getChildComponent (0);

    return nullptr;
}

void TagomatGUI::paint (juce::Graphics& g)
{
    const auto base = gui::TobbelLook::getInstance()->baseColour;
    const auto halfBright = base.withMultipliedBrightness (0.5f);
    g.fillAll (halfBright);

    if (auto* holder = previewHolder.getComponent(); holder != nullptr && holder->isVisible())
    {
        // Three quarters of the dark tone over the base: a channel of 200 is 100 in the background
        // and 125 behind the holder.
        g.setColour (base.overlaidWith (halfBright.withAlpha (0.75f)));
        g.fillRect (holder->getBounds());
    }
}

void TagomatGUI::resized()
{
    gui::SimpleStrecher::resized();
    resizeBorder.setBounds (getLocalBounds());
    // The border was added before the three parts and would lie beneath them; it comes to the
    // front without taking the focus.
    resizeBorder.toFront (false);
}

void TagomatGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* missing = VansedFileList::getInstanceWithoutCreating(); missing != nullptr && source == missing)
    {
        offerMissingFileDialog();
        return;
    }

    // Rows, counts and filters change nothing of the layout: only the holder may need a panel.
    updatePreview();
}

void TagomatGUI::updatePreview()
{
    auto* l = library.get();
    auto* holder = previewHolder.getComponent();

    if (l == nullptr || holder == nullptr)
        return;

    // The item is only referred to weakly, and its id and type are copied under the results' lock.
    // The panel is built after the lock is released, so the reference is checked again before it
    // is used.
    juce::WeakReference<TaggedItem> anchor;
    int id = -1;
    juce::String type;
    {
        auto& results = l->getResults();
        const juce::ScopedLock sl (results.getLock());
        const auto index = results.getCurrentIndex();

        if (index < 0 || index >= results.getNumRows())
            return;     // no anchor: the holder keeps what it shows

        anchor = results.getItem (index);

        if (auto* item = anchor.get())
        {
            id = item->getId();
            type = item->getLibraryTypeName();
        }
    }

    auto* item = anchor.get();

    if (item == nullptr)
        return;

    // The same item at the anchor (a new search's copy of it included) keeps its panel and its state.
    if (getPreviewComponent() != nullptr && id == shownItemId && type == shownItemType)
        return;

    // The new panel is made before the old one is deleted: an item that offers none leaves the
    // holder as it was.
    auto panel = item->createUIComponent();

    if (panel == nullptr)
        return;

    holder->deleteAllChildren();
    holder->addAndMakeVisible (panel.release());
    // The holder's own size has not changed, so nothing else would give the new panel its bounds.
    holder->resized();
    shownItemId = id;
    shownItemType = type;
    ++previewRebuilds;
}

void TagomatGUI::offerMissingFileDialog()
{
    auto* missing = VansedFileList::getInstanceWithoutCreating();

    if (missing == nullptr)
        return;

    // Only the list's filling asks for the dialog: more entries while it shows join it.
    const bool hasFilled = missingFilesSeen == 0 && missing->size() > 0;
    // The count is stored on each change, also when no dialog follows. With sizes 0, 3, 5, 0, 1
    // the dialog is asked for at 3 and at 1, not at 5.
    missingFilesSeen = missing->size();

    if (! hasFilled)
        return;

    // The lookup starts at the parent, because starting here would find this browser itself.
    auto* provider = LayoutSlotProvider::findFor (getParentComponent());
    missing->showSearchDialog (provider != nullptr ? provider : static_cast<LayoutSlotProvider*> (this));
}

void TagomatGUI::updateSearchRowSizes()
{
    auto* search = searchArea.getComponent();
    // The search area was added first, so its row is row 0.
    auto* row = getNumRows() > 0 ? getRow (0) : nullptr;

    if (search == nullptr || row == nullptr)
        return;

    const auto wanted = (double) search->getPreferredHeight();
    // With rows of 20 pixels, a wanted height of 200 may shrink to 140, while one of 100 cannot
    // shrink at all.
    const auto minimum = juce::jmin (7.0 * rowHeight(), wanted);

    if (row->maximum == wanted && row->minimum == minimum)
        return;

    row->minimum = minimum;
    row->maximum = wanted;
    row->preferred = wanted;
    rebuildLayout();
}

} // namespace tarq::library
