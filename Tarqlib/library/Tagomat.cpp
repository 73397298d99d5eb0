// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tagomat.h"

#include "LibrarySchema.h"
#include "SQLLiteTransaction.h"

#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/Translate.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/ParameterChild.h"

namespace tarq::library
{

// Ties the database, its write worker, the search results, the tag grid and the preview player
// together. When the database changes, its tables are set up, the tags loaded and the search
// started. Changes of the search text, the tags, the enabled types and the filter parameters lead
// through filterChanged() to a new search and new counts, while a change of selection can start a
// preview. Ratings show on the items at once and are put back if their write fails. Shutting down
// follows a fixed order: the workers stop first, then the listeners and the database client are
// removed.
Tagomat::ItemTypeEntry::ItemTypeEntry (std::unique_ptr<TaggedItemTypeDescriptor> descriptorToOwn,
                                       routing::TaggedItemHandler* handlerToUse)
    : descriptor (std::move (descriptorToOwn)), handler (handlerToUse)
{
}

//==============================================================================
Tagomat::Tagomat (std::unique_ptr<sampler::AudioFilePlayer> playerToOwn)
    : Tagomat (playerToOwn.get())
{
    // The other constructor saw just the raw pointer, so ownership is taken here. Given null, it
    // has made a player of its own, which this test keeps from being replaced by null.
    if (playerToOwn != nullptr)
        ownedPlayer = std::move (playerToOwn);
}

Tagomat::Tagomat (sampler::AudioFilePlayer* playerToUse)
    : results (*this),
      tagGrit (*this),
      db (std::make_unique<SQLLiteDB>())
{
    // The weak reference's shared pointer is made here, on the message thread, before the
    // search's worker makes items that refer to the library.
    juce::WeakReference<Tagomat> self (this);

    // Registered before the first setDatabaseFile() below, so that this object is a client when
    // that switch takes place.
    db->addClient (this);
    worker = std::make_unique<LibraryWorker> (*db);

    if (playerToUse == nullptr)
        ownedPlayer = std::make_unique<sampler::AudioFilePlayer>();

    player = playerToUse != nullptr ? playerToUse : ownedPlayer.get();

    const auto defaultFile = getDefaultDatabaseFile();
    defaultFile.getParentDirectory().createDirectory();
    setDatabaseFile (defaultFile, FileOrigin::defaultFile);

    auto* texts = gui::Translate::getInstance();
    quality.setDisplayText (texts->translate ("Tagomat", "quality"));
    listen.setDisplayText (texts->translate ("Tagomat", "autoListen"));
    random.setDisplayText (texts->translate ("Tagomat", "random"));

    // Added after the first database switch, so nothing set up above comes back through these
    // listeners.
    random.addListener (this);
    quality.addListener (this);
    quality.addInteractionListener (&ratingGesture);
    results.getSelectedItemSet().addChangeListener (this);
    tagGrit.getSelection().addChangeListener (this);
    tagGrit.getQuality().addListener (this);
    tagGrit.getUnrated().addListener (this);
    searchText.addChangeListener (this);

    // With no database file open, the tag columns and the counts are set up here, so the grid is
    // built all the same.
    if (db->getFile() == juce::File())
    {
        tagGrit.rebuildColumns();
        tagGrit.updateCounts (1);
    }
}

Tagomat::~Tagomat()
{
    // The queued writes are the user's edits: they are written before anything goes.
    worker.reset();
    results.stopWorker();

    searchText.removeChangeListener (this);
    tagGrit.getUnrated().removeListener (this);
    tagGrit.getQuality().removeListener (this);
    tagGrit.getSelection().removeChangeListener (this);
    results.getSelectedItemSet().removeChangeListener (this);
    quality.removeInteractionListener (&ratingGesture);
    quality.removeListener (this);
    random.removeListener (this);

    for (auto* entry : itemTypeEntries)
        entry->enabled.removeListener (this);

    // Runs after both workers have stopped, and while this object is still a client of the
    // database.
    removeOrphanLinks();
    db->removeClient (this);
    masterReference.clear();
}

juce::File Tagomat::getDefaultDatabaseFile()
{
    return core::ProductInfo::getUserMakerFolder().getChildFile ("Tagomat").getChildFile ("default.db");
}

juce::File Tagomat::getSeedFile()
{
    return core::ProductInfo::getCommonFileForReading ("Tagomat/defaultTags.txt");
}

//==============================================================================
bool Tagomat::setDatabaseFile (const juce::File& file, FileOrigin origin)
{
    // A missing file is created here for the default origin alone; SQLite takes an empty file as a
    // new, empty database. A restored path that is gone is reported instead, and the current
    // database stays.
    if (origin == FileOrigin::defaultFile && ! file.exists() && file.getFullPathName().isNotEmpty())
        file.create();

    if (origin == FileOrigin::restored && file.getFullPathName().isNotEmpty() && ! file.exists())
    {
        reportMissingFile (file.getFullPathName());
        return false;
    }

    return db->switchToFile (file, origin == FileOrigin::chosen ? SQLLiteDB::CheckLevel::chosen
                                                                : SQLLiteDB::CheckLevel::startup);
}

bool Tagomat::createDatabaseFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return setDatabaseFile (file, FileOrigin::chosen);     // refused, with the reason

