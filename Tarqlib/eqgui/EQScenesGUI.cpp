// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScenesGUI.h"

#include "Tarqlib/eqgui/ReferenceGUI.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesInstanceReference.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/QuickEditorWindow.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"

#include <set>

namespace tarq::eqgui
{

namespace
{
    // Builds the main editor of an EQ instance as a column of rows: the own strip, the band
    // editor, the master pane, the references and the band list, the last two hidden at first.
    // BandListHolder makes its child anew when another list is to be shown, and ReferencesPane
    // filters the references and clears the mix as one undoable step. EQScenesGUI joins them: menu
    // commands flip the hidden rows, a flipped row changes the room asked of the context area, and
    // the quiet check is passed on to the master pane and the strips.
    int rowHeight()
    {
        return gui::TobbelLook::getInstance()->rowHeight;
    }

    /** "clear mix" as one step over several instances: every band of each scene goes to the
        history's trash, and undo puts each back at its place; a scene or band that has gone by
        then is skipped, so the other instances still get theirs. */
    class ClearMixStep : public juce::UndoableAction
    {
    public:
        ClearMixStep (juce::Array<eq::EQScene*> scenesToClear, core::TarqHistory& h)
            : history (&h)
        {
            for (auto* scene : scenesToClear)
                scenes.add (scene);
        }

        // Runs for a redo as well, so the record is emptied first and filled from what the scenes
        // hold at that moment.
        bool perform() override
        {
            auto* h = history.get();

            if (h == nullptr)
                return false;

            moved.clear();

            for (auto& weakScene : scenes)
            {
                auto* scene = weakScene.get();

                if (scene == nullptr)
                    continue;

                // Counting down keeps the indices still to be visited valid, since taking out band
                // i shifts only the bands above it.
                for (int i = scene->getNumItems(); --i >= 0;)
                    if (auto* band = scene->getTypedItem (i); band != nullptr && band->isRemovable())
                    {
                        // Recorded before the move, while i is still the band's place in its
                        // scene.
                        moved.add ({ band, scene, i });
                        band->moveToList (&h->getTrashList(), -1, nullptr);
                    }
            }

            return true;
        }

        bool undo() override
        {
            // Goes through the record backwards, so that each stored index fits again: three bands
            // were taken out as 2, 1, 0 and are put back at 0, 1, 2. Forwards, the first would be
            // put at 2 in an empty scene.
            for (int i = moved.size(); --i >= 0;)
            {
                auto& entry = moved.getReference (i);

                if (auto* band = entry.band.get())
                    if (auto* scene = entry.scene.get())
                        band->moveToList (scene, entry.index, nullptr);
            }

            return true;
        }

    private:
        struct Entry
        {
            juce::WeakReference<core::ListItem> band;
            juce::WeakReference<eq::EQScene> scene;
            int index;
        };

        juce::WeakReference<core::TarqHistory> history;
        juce::Array<juce::WeakReference<eq::EQScene>> scenes;
        juce::Array<Entry> moved;
    };

