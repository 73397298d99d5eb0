// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyserReferenceViews.h"

#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

#include <algorithm>

namespace tarq::eqgui
{

namespace
{
    /** The renderer a reference's curves draw from, or null for a reference of another kind. */
    eq::StereoAnalyzerRenderer* rendererOf (eq::AnalyserReference* reference)
    {
        // The cast also answers null for a null reference, so callers may pass a list item
        // unchecked.
        auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (reference);
        return stereo != nullptr ? &stereo->getRenderer() : nullptr;
    }
}

//==============================================================================
AnalyserReferenceGUI::AnalyserReferenceGUI (eq::AnalyserReference& r)
    : reference (&r),
      nameLabel (r)
{
    addAndMakeVisible (nameLabel);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    updateTargetState();
}

// Works out the label's state from scratch, so it can be called at any time. AnalyzerReferencesGUI
// calls it again when its list reports a change but holds the same items, since a target can go
// while its reference stays.
void AnalyserReferenceGUI::updateTargetState()
{
    auto* r = reference.get();
    const bool hasTarget = r != nullptr && r->getAnalyser() != nullptr;
    nameLabel.setEnabled (hasTarget);
    nameLabel.setEditable (hasTarget, false, false);
    nameLabel.setAlpha (hasTarget ? 1.0f : 0.5f);
}

AnalyserReferenceGUI::~AnalyserReferenceGUI() = default;

eq::AnalyserReference* AnalyserReferenceGUI::getReference() const
{
    return reference.get();
}

bool AnalyserReferenceGUI::isOwnRow() const
{
    auto* r = reference.get();
    auto* list = r != nullptr ? r->getOwnerList() : nullptr;
    // The middle test matters: without it, a reference whose target has gone would match a list
    // whose own analyser has gone, both being null.
    return list != nullptr && r->getAnalyser() != nullptr && r->getAnalyser() == list->getOwnAnalyser();
}

void AnalyserReferenceGUI::resized()
{
    nameLabel.setBounds (0, 0, getWidth(), gui::TobbelLook::getInstance()->rowHeight);
}

//==============================================================================
StereoAnalyzerReferenceUI::StereoAnalyzerReferenceUI (eq::StereoAnalyzerReference& r)
    : AnalyserReferenceGUI (r),
      switchBar (r.getSwitches())
{
    addAndMakeVisible (switchBar);
    // Just one of the two buttons is shown and listened to, chosen here once from the reference's
    // target. The destructor can still remove the listener from both, as removing one that was
    // never added does nothing.
    auto& button = isOwnRow() ? addButton : deleteButton;
    addAndMakeVisible (button);
    button.addListener (this);
}

StereoAnalyzerReferenceUI::~StereoAnalyzerReferenceUI()
{
    addButton.removeListener (this);
    deleteButton.removeListener (this);
}

void StereoAnalyzerReferenceUI::resized()
{
    const int h = gui::TobbelLook::getInstance()->rowHeight, w = getWidth();
    int labelBottom = 0;

    // With a row height of 20 and a width of 200, the own row has its add button at x 180 and a
    // switch bar 180 wide from y 0. Another row puts its label on the first 20 pixels, and the
    // delete button and switch bar below it from y 20. AnalyzerReferencesGUI gives the two kinds
    // one and two row heights to match.
    if (isOwnRow())
    {
        nameLabel.setBounds ({});
        addButton.setBounds (w - h, 0, h, h);
    }
    else
    {
        nameLabel.setBounds (0, 0, w, h);
        deleteButton.setBounds (w - h, h, h, h);
        labelBottom = h;
    }

    switchBar.setBounds (0, labelBottom, juce::jmax (0, w - h), juce::jmax (0, getHeight() - labelBottom));
}

void StereoAnalyzerReferenceUI::buttonClicked (juce::Button* button)
{
    auto* r = reference.get();

    if (r == nullptr)
        return;

    if (button == &deleteButton)
    {
        // Without a history there is no transaction, and the reference stays in the list.
        if (auto* history = core::HistorySource::beginNewTransaction ("remove reference", this))
            r->moveToTrash (history);
    }
    else if (button == &addButton)
    {
        showReferenceMenu();
    }
}

void StereoAnalyzerReferenceUI::showReferenceMenu()
{
    auto* r = reference.get();
    auto* list = r != nullptr ? r->getOwnerList() : nullptr;
    auto* analysers = list != nullptr ? list->getAnalyserList() : nullptr;

    if (analysers == nullptr)
        return;

    juce::PopupMenu menu;
    std::vector<juce::WeakReference<eq::Analyser>> captured;

    for (int i = 0; i < analysers->getNumAnalysers(); ++i)
    {
        auto* a = analysers->getAnalyser (i);

        if (a == nullptr || a == list->getOwnAnalyser())
            continue;

        // The item id is the size after adding, so ids start at 1 and leave 0 for a dismissed
        // menu. If the list holds the own analyser, B and C, the own one is skipped, B gets id 1
        // and C id 2, and the callback finds them at captured[0] and captured[1].
        captured.emplace_back (a);
        menu.addItem ((int) captured.size(), a->getNameSource().getName(), true, list->findReference (*a) != nullptr);
    }

    // The choice arrives later, when the row, the list or an analyser may have been deleted. All
    // three are therefore held weakly and tested again in the callback.
    juce::Component::SafePointer<StereoAnalyzerReferenceUI> self (this);
    juce::WeakReference<eq::AnalyserReferences> weakList (list);
    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&addButton),
                                             [self, weakList, captured] (int result)
    {
        auto* row = self.getComponent();
        auto* l = weakList.get();

        if (row == nullptr || l == nullptr || result < 1 || result > (int) captured.size())
            return;

        auto* chosen = captured[(size_t) result - 1].get();

        if (chosen == nullptr)
            return;

        // The list is asked again instead of trusting the tick, so the choice toggles what the
        // list holds now, even if that changed while the menu was open.
        if (auto* existing = l->findReference (*chosen))
        {
            if (auto* history = core::HistorySource::beginNewTransaction ("remove reference", row))
                existing->moveToTrash (history);

            return;
        }

        auto* history = core::HistorySource::beginNewTransaction ("add reference", row);

        if (auto made = chosen->createReference())
        {
            // The reference gets its list and target before it is moved in, so it is complete when
            // the list takes it. After release() nothing here deletes it.
            auto* added = made.release();
            added->setOwnerList (l);
            added->setAnalyser (chosen);
            added->moveToList (l, -1, history);
        }
    });
}