    const bool made = ! file.exists();

    if (made)
    {
        const auto created = file.create();

        if (created.failed())
        {
            tellUser ("Could not create the library database '" + file.getFullPathName() + "': "
                      + created.getErrorMessage() + ".");
            return false;
        }
    }

    const bool switched = setDatabaseFile (file, FileOrigin::chosen);

    // Deletes the file just when this call made it; one that existed before is kept even if the
    // switch was refused.
    if (! switched && made)
        file.deleteFile();

    return switched;
}

void Tagomat::ensureSchema()
{
    juce::Result opened = juce::Result::ok();
    auto connection = db->openConnection (opened);

    if (connection == nullptr)
    {
        db->reportProblem ("open its database", 0, opened.getErrorMessage());
        return;
    }

    const auto outcome = LibrarySchema::ensure (*connection);
    // Closed before a problem is reported or the default tags are seeded, so this connection is
    // not held open meanwhile.
    connection.reset();

    if (! outcome.wasOk())
    {
        db->reportProblem ("set up its tables", outcome.resultCode, outcome.errorMessage);
        return;
    }

    if (outcome.createdTags)
        seedDefaultTags();
}

juce::Result Tagomat::checkDatabase (SQLLiteDB&, SQLLiteConnection& connection)
{
    return LibrarySchema::recognise (connection);
}

void Tagomat::databaseChanged (SQLLiteDB*)
{
    // Forgets the messages told so far, so that the same text can be shown again for this
    // database. The tables are then set up before loadTags() and the search need them.
    toldProblems.clear();
    ensureSchema();
    loadTags();
    filterChanged();
    tagGrit.updateCounts (1);
}

void Tagomat::databaseProblem (SQLLiteDB*, const juce::String& message)
{
    tellUser (message);
}

void Tagomat::reportMissingFile (const juce::String& path)
{
    const auto current = db->getFile();
    auto message = "Could not find the library database '" + path + "'. ";

    if (current.getFullPathName().isNotEmpty())
        message << "The library keeps '" << current.getFileName() << "'.";
    else
        message << "The library has no database until one is chosen.";

    tellUser (message);
}

void Tagomat::tellUser (const juce::String& message)
{
    if (toldProblems.contains (message))
        return;

    // Noted before it is shown, so the same message arriving while this one is open is dropped.
    // Texts are compared whole: the same problem with another file name is told again.
    toldProblems.add (message);
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "library database", message);
}

//==============================================================================
Tagomat::ItemTypeEntry& Tagomat::addItemType (std::unique_ptr<TaggedItemTypeDescriptor> descriptor,
                                              routing::TaggedItemHandler* handler)
{
    jassert (descriptor != nullptr);
    // Read before the descriptor is moved into the entry, after which the pointer is null.
    const auto typeName = descriptor->getTypeName();
    auto* entry = itemTypeEntries.add (new ItemTypeEntry (std::move (descriptor), handler));
    entry->enabled.addListener (this);
    itemTypes.set (typeName, entry);
    return *entry;
}

void Tagomat::registerAudioFileTypes()
{
    addItemType (std::make_unique<TaggedFLACFile>(), player);
    addItemType (std::make_unique<TaggedWAVFile>(), player);
    addItemType (std::make_unique<TaggedAIFFFile>(), player);
    addItemType (std::make_unique<TaggedOGGAudioFormat>(), player);
}