    // The static is made at the first call, so a maker can be set at any time, even while other
    // statics are being built. It is empty until then, which openAnalyserWindow() checks.
    TapWindowMaker& tapWindowMaker()
    {
        static TapWindowMaker maker;
        return maker;
    }
}

// Setting an empty maker brings back the editor that the effect's taps create.
void setTapWindowMaker (TapWindowMaker maker)
{
    tapWindowMaker() = std::move (maker);
}

//==============================================================================
BandListHolder::BandListHolder (eq::EQScenes& e)
    : BandListHolder (e, [] (core::ListReadInterface& list) -> std::unique_ptr<juce::Component>
      {
          return std::make_unique<gui::ListCompViewPort> (list, 1);
      })
{
}

BandListHolder::BandListHolder (eq::EQScenes& e, ChildMaker maker)
    : effect (&e), childMaker (std::move (maker))
{
    // The other constructors end up here and differ only in the maker they pass. The first child
    // is made at once, without waiting for a change message.
    listen (true);
    update();
}

BandListHolder::~BandListHolder()
{
    // Listening ends before the child goes, so a change sent while it is torn down cannot make
    // update() build another.
    listen (false);
    child.reset();
}

// One method serves start and stop, so both work on the same set of broadcasters. Once the effect
// has gone its broadcasters are passed over and only the registry is left to remove from.
void BandListHolder::listen (bool start)
{
    juce::Array<juce::ChangeBroadcaster*> broadcasters;

    if (auto* e = effect.get())
    {
        broadcasters.add (&e->getChildren().getSelection());
        broadcasters.add (static_cast<juce::ChangeBroadcaster*> (&e->getChildren()));
        broadcasters.add (&e->getChildren().getCurveSelection());
    }

    if (auto* registry = eq::EQInstanceList::getInstance())
        broadcasters.add (registry);

    for (auto* b : broadcasters)
    {
        if (start)
            b->addChangeListener (this);
        else
            b->removeChangeListener (this);
    }
}

// Null once the effect has gone, which makes update() drop its child.
core::ListReadInterface* BandListHolder::getShownBandList()
{
    if (auto* e = effect.get())
        return &e->getChildren().getActiveBandLists();

    return nullptr;
}

void BandListHolder::update()
{
    // With the effect gone wanted is null, and shown may be null as well. The two would then look
    // equal, so the test for a non-null wanted is what lets the stale child be removed.
    auto* wanted = getShownBandList();

    // The child follows the list's own changes: it is made anew only for another list.
    if (child != nullptr && wanted == shown.get() && wanted != nullptr)
        return;

    if (child == nullptr && wanted == nullptr)
        return;

    ++rebuilds;
    // The old child is deleted before the maker runs, so the two never exist side by side.
    child.reset();
    shown = wanted;

    if (wanted != nullptr)
    {
        child = childMaker (*wanted);
        addAndMakeVisible (*child);
        child->setBounds (getLocalBounds());
    }
}

void BandListHolder::resized()
{
    if (child != nullptr)
        child->setBounds (getLocalBounds());
}

//==============================================================================
EditorHolder::EditorHolder (eq::EQScenes& e)
    : BandListHolder (e, [] (core::ListReadInterface& list) -> std::unique_ptr<juce::Component>
      {
          return std::make_unique<gui::AudioItemListEditorComp> (&list);
      })
{
}

//==============================================================================
ReferencesPane::ReferencesPane (eq::EQScenes& e)
    : effect (&e)
{
    auto& children = e.getChildren();

    clearButton.setComponentID ("ReferencesClearButton");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    groupControl = std::make_unique<gui::ToolbarSlider> (&e.getReferenceGroupParameter(), juce::String(), false);
    groupControl->setComponentID ("ReferenceGroup");
    addAndMakeVisible (*groupControl);

    list = std::make_unique<gui::ListCompViewPort> (children, 0);
    // A plain pointer to a filter that belongs to the effect's children. The rows and the search
    // box both use it, so detachFilter() has to run before the effect goes.
    filter = &children.getReferenceFilter();

    if (auto* rows = list->getListComp())
        rows->addFilter (filter);

    addAndMakeVisible (*list);

    presets = std::make_unique<gui::PresetListGUI> (children.getMixPresets());
    addAndMakeVisible (*presets);

    filterBox = std::make_unique<gui::SearchBox>();
    filterBox->setComponentID ("ReferencesFilterBox");
    filterBox->addListener (filter);
    addAndMakeVisible (*filterBox);

    // The registry's itemRemoved() message tells the pane that its effect is leaving.
    if (auto* registry = eq::EQInstanceList::getInstance())
        registry->addListListener (this);
}

ReferencesPane::~ReferencesPane()
{
    clearButton.removeListener (this);
    // Needs the search box and the list, so it is called here, before the members are destroyed.
    detachFilter();

    if (auto* registry = eq::EQInstanceList::getInstance())
        registry->removeListListener (this);
}

void ReferencesPane::itemRemoved (core::List*, core::ListItem* item)
{
    // Compared as ListItem pointers, the type the registry reports, because a base class may sit
    // at another address than the whole object.
    if (item == static_cast<core::ListItem*> (effect.get()))
        detachFilter();
}

// Does its work once: filter is null afterwards, so the destructor's call does nothing if
// itemRemoved() came first.
void ReferencesPane::detachFilter()
{
    if (filter == nullptr)
        return;

    filterBox->getEditor().removeListener (filter);

    if (auto* rows = list->getListComp())
        rows->removeAllFilters();

    filter = nullptr;
}

// One row for the top line and two for each reference: 3 references at a row height of 20 give 20
// + 120 = 140. The count is that of the children, whatever the filter hides.
int ReferencesPane::getPreferredHeight (eq::EQScenes& e)
{
    return rowHeight() + 2 * rowHeight() * e.getChildren().getNumItems();
}

void ReferencesPane::resized()
{
    // At a row height of 20 and a width of 400, h is 24 and the filter box 100 wide. The box then
    // starts at 24, the group control at 124, and the presets take the 252 pixels from 148 on.
    const auto h = (int) (1.2 * rowHeight());
    const auto w = getWidth();
    const auto filterWidth = w / 4;

    clearButton.setBounds (0, 0, h, h);
    filterBox->setBounds (h, 0, filterWidth, h);
    groupControl->setBounds (h + filterWidth, 0, h, h);
    const auto presetX = 2 * h + filterWidth;
    presets->setBounds (presetX, 0, juce::jmax (0, w - presetX), h);
    list->setBounds (0, h, w, juce::jmax (0, getHeight() - h));
}

void ReferencesPane::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        clearMix();
}

