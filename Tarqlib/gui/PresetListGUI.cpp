// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetListGUI.h"

#include "DragAndDrop.h"
#include "SVGIcon.h"
#include "TobbelLook.h"
#include "Translate.h"
#include "UserChoices.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/ItemRetirement.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/frame/PresetChange.h"

namespace tarq::gui
{

namespace
{
    /** Preset changes reach what the audio thread reads: they run under the lock above the view.
        What they replace is deleted after the lock is let go. */
    struct ViewLock
    {
        explicit ViewLock (const juce::Component& view)
            : lock (core::LockSource::findLock (view), core::LockRank::frame) {}

        // Members are destroyed in reverse order, so the lock below is released first and the
        // replaced items are deleted afterwards. Swapping the two would put the deletion inside
        // the locked time.
        const core::ScopedItemRetirement replaced;
        core::ScopedRankedLock lock;
    };

    // Snapshot entries use their number from 1 as menu ID, and 0 means that nothing was chosen.
    // This ID stays apart from them as long as a list holds fewer than 10000 snapshots.
    constexpr int clearSnapshotsId = 10000;

    juce::String tooltip (const char* key)
    {
        return Translate::getInstance()->translate ("PresetList", key);
    }
}

//==============================================================================
SnapshotListGUI::SnapshotListGUI (frame::PresetListBase& shownList)
    : ContentSizedComponent (1), list (&shownList)
{
    shownList.addChangeListener (this);
    rebuild();
}

SnapshotListGUI::~SnapshotListGUI()
{
    // The list is held weakly and may be gone before the row; then there is nothing left to
    // unregister from.
    if (auto* l = list.get())
        l->removeChangeListener (this);
}

void SnapshotListGUI::rebuild()
{
    clearItems();

    if (auto* l = list.get())
    {
        for (int i = 0; i < l->getNumSnapshots(); ++i)
        {
            auto button = std::make_unique<juce::TextButton> (juce::String (i + 1));
            button->setComponentID ("SnapShotLoadButton");

            // Snapshots keep the moment they were taken as "time".
            if (auto* snapshot = l->getSnapshot (i))
                button->setTooltip (snapshot->getStringAttribute ("time"));

            button->setSize (getHeight(), getHeight());
            // The row listens to the button itself, not to children of it, so the event's
            // component in mouseUp() is the button that indexOfItem() looks up. This must come
            // before release(), which leaves the pointer null.
            button->addMouseListener (this, false);
            addItem (button.release());
        }
    }

    updateSize();
}

void SnapshotListGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* l = list.get();
    const auto index = indexOfItem (e.eventComponent);

    // Releases on the bare row reach this method too and must not count as a click on a snapshot.
    if (l == nullptr || index < 0 || e.eventComponent == this)
        return;

    if (e.mods.isAltDown())
    {
        // Deleting makes no undo step. The change message is delivered asynchronously, so
        // rebuild() replaces the buttons only after the clicked one has finished handling its
        // event.
        l->removeSnapshot (index);
        l->sendChangeMessage();
        return;
    }

    // The transaction is opened before the recall, so that the recall becomes an undo step of its
    // own.
    auto* history = core::HistorySource::beginNewTransaction ("load snapshot", this);
    const ViewLock lock (*this);
    l->recallSnapshot (index, history);
}