//==============================================================================
AnalyzerReferencesGUI::AnalyzerReferencesGUI (eq::AnalyserReferences& l)
    : list (&l)
{
    l.addChangeListener (this);
    rebuildWhenChanged();
}

AnalyzerReferencesGUI::~AnalyzerReferencesGUI()
{
    if (auto* l = list.get())
        l->removeChangeListener (this);
}

int AnalyzerReferencesGUI::getNumReferences() const
{
    auto* l = list.get();
    return l != nullptr ? l->getNumItems() : 0;
}

void AnalyzerReferencesGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildWhenChanged();
    repaint();
}

void AnalyzerReferencesGUI::rebuildWhenChanged()
{
    auto* l = list.get();
    juce::Array<void*> items;

    // The addresses serve only to tell whether the items or their order changed; they are never
    // followed through this array.
    if (l != nullptr)
        for (int i = 0; i < l->getNumItems(); ++i)
            items.add (l->getItem (i));

    if (items == builtFrom)
    {
        // Same items, so the rows and their state are kept. A referenced analyser may still have
        // gone, so the labels are brought up to date.
        for (auto* row : rows)
            if (auto* plain = dynamic_cast<AnalyserReferenceGUI*> (row))
                plain->updateTargetState();

        return;
    }

    builtFrom = items;
    // Deletes the old row components, so pointers from getRow() end here.
    rows.clear();
    const int h = gui::TobbelLook::getInstance()->rowHeight;
    int total = 0;

    if (l != nullptr)
    {
        for (int i = 0; i < l->getNumItems(); ++i)
        {
            auto* reference = l->getTypedItem (i);
            auto row = reference->createComponent();

            // A reference without a component gets no row, so getNumRows() can be smaller than
            // getNumReferences().
            if (row == nullptr)
                continue;

            // The own row comes first wherever its reference stands in the list. With a row height
            // of 20, the own row and two others add up to 20 + 40 + 40 = 100.
            const bool own = reference == l->getMasterReference();
            row->setSize (getWidth(), own ? h : 2 * h);
            total += row->getHeight();
            addAndMakeVisible (*row);

            if (own)
                rows.insert (0, row.release());
            else
                rows.add (row.release());
        }
    }

    // setSize() calls resized() only when the size really changes. When the new rows add up to the
    // old height, they have to be placed by hand.
    if (getHeight() != total)
        setSize (getWidth(), total);
    else
        resized();
}