void ReferencesPane::clearMix()
{
    auto* e = effect.get();
    auto* history = core::HistorySource::beginNewTransaction ("clear mix", this);

    // Without a history nothing goes (the trash needs one).
    if (e == nullptr || history == nullptr)
        return;

    auto& children = e->getChildren();
    // Several references can resolve to the same instance; the set lets its scene into the step
    // only once. References that resolve to nothing are skipped.
    std::set<eq::EQScenes*> seen;
    juce::Array<eq::EQScene*> scenes;

    for (int i = children.getNumItems(); --i >= 0;)
    {
        auto* reference = children.getTypedItem (i);
        auto* instance = reference != nullptr ? reference->getEQScenes() : nullptr;

        if (instance != nullptr && seen.insert (instance).second)
            scenes.add (&instance->getScene());
    }

    if (! scenes.isEmpty())
        history->perform (new ClearMixStep (scenes, *history));
}

//==============================================================================
EQScenesGUI::EQScenesGUI (eq::EQScenes& e)
    : SimpleStrecher (true, false), effect (&e)
{
    setComponentID ("EQMainLayout");
    const auto u = rowHeight();

    auto* own = e.getChildren().getOrAddReference (e);
    std::unique_ptr<juce::Component> strip = own != nullptr ? own->createComponent() : nullptr;

    // An empty component stands in when there is no strip, so the rows below and the code using
    // masterStrip need no special case.
    if (strip == nullptr)
        strip = std::make_unique<juce::Component>();

    strip->setComponentID ("EQMasterUI");
    // Clicks on the strip's bare area fall through to what lies behind it, while its child
    // components still get theirs.
    strip->setInterceptsMouseClicks (false, true);

    auto editorRow = std::make_unique<EditorHolder> (e);
    editorRow->setComponentID ("SelectedBand");
    auto bandRow = std::make_unique<BandListHolder> (e);
    bandRow->setComponentID ("BandList");
    auto masterRow = std::make_unique<EQMasterGUI> (e);
    auto referencesRow = std::make_unique<ReferencesPane> (e);
    referencesRow->setComponentID ("ReferencesList");
    // Brings clicks on the pane's own area to mouseUp() and so to the menu; false leaves out
    // clicks on its child components.
    referencesRow->addMouseListener (this, false);

    // The addresses are taken now because the moves below leave the unique_ptrs empty.
    masterStrip = strip.get();
    editorHolder = editorRow.get();
    bandList = bandRow.get();
    master = masterRow.get();
    references = referencesRow.get();

    addComponent (std::move (strip), 2 * u, 2 * u, 2 * u, false, true);
    addComponent (std::move (editorRow), 2 * u, 2 * u, 2 * u, false, true);
    addComponent (std::move (masterRow), -0.1, -1.0, -0.9, true, true);
    addComponent (std::move (referencesRow), -0.1, -1.0, ReferencesPane::getPreferredHeight (e), false, true);
    addComponent (std::move (bandRow), 7 * u, 7 * u, 7 * u, false, true);
    references->setVisible (false);
    bandList->setVisible (false);

    // Shown in the context area, the editor asks for room for its rows (see getRoomForRows()).
    gui::ContextEditor::setMinimumHeight (*this, getRoomForRows());

    // Added without being made visible. The null constrainer sets no limits on the size.
    border = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    addChildComponent (*border);

    e.addChangeListener (this);
    // Does the first layout; null will do as the callback does not look at its source.
    changeListenerCallback (nullptr);
    quietCheck = std::make_unique<QuietRepaintCheck> (*this, [this] { checkQuietViews(); });
}