//==============================================================================
PresetListGUI::PresetListGUI (frame::PresetListBase& list, frame::PresetListListener* extra)
    : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this)),
      extraListener (extra),
      presetLabel (list.getCurrentPresetLabel()),
      presetList (&list)
{
    // The pointer is kept raw and used again in the destructor, so the extra listener has to
    // outlive the bar.
    if (extraListener != nullptr)
        list.addListener (extraListener);

    setComponentID ("PresetListGUI");
    list.addChangeListener (this);

    // The row must exist before refresh() runs at the end, because refresh() and resized() use it
    // without a check.
    snapshotList = std::make_unique<SnapshotListGUI> (list);
    addAndMakeVisible (*snapshotList);
    snapshotList->addComponentListener (this);

    // The snapshot button is left out of this table: its action depends on the mouse button and
    // the Alt key, which buttonClicked() is not told. It is handled in mouseUp() instead.
    const struct { juce::Button* button; const char* id; const char* tip; } buttons[] =
    {
        { &nextButton, "PresetNext", "next" },
        { &prevButton, "PresetPrev", "prev" },
        { &loadButton, "PresetLoad", "load" },
        { &saveButton, "PresetSave", "save" },
        { &presetLabel, "PresetBrowser", "choose" },
    };

    for (auto& b : buttons)
    {
        b.button->setComponentID (b.id);
        b.button->setTooltip (tooltip (b.tip));
        addAndMakeVisible (b.button);
        b.button->addListener (this);
    }

    // A child's mouse events do not reach its parent by themselves. With the bar as listener, a
    // drag that starts on the label also carries the list out.
    presetLabel.addMouseListener (this, true);
    snapshotButton.addMouseListener (this, true);
    snapshotButton.setComponentID ("SnapShotButton");
    snapshotButton.setTooltip (tooltip ("snapshot"));
    addAndMakeVisible (snapshotButton);

    refresh();
}

PresetListGUI::~PresetListGUI()
{
    // The history and the list may live longer than the bar, so each one that still exists must
    // forget it here.
    if (auto* h = history.get())
        h->removeChangeListener (this);

    if (auto* l = presetList.get())
    {
        l->removeChangeListener (this);

        if (extraListener != nullptr)
            l->removeListener (extraListener);
    }

    snapshotList->removeComponentListener (this);
    presetLabel.removeMouseListener (this);
    snapshotButton.removeMouseListener (this);
}

void PresetListGUI::refresh()
{
    auto* l = presetList.get();

    if (l == nullptr)
        return;

    nextButton.setActive (l->hasNextPreset());
    prevButton.setActive (l->hasPreviousPreset());
    presetLabel.setButtonText (l->getCurrentPresetLabel());
    // The label is drawn at half strength while checkInitPreset() answers false.
    presetLabel.setAlpha (l->checkInitPreset() ? 1.0f : 0.5f);

    const auto hasSource = l->getPresetSource() != nullptr;
    saveButton.setVisible (hasSource);
    snapshotButton.setVisible (hasSource);
    snapshotList->setVisible (hasSource);
    // Showing or hiding the save button changes the number of buttons in the layout, and
    // setVisible() does not lay out the parent.
    resized();
}

void PresetListGUI::resized()
{
    // Load, previous and next always take a square each (k = 3), save and snapshot two more (k =
    // 5); the label gets the rest. With w = 400, h = 20 and a snapshot row of 60, the label is 400
    // - 100 - 60 = 240 wide and the last button ends at 400. At w = 220 or less the row gets no
    // width, and the label never goes below 0.
    const auto h = getHeight(), w = getWidth();
    const auto withSave = saveButton.isVisible();

    // Without a preset source there are no snapshots to show. The row's own length is that of its
    // buttons, which a narrow bar does not show.
    const auto s = w > 220 && withSave ? snapshotList->getContentLength() : 0;
    const auto k = withSave ? 5 : 3;

    loadButton.setBounds (0, 0, h, h);
    prevButton.setBounds (loadButton.getRight(), 0, h, h);
    presetLabel.setBounds (prevButton.getRight(), 0, juce::jmax (0, w - h * k - s), h);
    nextButton.setBounds (presetLabel.getRight(), 0, h, h);

    if (withSave)
    {
        saveButton.setBounds (nextButton.getRight(), 0, h, h);
        snapshotList->setBounds (saveButton.getRight(), 0, s, h);
        snapshotButton.setBounds (snapshotList->getRight(), 0, h, h);
    }
}

