// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tagomat.h"

#include "LibrarySchema.h"

#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/gui/Translate.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/ParameterChild.h"

namespace tarq::library
{

Tagomat::ItemTypeEntry::ItemTypeEntry (std::unique_ptr<TaggedItemTypeDescriptor> descriptorToOwn,
                                       routing::TaggedItemHandler* handlerToUse)
    : descriptor (std::move (descriptorToOwn)), handler (handlerToUse)
{
}

//==============================================================================
Tagomat::Tagomat()
    : tagGrit (*this),
      db (std::make_unique<SQLLiteDB>())
{
    db->addClient (this);

    const auto defaultFile = getDefaultDatabaseFile();
    defaultFile.getParentDirectory().createDirectory();
    setDatabaseFile (defaultFile, FileOrigin::defaultFile);

    auto* texts = gui::Translate::getInstance();
    quality.setDisplayText (texts->translate ("Tagomat", "quality"));
    listen.setDisplayText (texts->translate ("Tagomat", "autoListen"));
    random.setDisplayText (texts->translate ("Tagomat", "random"));

    random.addListener (this);
    quality.addListener (this);
    tagGrit.getSelection().addChangeListener (this);
    tagGrit.getQuality().addListener (this);
    tagGrit.getUnrated().addListener (this);
    searchText.addChangeListener (this);

    if (db->getFile() == juce::File())
        tagGrit.rebuildColumns();
}

Tagomat::~Tagomat()
{
    searchText.removeChangeListener (this);
    tagGrit.getUnrated().removeListener (this);
    tagGrit.getQuality().removeListener (this);
    tagGrit.getSelection().removeChangeListener (this);
    quality.removeListener (this);
    random.removeListener (this);

    for (auto* entry : itemTypeEntries)
        entry->enabled.removeListener (this);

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
    toldProblems.clear();
    ensureSchema();
    loadTags();
    filterChanged();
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

    toldProblems.add (message);
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "library database", message);
}

//==============================================================================
Tagomat::ItemTypeEntry& Tagomat::addItemType (std::unique_ptr<TaggedItemTypeDescriptor> descriptor,
                                              routing::TaggedItemHandler* handler)
{
    jassert (descriptor != nullptr);
    const auto typeName = descriptor->getTypeName();
    auto* entry = itemTypeEntries.add (new ItemTypeEntry (std::move (descriptor), handler));
    entry->enabled.addListener (this);
    itemTypes.set (typeName, entry);
    return *entry;
}

void Tagomat::registerAudioFileTypes (routing::TaggedItemHandler* handler)
{
    addItemType (std::make_unique<TaggedFLACFile>(), handler);
    addItemType (std::make_unique<TaggedWAVFile>(), handler);
    addItemType (std::make_unique<TaggedAIFFFile>(), handler);
    addItemType (std::make_unique<TaggedOGGAudioFormat>(), handler);
}

Tagomat::ItemTypeEntry* Tagomat::findItemType (const juce::String& typeName) const
{
    if (itemTypes.contains (typeName))
        return itemTypes[typeName];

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
    listen.addParameterXml (element, restoreMode);
    random.addParameterXml (element, restoreMode);
    element.setAttribute ("database", db->getFile().getFullPathName());
}

void Tagomat::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    routing::restoreParameterChild (tagGrit.getRows(), element, restoreMode, history);
    routing::restoreParameterChild (tagGrit.getCols(), element, restoreMode, history);
    routing::restoreParameterChild (listen, element, restoreMode, history);
    routing::restoreParameterChild (random, element, restoreMode, history);

    filterChanged();

    const auto stored = element.getStringAttribute ("database");

    if (stored.isEmpty())
        return;

    if (juce::File::isAbsolutePath (stored))
        setDatabaseFile (juce::File (stored), FileOrigin::restored);
    else
        reportMissingFile (stored);
}

juce::Array<juce::PropertyComponent*> Tagomat::getPropertyComponents()
{
    return { new core::ParameterPropertyComp (tagGrit.getCols()),
             new core::ParameterPropertyComp (tagGrit.getRows()) };
}

//==============================================================================
void Tagomat::changeListenerCallback (juce::ChangeBroadcaster*)
{
    filterChanged();
}

void Tagomat::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    filterChanged();
}

void Tagomat::filterChanged()
{
}

} // namespace tarq::library