EQScenesGUI::~EQScenesGUI()
{
    // The check's callback uses this object, so it goes before anything else is taken apart.
    quietCheck.reset();

    if (auto* e = effect.get())
        e->removeChangeListener (this);

    // The pane is looked up through its guarded pointer, as it may already have been deleted.
    if (auto* r = references.getComponent())
        r->removeMouseListener (this);

    border.reset();
}

void EQScenesGUI::checkQuietViews()
{
    if (auto* m = master.getComponent())
        m->checkQuietViews();

    // The strips: the own one on top and those of the references row, wherever they sit.
    std::function<void (juce::Component&)> lookAtMeters = [&lookAtMeters] (juce::Component& c)
    {
        // A strip looks after its own meter, so the search goes no deeper there; other components
        // are only searched for strips.
        if (auto* strip = dynamic_cast<ReferenceGUI*> (&c))
        {
            strip->checkQuietMeter();
            return;
        }

        for (auto* child : c.getChildren())
            lookAtMeters (*child);
    };

    // Hidden rows too: their meters' timers would tick for nothing.
    for (auto* row : { masterStrip.getComponent(), static_cast<juce::Component*> (references.getComponent()) })
        if (row != nullptr)
            lookAtMeters (*row);
}

// Adds four rows for the strip and the band editor, eight for the graph, and the rows now visible.
// With a row height of 20 and a gap of 4 that is 80 + 8 + 160 = 248; references with 3 entries add
// 144 to make 392, and the band list another 144 to make 536.
int EQScenesGUI::getRoomForRows() const
{
    const auto u = rowHeight();
    const auto gap = gui::TobbelLook::getInstance()->gap;
    auto room = 4 * u + 2 * gap + 8 * u;

    if (auto* e = effect.get(); e != nullptr && references != nullptr && references->isVisible())
        room += ReferencesPane::getPreferredHeight (*e) + gap;

    // The seven rows match the fixed height the constructor gives the band list, so the two have
    // to be changed together.
    if (bandList != nullptr && bandList->isVisible())
        room += 7 * u + gap;

    return room;
}