Tagomat::ItemTypeEntry* Tagomat::findItemType (const juce::String& typeName) const
{
    if (itemTypes.contains (typeName))
        return itemTypes[typeName];

    // Reached by names that are no registered type name, such as "Ogg-Vorbis file", which the OGG
    // kind matches through its format name. The loop runs backwards, so the kind added last wins.
    for (int i = itemTypeEntries.size(); --i >= 0;)
        if (itemTypeEntries.getUnchecked (i)->descriptor->matches (typeName))
            return itemTypeEntries.getUnchecked (i);

    return nullptr;
}

//==============================================================================
void Tagomat::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    tagGrit.getRows().addParameterXml (element, restoreMode);
    tagGrit.getCols().addParameterXml (element, restoreMode);
    player->getVolume().addParameterXml (element, restoreMode);
    player->getTuning().addParameterXml (element, restoreMode);
    listen.addParameterXml (element, restoreMode);
    random.addParameterXml (element, restoreMode);
    element.setAttribute ("database", db->getFile().getFullPathName());
}

void Tagomat::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    routing::restoreParameterChild (tagGrit.getRows(), element, restoreMode, history);
    routing::restoreParameterChild (tagGrit.getCols(), element, restoreMode, history);
    routing::restoreParameterChild (player->getVolume(), element, restoreMode, history);
    routing::restoreParameterChild (player->getTuning(), element, restoreMode, history);
    routing::restoreParameterChild (listen, element, restoreMode, history);
    routing::restoreParameterChild (random, element, restoreMode, history);

    filterChanged();

    // The database comes last and is optional: without the attribute the current one stays. A path
    // that is not absolute is reported as missing, as it names no definite file.
    const auto stored = element.getStringAttribute ("database");

    if (stored.isEmpty())
        return;

    if (juce::File::isAbsolutePath (stored))
        setDatabaseFile (juce::File (stored), FileOrigin::restored);
    else
        reportMissingFile (stored);
}

namespace
{
    Tagomat::PanelRowMaker& panelRowMaker()
    {
        // Made on first use and shared by the Tagomat objects of the process, so a maker set once
        // serves them alike.
        static Tagomat::PanelRowMaker maker;
        return maker;
    }
}

void Tagomat::setPanelRowMaker (PanelRowMaker maker)
{
    panelRowMaker() = std::move (maker);
}

juce::Array<juce::PropertyComponent*> Tagomat::getPropertyComponents()
{
    // Made with new and handed over as raw pointers: the caller has to take ownership, as a
    // juce::PropertyPanel does.
    juce::Array<juce::PropertyComponent*> rows { new core::ParameterPropertyComp (tagGrit.getCols()),
                                                 new core::ParameterPropertyComp (tagGrit.getRows()) };

    if (auto& maker = panelRowMaker())
        maker (*this, rows);

    return rows;
}

//==============================================================================
void Tagomat::RatingGesture::mouseDownOnParameter (core::Parameter*, const juce::MouseEvent&)
{
    active = true;
    rated = false;
    ratingsBefore.clear();
}

void Tagomat::RatingGesture::mouseUpOnParameter (core::Parameter*, const juce::MouseEvent&)
{
    if (! active)
        return;

    active = false;

    // parameterChanged() sets rated during the drag, so a press and release without a change
    // writes nothing.
    if (! std::exchange (rated, false))
        return;

    // The items get their ratings from before the press back for a moment, so that a failed
    // write puts those back.
    for (auto& [item, before] : ratingsBefore)
        if (auto* i = item.get())
            i->setQuality (before);

    ratingsBefore.clear();
    // Example: an item rated 2 is dragged to 4. It was set back to 2 above, so setQuality() notes
    // 2 as the rating to restore and then writes 4. Otherwise it would note 4, and a failed write
    // would leave 4 showing.
    library.setQuality (library.results.getSelectedItems(), library.quality.getValue());
}

//==============================================================================
juce::StringArray Tagomat::enabledTypeNames() const
{
    juce::StringArray names;

    // Takes the stored names and not just the type name, so that rows kept under a format name are
    // found too: the OGG kind adds two names, the WAV kind one.
    for (auto* entry : itemTypeEntries)
        if (entry->enabled.getValue() != 0.0)
            for (auto& name : entry->descriptor->getStoredNames())
                names.addIfNotAlreadyThere (name);

    return names;
}