void AnalyzerReferencesGUI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff292928));
}

void AnalyzerReferencesGUI::resized()
{
    int y = 0;

    for (auto* row : rows)
    {
        // Rows keep the height they were built with; only their width follows the column.
        row->setBounds (0, y, getWidth(), row->getHeight());
        y += row->getHeight();
    }
}

//==============================================================================
AnalyzerReferencesGraph::AnalyzerReferencesGraph (eq::AnalyserReferences& l, core::SimpleColorableObject* source)
    : list (&l),
      colourSource (source)
{
    setInterceptsMouseClicks (false, false);

    // The settings are looked up once, here, and held weakly. Without an own analyser there are
    // none, and the refresh rate is not followed.
    if (auto* own = l.getOwnAnalyser())
        settings = own->getSettings();

    l.addChangeListener (this);

    if (auto* s = settings.get())
    {
        // The settings and their refresh rate parameter are separate broadcasters, so the graph
        // listens to both and leaves both in the destructor.
        s->addChangeListener (this);
        s->getRefreshRateParameter().addChangeListener (this);
    }

    if (source != nullptr)
    {
        colour = source->getColour();
        source->addColourListener (this);
    }

    rebuildWhenChanged();
    restartTimer();
}

AnalyzerReferencesGraph::~AnalyzerReferencesGraph()
{
    // The timer stops first, then the graph leaves each source that still exists, so none of them
    // calls into a half-destroyed component.
    stopTimer();

    if (auto* l = list.get())
        l->removeChangeListener (this);

    if (auto* s = settings.get())
    {
        s->removeChangeListener (this);
        s->getRefreshRateParameter().removeChangeListener (this);
    }

    if (auto* source = dynamic_cast<core::SimpleColorableObject*> (colourSource.get()))
        source->removeColourListener (this);

    clients.clear();
}

void AnalyzerReferencesGraph::restartTimer()
{
    intervalMs = curvesRepaintIntervalMs (settings.get());
    // Makes the next tick repaint even without new frames. That paint then decides whether the
    // timer goes on.
    lastPaintMoved = true;

    if (list != nullptr)
        startTimer (intervalMs);
}

void AnalyzerReferencesGraph::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A settings change affects the repaint interval but not which curves exist, so the curves are
    // kept. Any other source is the list.
    if (auto* s = settings.get(); s != nullptr && (source == s || source == &s->getRefreshRateParameter()))
    {
        restartTimer();
        return;
    }

    rebuildWhenChanged();
    repaint();
}