void EQScenesGUI::componentVisibilityChanged (juce::Component& component)
{
    SimpleStrecher::componentVisibilityChanged (component);

    // Only these two rows count towards the room in a way that depends on visibility.
    if (&component != references.getComponent() && &component != bandList.getComponent())
        return;

    // A row shown in the context area asks it for room once the rows are laid out again.
    gui::ContextEditor::setMinimumHeight (*this, getRoomForRows());

    // Hiding a row lowers the minimum height set above but asks for no new room.
    if (! component.isVisible())
        return;

    // The editor may be deleted before the posted call runs. The room is worked out inside that
    // call, so it fits the rows visible by then.
    juce::Component::SafePointer<EQScenesGUI> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            gui::ContextEditor::askForRoom (*safeThis, safeThis->getRoomForRows());
    });
}

void EQScenesGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
}

void EQScenesGUI::resized()
{
    // The graph takes what the rows leave at every height. The layout keeps the graph's share
    // from when it was made, which is nothing when the editor was made too low for its rows (in
    // a context area before it grew): the last row would take the rest. So a new height makes
    // the layout anew (sizes the user gave the rows are kept).
    if (getHeight() != laidOutHeight)
    {
        // Stored before the rebuild, so a resized() call that comes out of rebuildLayout() takes
        // the other branch instead of rebuilding again.
        laidOutHeight = getHeight();
        rebuildLayout();
    }
    else
    {
        SimpleStrecher::resized();
    }

    // The border is made late in the constructor, so a layout that runs earlier finds none.
    if (border != nullptr)
        border->setBounds (getLocalBounds());
}

void EQScenesGUI::mouseUp (const juce::MouseEvent& e)
{
    // For a mouse-up JUCE gives the buttons as they were just before the release, so the right
    // button still shows here. A right drag that ended away from its start opens no menu.
    if (! e.mods.isRightButtonDown() || juce::roundToInt (e.getDistanceFromDragStart()) != 0)
        return;

    showMenu();
}

void EQScenesGUI::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (purgeId, "purge stored references");
    menu.addItem (showReferencesId, "show references", true, references != nullptr && references->isVisible());
    menu.addItem (showBandListId, "show band list", true, bandList != nullptr && bandList->isVisible());
    menu.addItem (analyserWindowId, "analyser window");

    // The answer can come after the editor has been closed, so the callback holds it by a guarded
    // pointer.
    juce::Component::SafePointer<EQScenesGUI> safeThis (this);
    gui::UserChoices::getCurrent().showMenu (menu, [safeThis] (int chosen)
    {
        if (safeThis != nullptr)
            safeThis->performMenuCommand (chosen);
    });
}

void EQScenesGUI::performMenuCommand (int id)
{
    auto* e = effect.get();

    if (e == nullptr)
        return;

    switch (id)
    {
        case purgeId:
            // Without a history nothing goes to the trash.
            e->getChildren().purgeUnresolved (core::HistorySource::beginNewTransaction ("purge items", this));
            break;

        // Flipping the visibility is enough: componentVisibilityChanged() then updates the room
        // asked of the context area.
        case showReferencesId:
            if (references != nullptr)
                references->setVisible (! references->isVisible());
            break;

        case showBandListId:
            if (bandList != nullptr)
                bandList->setVisible (! bandList->isVisible());
            break;

        case analyserWindowId:
            openAnalyserWindow();
            break;

        // Also reached with 0, which JUCE menus give when they are dismissed without a choice.
        default:
            break;
    }
}

void EQScenesGUI::openAnalyserWindow()
{
    auto* e = effect.get();

    if (e == nullptr)
        return;

    // A window opened earlier and still there is shown again and brought to the front, so this
    // editor does not open a second one.
    if (auto* open = analyserWindow.getComponent())
    {
        open->setVisible (true);
        open->toFront (true);
        return;
    }

    auto& maker = tapWindowMaker();
    // A maker set through setTapWindowMaker() takes precedence over the taps' own editor. Either
    // may give null, and then no window opens.
    auto content = maker ? maker (*e) : e->getTaps().createEditor();

    if (content != nullptr)
        analyserWindow = gui::QuickEditorWindow::open (e, content.release(), this);
}

} // namespace tarq::eqgui
