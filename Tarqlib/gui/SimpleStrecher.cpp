// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimpleStrecher.h"

#include "TobbelLook.h"
#include "UIStateSource.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::gui
{

namespace
{
    // Lays out panes along one direction with draggable bars between them, and keeps their sizes
    // and visibility in a UI state entry looked up by component ID. Adding, showing or hiding a
    // pane leads to a rebuild, which numbers the visible panes and bars for the JUCE layout
    // manager; resized() then places them and saves the sizes that came out. Those sizes become
    // the rows' preferred values, from which the next rebuild starts. Zero or more means pixels, a
    // negative size a share of the length.
    int gapSize()
    {
        return TobbelLook::getInstance()->gap;
    }

    /** A size in pixels for a stretcher of the given length (negative sizes are proportions). */
    double toPixels (double size, int length)
    {
        // A size of -0.25 in a length of 400 gives 100, while 120 stays 120 whatever the length.
        return size < 0.0 ? -size * (double) length : size;
    }
}

//==============================================================================
SimpleStrecher::LayoutRow::LayoutRow (SimpleStrecher& owner, std::unique_ptr<juce::Component> pane,
                                      double minimumSize, double maximumSize, double preferredSize,
                                      bool isFill, bool shouldRememberVisibility)
    : minimum (minimumSize), maximum (maximumSize), preferred (preferredSize),
      fill (isFill), rememberVisibility (shouldRememberVisibility),
      component (std::move (pane)), stretcher (&owner)
{
    if (component != nullptr)
        component->addComponentListener (this);
}

SimpleStrecher::LayoutRow::~LayoutRow()
{
    if (component != nullptr)
        component->removeComponentListener (this);
}

int SimpleStrecher::LayoutRow::getCurrentSize (int length) const
{
    if (preferred >= 0.0)
        return (int) preferred;

    return (int) std::abs ((double) length * preferred);
}

//==============================================================================
SimpleStrecher::SimpleStrecher (bool isVertical, bool shouldSizeToContent)
    : vertical (isVertical), sizeToContent (shouldSizeToContent)
{
}

SimpleStrecher::~SimpleStrecher()
{
    // The UI state keeps the sizes of the moment the stretcher closes.
    saveState();

    for (auto* row : rows)
        if (row->component != nullptr)
            row->component->removeComponentListener (this);

    // The list of plain pointers is emptied before the bars and panes it points at are deleted.
    // The rows own the panes, so clearing them comes last.
    components.clear();
    layout.clearAllItems();
    bars.clear();
    rows.clear();
}

// Takes ownership of the pane; a null one is ignored and gets no row. The order of calls fixes the
// row index under which the pane's state is stored, so reordering them assigns saved sizes to
// other panes.
void SimpleStrecher::addComponent (std::unique_ptr<juce::Component> component, double minimum, double maximum,
                                   double preferred, bool fill, bool rememberVisibility)
{
    if (component == nullptr)
        return;

    auto* pane = component.get();
    rows.add (new LayoutRow (*this, std::move (component), minimum, maximum, preferred, fill, rememberVisibility));
    pane->setVisible (true);
    addAndMakeVisible (pane);
    // Listening starts after the pane has been made visible, so adding it does not run
    // componentVisibilityChanged().
    pane->addComponentListener (this);

    needsRebuild = true;

    if (getWidth() > 0 && getHeight() > 0)
        resized();
}

juce::Component* SimpleStrecher::getPane (int index) const
{
    // OwnedArray's operator[] gives null for an index out of range, so such an index ends in the
    // null return below.
    if (auto* row = rows[index])
        return row->component.get();

    return nullptr;
}

juce::XmlElement* SimpleStrecher::getStateEntry()
{
    if (getComponentID().isEmpty())
        return nullptr;

    if (auto* source = UIStateSource::findFor (this))
        return source->getStateFor (getComponentID());

    return nullptr;
}

SimpleStrecher::LayoutRow* SimpleStrecher::findRowOf (const juce::Component& component) const
{
    for (int i = rows.size(); --i >= 0;)
        if (rows.getUnchecked (i)->component.get() == &component)
            return rows.getUnchecked (i);

    return nullptr;
}

// Takes one gap and one size off for each visible pane that does not fill. With a single fill pane
// that is exactly the number of bars: length 500, gap 4 and panes of 100 and -0.2 leave 500 - 104
// - 104 = 292.
int SimpleStrecher::getLengthLeftForFill() const
{
    const auto length = getLength();
    auto left = length;

    for (auto* row : rows)
        if (! row->fill && row->component != nullptr && row->component->isVisible())
            left -= gapSize() + row->getCurrentSize (length);

    // A negative size would be read as a proportion.
    return juce::jmax (0, left);
}

void SimpleStrecher::setLength (int length)
{
    if (vertical)
        setSize (getWidth(), length);
    else
        setSize (length, getHeight());
}

// Runs from the rebuild and not while restoring, because proportional limits need a real length.
// The flag makes it act once per restored size, which is in whole pixels afterwards.
void SimpleStrecher::bringRestoredSizesWithinLimits()
{
    const auto length = getLength();

    for (auto* row : rows)
    {
        if (! row->sizeNeedsLimits)
            continue;

        row->sizeNeedsLimits = false;
        const auto low = toPixels (row->minimum, length);
        // Keeps the range valid for jlimit when the maximum works out below the minimum. With
        // limits 50 and -0.5 in a length of 300 the range is 50 to 150, so a stored 400 becomes
        // 150.
        const auto high = juce::jmax (low, toPixels (row->maximum, length));
        row->preferred = std::floor (juce::jlimit (low, high, toPixels (row->preferred, length)));
    }
}

void SimpleStrecher::rebuildLayout()
{
    if (getWidth() < 1 || getHeight() < 1)
    {
        // Without an area there is nothing to divide up, so the work is left for a later
        // resized().
        needsRebuild = true;
        return;
    }

    ++rebuilds;
    bringRestoredSizesWithinLimits();

    components.clear();
    bars.clear();
    layout.clearAllItems();

    const auto gap = (double) gapSize();
    const auto fillLength = getLengthLeftForFill();
    int index = 0;
    int total = 0;
    LayoutRow* previous = nullptr;

    for (auto* row : rows)
    {
        // Panes and bars share one numbering: three visible panes get 0, 2 and 4, their bars 1 and
        // 3. A hidden pane stays at -1, which tells saveState() and growPane() that the layout
        // holds no size for it.
        row->layoutIndex = -1;

        if (row->component == nullptr || ! row->component->isVisible())
            continue;

        if (previous != nullptr)
        {
            // The bar runs across the layout direction: upright between panes placed side by side.
            auto* bar = bars.add (new juce::StretchableLayoutResizerBar (&layout, index, ! vertical));

            // A bar moves the panes on both sides at once, so one fixed neighbour is enough to
            // switch it off.
            if (previous->isFixed() || row->isFixed())
            {
                bar->setEnabled (false);
                bar->setInterceptsMouseClicks (false, false);
                bar->setMouseCursor (juce::MouseCursor::NormalCursor);
                bar->setRepaintsOnMouseActivity (false);
            }

            components.add (bar);
            addAndMakeVisible (bar);
            // Equal minimum, maximum and preferred sizes keep the bar at the gap's width when the
            // layout stretches.
            layout.setItemLayout (index, gap, gap, gap);
            total += (int) gap;
            ++index;
        }

        row->layoutIndex = index;
        components.add (row->component.get());
        const auto preferred = row->fill ? (double) fillLength : row->preferred;
        layout.setItemLayout (index, row->minimum, row->maximum, preferred);
        // Panes of 100 and 60 with a gap of 4 add up to 164, the length that a stretcher sized to
        // its content then takes.
        total += row->fill ? fillLength : row->getCurrentSize (getLength());
        ++index;
        previous = row;
    }

    // The bars are part of the content: without them the last pane would be cut short.
    if (sizeToContent && total != getLength())
        setLength (total);
    else
        resized();
}

// Returns true if the pane really became larger; it never shrinks one. Fill, fixed and hidden
// panes are refused.
bool SimpleStrecher::growPane (juce::Component& pane, int wanted)
{
    auto* row = findRowOf (pane);

    if (row == nullptr || row->fill || row->isFixed() || ! pane.isVisible() || getWidth() < 1 || getHeight() < 1)
        return false;

    if (needsRebuild || row->layoutIndex < 0)
    {
        needsRebuild = false;
        rebuildLayout();
    }

    const auto index = row->layoutIndex;

    if (index < 0)
        return false;

    const auto length = getLength();
    const auto current = layout.getItemCurrentAbsoluteSize (index);
    const auto target = (int) std::floor (juce::jmin ((double) wanted, toPixels (row->maximum, length)));

    if (target <= current)
        return false;

    // The bar after the pane moves on, or for the last pane the bar before it moves back.
    const auto start = layout.getItemCurrentPosition (index);

    if (index + 1 < components.size())
        layout.setItemPosition (index + 1, start + target);
    else if (index > 0)
        layout.setItemPosition (index - 1, start + current - target - gapSize());
    else
        return false;

    layout.layOutComponents (components.getRawDataPointer(), components.size(),
                             0, 0, getWidth(), getHeight(), vertical, true);
    saveState();
    // The neighbours' own limits can stop the bar early, so the size reached is compared, not the
    // target.
    return layout.getItemCurrentAbsoluteSize (index) > current;
}

void SimpleStrecher::resized()
{
    if (needsRebuild)
    {
        // Cleared first because rebuildLayout() ends by coming back here; with the flag still set
        // the two would call each other without end.
        needsRebuild = false;
        rebuildLayout();
        return;
    }

    if (! components.isEmpty())
        layout.layOutComponents (components.getRawDataPointer(), components.size(),
                                 0, 0, getWidth(), getHeight(), vertical, true);

    // Dragging a bar also leads here, as JUCE's resizer bar calls its parent's resized(), so
    // dragged sizes are saved too.
    saveState();
}

void SimpleStrecher::saveState()
{
    if (isRestoring || getComponentID().isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto* source = UIStateSource::findFor (this);

    if (source == nullptr)
        return;

    auto* entry = source->getStateFor (getComponentID());

    if (entry == nullptr)
        return;

    // While hidden or without a parent, the stretcher writes the preferred sizes it already has
    // instead of reading them from the layout.
    if (isVisible() && getParentComponent() != nullptr)
    {
        for (auto* row : rows)
        {
            if (row->layoutIndex < 0)
                continue;

            const auto size = row->fill ? layout.getItemCurrentRelativeSize (row->layoutIndex)
                                        : (double) layout.getItemCurrentAbsoluteSize (row->layoutIndex);

            // A share of a zero length can be NaN; the previous preferred size then stays.
            if (std::isfinite (size))
                row->preferred = size;
        }
    }

    for (int r = rows.size(); --r >= 0;)
    {
        auto* row = rows.getUnchecked (r);
        juce::XmlElement* child = nullptr;

        for (auto* e : entry->getChildIterator())
        {
            // An existing child for this index is updated, so repeated saves do not pile up
            // duplicates.
            if (e->hasAttribute ("index") && e->getIntAttribute ("index") == r)
            {
                child = e;
                break;
            }
        }

        if (child == nullptr)
        {
            child = entry->createNewChildElement ("row");
            child->setAttribute ("index", r);
        }

        const auto visible = row->component != nullptr && row->component->isVisible();
        child->setAttribute ("size", core::toStoredText (row->preferred));
        child->setAttribute ("visible", visible ? 1 : 0);

        if (row->component != nullptr && row->component->getComponentID().isNotEmpty())
            if (auto* own = source->getStateFor (row->component->getComponentID()))
                own->setAttribute ("visible", visible ? 1 : 0);
    }
}

// Takes effect once: after an entry has been read, later calls return at the top. Without a state
// source nothing happens, not even a rebuild.
void SimpleStrecher::restoreState()
{
    auto* source = UIStateSource::findFor (this);

    if (source == nullptr || restored)
        return;

    if (getComponentID().isNotEmpty())
    {
        if (auto* entry = source->getStateFor (getComponentID()))
        {
            // Everything is read before anything is applied: showing or hiding a pane saves the
            // state, which would overwrite the entries not read yet.
            juce::Array<std::pair<LayoutRow*, bool>> visibilities;

            for (auto* child : entry->getChildWithTagNameIterator ("row"))
            {
                const auto indexText = child->getStringAttribute ("index", "0").trim();

                // Nine digits at most always fit in an int. Signs, letters and empty text skip the
                // child, while a missing index attribute reads as row 0.
                if (indexText.isEmpty() || indexText.length() > 9 || ! indexText.containsOnly ("0123456789"))
                    continue;

                auto* row = rows[indexText.getIntValue()];

                if (row == nullptr)
                    continue;

                if (! row->fill && child->hasAttribute ("size"))
                {
                    const auto size = child->getDoubleAttribute ("size", row->preferred);

                    if (std::isfinite (size))
                    {
                        row->preferred = size;
                        // The stored size may lie outside the pane's limits, so the next rebuild
                        // with a real area checks it.
                        row->sizeNeedsLimits = true;
                    }
                }

                if (row->rememberVisibility && row->component != nullptr && child->hasAttribute ("visible"))
                    visibilities.add ({ row, child->getBoolAttribute ("visible", row->component->isVisible()) });
            }

            {
                // While this is set, componentVisibilityChanged() and saveState() return at once,
                // so the panes change together and the single rebuild below covers them all.
                const juce::ScopedValueSetter<bool> restoring (isRestoring, true);

                for (auto& v : visibilities)
                    v.first->component->setVisible (v.second);
            }

            restored = true;
        }
    }

    rebuildLayout();
}

void SimpleStrecher::componentVisibilityChanged (juce::Component& component)
{
    if (isRestoring || component.getParentComponent() != this)
        return;

    // Comes before the rebuild, while the layout numbers are still those from before the change. A
    // pane dragged to 180 and then hidden thus keeps 180 for its return.
    saveState();

    if (! restored)
    {
        rebuildLayout();
        return;
    }

    auto* row = findRowOf (component);

    if (row == nullptr)
        return;

    needsRebuild = true;

    if (sizeToContent)
    {
        const auto length = getLength();
        const auto change = gapSize() + row->getCurrentSize (length);
        // The content grows or shrinks by the pane and its bar: hiding a pane of 96 with a gap of
        // 4 takes a length of 300 to 200.
        const auto newLength = component.isVisible() ? length + change : length - change;

        if (newLength != length)
        {
            // The change of size calls resized(), which finds needsRebuild set and rebuilds, so no
            // second call is needed here.
            setLength (juce::jmax (0, newLength));
            return;
        }
    }

    resized();
}

} // namespace tarq::gui