void AnalyzerReferencesGraph::rebuildWhenChanged()
{
    auto* l = list.get();
    juce::Array<juce::int64> signature;

    if (l != nullptr && l->getOwnAnalyser() != nullptr)
    {
        for (int i = 0; i < l->getNumItems(); ++i)
        {
            auto* reference = l->getTypedItem (i);
            // Bit 0 tells whether the target exists and bit k + 1 whether switch k is on. A live
            // target with switches 0 and 2 on gives 1 + 2 + 8 = 11. The value follows the
            // reference's address in the signature, so a lost target or a flipped switch also
            // causes a rebuild.
            juce::int64 switches = reference->getAnalyser() != nullptr ? 1 : 0;

            if (auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (reference))
            {
                const auto states = stereo->getSwitches().getSwitches();

                for (int k = 0; k < states.size(); ++k)
                    if (states[k]->getValue() != 0.0)
                        switches |= (juce::int64) 2 << k;
            }

            signature.add ((juce::int64) (juce::pointer_sized_int) reference);
            signature.add (switches);
        }
    }

    // An empty list gives an empty signature, which equals the initial builtFrom. The rebuild
    // count lets the first call through all the same.
    if (signature == builtFrom && rebuilds > 0)
        return;

    builtFrom = signature;
    clients.clear();
    ++rebuilds;

    if (l == nullptr || l->getOwnAnalyser() == nullptr)
        return;

    // Runs backwards because paint() draws the clients in order: the curves of the first reference
    // are drawn last and lie on top.
    for (int i = l->getNumItems(); --i >= 0;)
    {
        for (auto& client : l->getTypedItem (i)->createClients())
        {
            if (client == nullptr)
                continue;

            client->setSettings (settings.get());
            client->setColour (colour);

            if (std::find_if (clients.begin(), clients.end(), [&] (auto& kept) { return kept.get() == client.get(); }) == clients.end())
                clients.push_back (std::move (client));
        }
    }

    // The new curves have not been compared with lastY yet, so a running timer must not stop
    // before they are painted.
    lastPaintMoved = true;
}

void AnalyzerReferencesGraph::colourChanged (juce::Colour newColour)
{
    colour = newColour;

    for (auto& client : clients)
        client->setColour (colour);

    repaint();
}

bool AnalyzerReferencesGraph::framesArrived() const
{
    auto* l = list.get();

    if (l == nullptr)
        return false;

    for (int i = 0; i < l->getNumItems(); ++i)
        if (auto* renderer = rendererOf (l->getTypedItem (i)); renderer != nullptr && renderer->hasNewData())
            return true;

    return false;
}

bool AnalyzerReferencesGraph::wakeIfFramesArrived()
{
    // While the timer runs, timerCallback() looks for frames itself, so there is nothing to wake
    // and the answer is false.
    if (isTimerRunning() || ! framesArrived())
        return false;

    restartTimer();
    return true;
}

void AnalyzerReferencesGraph::timerCallback()
{
    if (list == nullptr)
    {
        stopTimer();
        return;
    }

    // Once frames stop, repainting goes on for as long as the last paint found the curves moving,
    // so they can settle before the timer stops. After that only wakeIfFramesArrived() or a
    // settings change starts it again.
    if (framesArrived() || lastPaintMoved)
        repaint();
    else
        stopTimer();
}

void AnalyzerReferencesGraph::paint (juce::Graphics& g)
{
    ++paints;
    const bool drawing = layer.begin (g, getWidth(), getHeight());
    // Holds pointers to the clients' own vectors, valid only while those clients live, so it is
    // filled afresh in each paint.
    drawn.clear();

    for (auto& client : clients)
    {
        client->paintInto (layer, getWidth(), getHeight(), colour);

        if (auto* curve = dynamic_cast<eq::StereoAnalyzerClientChannel*> (client.get()))
        {
            drawn.push_back (&curve->getPointY());
            drawn.push_back (&curve->getPeakY());
        }
    }

    if (drawing)
        layer.end (g);

    // Compares the heights just collected with those in lastY. The answer is what timerCallback()
    // uses to go on or stop when no frames arrive.
    lastPaintMoved = curvesMoved (drawn, lastY);
}

} // namespace tarq::eqgui