void PresetListGUI::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // When the row changes its size, the label has to give or take the difference. The setBounds()
    // in resized() can lead back here, but JUCE reports only real changes, so the nested call ends
    // once the bounds agree.
    if (&component == snapshotList.get() && wasResized)
        resized();
}

void PresetListGUI::paint (juce::Graphics& g)
{
    TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                TobbelLook::getInstance()->baseColour, 5.0f);
}

void PresetListGUI::paintOverChildren (juce::Graphics& g)
{
    paintDropAreas (g);
}

void PresetListGUI::parentHierarchyChanged()
{
    // The first history found is kept, so the bar registers with it only once. The reference is
    // weak: if that history is deleted, the next change of the hierarchy searches again.
    if (history != nullptr)
        return;

    if (auto* h = core::HistorySource::findHistory (this))
    {
        history = h;
        // Changes in the history, such as undo and redo, then call refresh(), which updates the
        // label and the arrows.
        h->addChangeListener (this);
    }
}

core::TarqHistory* PresetListGUI::beginTransaction (const juce::String& name)
{
    // The result may be null when no history lies above the bar; callers pass it on or check it.
    auto* h = history != nullptr ? history.get() : core::HistorySource::findHistory (this);

    if (h != nullptr)
        h->beginNewTransaction (name);

    return h;
}

void PresetListGUI::buttonClicked (juce::Button* button)
{
    auto* l = presetList.get();

    if (l == nullptr)
        return;

    if (button == &loadButton)
    {
        FileRequest request;
        request.title = "open preset";
        request.start = l->getUserFolder();
        // The answer may come after the bar has been deleted, so the callback holds it through a
        // SafePointer. An empty optional means that no file was chosen.
        juce::Component::SafePointer<PresetListGUI> self (this);

        UserChoices::getCurrent().chooseFileToOpen (request, [self] (std::optional<juce::File> file)
        {
            if (self != nullptr && file.has_value())
                self->loadFile (*file);
        });
    }
    else if (button == &saveButton)
    {
        l->savePresetAs();
    }
    else if (button == &prevButton || button == &nextButton)
    {
        auto* h = beginTransaction ("change preset");
        const ViewLock lock (*this);

        if (button == &prevButton)
            l->loadPreviousPreset (h);
        else
            l->loadNextPreset (h);
    }
    else if (button == &presetLabel)
    {
        juce::Component::SafePointer<PresetListGUI> self (this);

        // Without a history the chosen preset is applied without undo.
        l->showPresetMenu (history.get(), this, [self] (std::unique_ptr<frame::Preset> preset)
        {
            // Both the bar and the list can disappear while the menu is open.
            if (self == nullptr || self->presetList == nullptr)
                return;

            const ViewLock lock (*self);
            self->presetList->setCurrentPreset (std::move (preset), nullptr, 1);
        });
    }
}

void PresetListGUI::loadFile (const juce::File& file)
{
    auto* l = presetList.get();

    if (l == nullptr)
        return;

    auto* h = beginTransaction ("change preset");

    // An undoable list with a history gets the change as an action built from the file's path.
    // Otherwise the preset is read here and set directly, without undo.
    if (l->isUndoable() && h != nullptr)
    {
        const ViewLock lock (*this);
        h->perform (new frame::UndoablePresetChange (*l, file.getFullPathName()));
        return;
    }

    // The file is read before the lock is taken, so the disk access does not hold up the audio
    // thread. If no preset comes back, the current one stays.
    if (auto preset = l->readPresetFile (file))
    {
        const ViewLock lock (*this);
        l->setCurrentPreset (std::move (preset), nullptr, 1);
    }
}

void PresetListGUI::mouseDown (const juce::MouseEvent&)
{
    isDraggingOut = false;
}

void PresetListGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* l = presetList.get();

    // One gesture starts at most one drag; the flag is cleared again on the next press or release.
    if (l == nullptr || isDraggingOut || e.getDistanceFromDragStart() < 1)
        return;

    auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance();

    if (payload == nullptr)
        return;

    isDraggingOut = true;

    payload->startDragOf (*this, history.get(), e.mods, [l] (auto& p) { p.addItem (*l); });
}

void PresetListGUI::mouseUp (const juce::MouseEvent& e)
{
    isDraggingOut = false;

    // Releases over the bar and the label arrive here as well, but only the snapshot button has an
    // action in this method.
    if (e.eventComponent != &snapshotButton || presetList == nullptr)
        return;

    if (! e.mods.isRightButtonDown())
    {
        presetList->takeSnapshot();
        return;
    }

    // The Alt key of the click decides both what the menu shows and what the choice does.
    showSnapshotMenu (e.mods.isAltDown());
}

void PresetListGUI::showSnapshotMenu (bool deleteChosen)
{
    // The list is not checked here: mouseUp() has already made sure that it exists.
    auto* l = presetList.get();
    const auto& look = *TobbelLook::getInstance();
    const auto* current = l->getCurrentPreset();
    juce::PopupMenu menu;

    // The highest number comes first. The ID is the snapshot's index plus one: of three snapshots,
    // the top entry has ID 3 and stands for index 2.
    for (int i = l->getNumSnapshots(); i >= 1; --i)
    {
        auto* snapshot = l->getSnapshot (i - 1);
        juce::PopupMenu::Item item (juce::String (i) + ". " + snapshot->getStringAttribute ("time"));
        item.itemID = i;
        // The tick compares contents, so several equal snapshots can be ticked at once.
        item.isTicked = current != nullptr && snapshot->isEquivalentTo (*current);

        if (auto* icons = SVGIcon::getInstance())
            item.image = icons->createIcon (deleteChosen ? "delete" : "snapshot", look.rowHeight, look.textColour);

        menu.addItem (std::move (item));
    }

    menu.addSeparator();
    menu.addItem (clearSnapshotsId, "clear");

    juce::Component::SafePointer<PresetListGUI> self (this);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&snapshotButton);

    UserChoices::getCurrent().showMenu (menu, options, [self, deleteChosen] (int result)
    {
        auto* shown = self.getComponent();
        auto* list = shown != nullptr ? shown->presetList.get() : nullptr;

        if (list == nullptr || result == 0)
            return;

        // This must come before the range check, which would reject the ID as a snapshot number.
        if (result == clearSnapshotsId)
        {
            list->clearSnapshots();
            list->sendChangeMessage();
            return;
        }

        // The list may have shrunk while the menu was open. With 2 snapshots left, a result of 3
        // gives index 2 and is dropped.
        if (! juce::isPositiveAndBelow (result - 1, list->getNumSnapshots()))
            return;

        if (deleteChosen)
        {
            list->removeSnapshot (result - 1);
            list->sendChangeMessage();
            return;
        }

        auto* h = shown->beginTransaction ("load snapshot");
        const ViewLock lock (*shown);
        list->recallSnapshot (result - 1, h);
    });
}

bool PresetListGUI::isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* l = presetList.get();
    // Only items whose type name is that of this list are accepted.
    return l != nullptr && payload.containsItem (l->getListTypeName());
}

void PresetListGUI::itemsDropped (int, int, GrandvoTreeItemDragAndDropComponent& payload)
{
    auto* l = presetList.get();

    if (l == nullptr)
        return;

    const auto path = payload.getPathOfItemOfType (l->getListTypeName());

    if (path.isEmpty())
        return;

    auto* h = beginTransaction ("load preset");

    // Reading comes before locking here too. Unlike in loadFile(), the history is handed to
    // setCurrentPreset() itself.
    if (auto preset = l->readPresetFile (juce::File (path)))
    {
        const ViewLock lock (*this);
        l->setCurrentPreset (std::move (preset), h, 1);
    }
}

} // namespace tarq::gui