SearchFilter Tagomat::buildFilter (bool withOptions) const
{
    SearchFilter filter;
    filter.typeNames = enabledTypeNames();
    auto& grid = const_cast<TagGrit&> (tagGrit);
    // Follows the minimum rating even without the options: a minimum of 3 gives true, a minimum of
    // 0 gives false.
    filter.bestRatedFirst = grid.getQuality().getValue() != 0.0;

    if (withOptions)
    {
        filter.text = searchText.getName();
        filter.minimumQuality = grid.getQuality().getValue();
        filter.unratedPass = grid.getUnrated().getValue() != 0.0;
        filter.randomOrder = random.getValue() != 0.0;
    }

    return filter;
}

void Tagomat::setQuality (const juce::Array<TaggedItem*>& items, double newQuality)
{
    if (items.isEmpty())
        return;

    struct Before
    {
        // Weak, because the item may be gone when the write ends; the callback then reads null and
        // passes over it.
        juce::WeakReference<TaggedItem> item;
        double quality;
    };

    // Shared with the callback, which may run after this method has returned.
    auto before = std::make_shared<std::vector<Before>>();
    juce::Array<SQLValues> rows;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items.getUnchecked (i);
        before->push_back ({ item, item->getQuality() });
        // In the order of the statement's placeholders: the rating, then the id. The old rating
        // has to be noted before setQuality() replaces it.
        rows.add ({ newQuality, item->getId() });
        item->setQuality (newQuality);
    }

    writeRows ("rate the items", "UPDATE data SET quality=? WHERE id=?", std::move (rows),
               [before] (const juce::Result& written)
               {
                   if (written.wasOk())
                       return;

                   for (auto& b : *before)
                       if (auto* item = b.item.get())
                           item->setQuality (b.quality);
               });
}

bool Tagomat::waitForWorkers (int timeoutMs)
{
    // The waits run in turn, both with the full timeout, so 1000 ms can take about 2000. If the
    // first one fails, the second is not tried.
    return worker->waitUntilIdle (timeoutMs) && results.waitForWorker (timeoutMs);
}

//==============================================================================
void Tagomat::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &results.getSelectedItemSet())
        selectionChanged();
    else
        filterChanged();
}

void Tagomat::parameterChanged (core::Parameter* changed, core::TarqHistory*)
{
    if (changed == &quality)
    {
        // The slider follows the current result without rating it; the user's own move rates
        // every selected result.
        if (followingSelection)
            return;

        if (ratingGesture.active)
        {
            // A drag shows the rating on the items at once and writes it when it ends.
            const auto items = results.getSelectedItems();

            // The first change of a drag notes the ratings, before the loop below replaces them.
            // An item dragged from 2 over 3 to 4 keeps 2 as its earlier rating; noting it again at
            // the next change would record 3.
            if (! std::exchange (ratingGesture.rated, true))
                for (auto* item : items)
                    ratingGesture.ratingsBefore.emplace_back (item, item->getQuality());

            for (auto* item : items)
                item->setQuality (quality.getValue());

            return;
        }

        setQuality (results.getSelectedItems(), quality.getValue());
        return;
    }

    filterChanged();
}

void Tagomat::selectionChanged()
{
    selectedIds = results.getSelectedIds();

    // Row batches and repeated messages of one selection preview nothing again.
    if (selectedIds == lastSelection && results.getCurrentIndex() == lastCurrentIndex)
        return;

    lastSelection = selectedIds;
    lastCurrentIndex = results.getCurrentIndex();

    auto* item = results.getItem (results.getCurrentIndex());

    if (item == nullptr || listen.getValue() == 0.0)
        return;

    {
        // Without the flag, parameterChanged() would take this for the user's own move and rate
        // the whole selection: with items rated 2 and 5 selected and the 5 current, both would
        // become 5.
        const juce::ScopedValueSetter<bool> following (followingSelection, true);
        quality.setValue (item->getQuality());
    }

    // Holding Alt selects without a preview; the rating slider has followed already.
    if (! gui::LiveModifierKeys::get().isAltDown())
    {
        lastPreviewed = item;
        item->preview();
    }
}

void Tagomat::filterChanged()
{
    // With the remembered selection cleared, selecting the same item after the new search can
    // preview it again.
    lastSelection.clear();
    lastCurrentIndex = -1;
    results.restartSearch();
    tagGrit.updateCounts (0);
}

} // namespace tarq::library
