// SPDX-License-Identifier: GPL-3.0-or-later
// The file side of PresetListBase: folders, the preset menu, navigation, saving and defaults.
#include "PresetListBase.h"

#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::frame
{

namespace
{
    /** The folder below root that a relative name with "/" levels names. Each level is made a
        legal file name; empty, "." and ".." levels are dropped, so the result stays below root. */
    juce::File folderBelow (juce::File root, const juce::String& relativeNames)
    {
        // The levels are added one by one: "Vrom/../presets" gives root/Vrom/presets, because ".."
        // is dropped and not followed.
        for (const auto& name : juce::StringArray::fromTokens (relativeNames, "/", {}))
        {
            // Cleaned first and tested afterwards, since cleaning can leave nothing or only dots:
            // ":.." becomes "..".
            const auto legal = juce::File::createLegalFileName (name);

            if (legal.isNotEmpty() && ! legal.containsOnly ("."))
                root = root.getChildFile (legal);
        }

        return root;
    }

    // Turns an empty or relative path into the null file, which does not exist, because juce::File
    // expects an absolute path.
    juce::File fileOfPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** The root element alone; the rest of the document is not read. */
    std::unique_ptr<juce::XmlElement> readRootElement (const juce::File& file)
    {
        std::unique_ptr<juce::XmlElement> root;
        core::readXmlFileRoot (file, root);
        return root;
    }

    /** A folder's own entries in the platform's order, hidden ones included. */
    juce::Array<juce::File> listFolder (const juce::File& folder)
    {
        if (! folder.isDirectory())
            return {};

        // Lists one level only; the callers descend themselves and ask isFolderToEnter() first.
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                      juce::File::FollowSymlinks::no);
    }

    /** Directory links are never entered, so a link loop cannot make a scan run forever. */
    bool isFolderToEnter (const juce::File& entry)
    {
        return entry.isDirectory() && ! entry.isSymbolicLink();
    }

    // Goes depth first in listing order, so a sub-folder's files stand where the folder stood
    // among its neighbours. A link to a folder fails both tests and is skipped. Files are chosen
    // by extension alone, without a look at their type.
    void collectXmlFiles (const juce::File& folder, juce::Array<juce::File>& found)
    {
        for (const auto& entry : listFolder (folder))
        {
            if (isFolderToEnter (entry))
                collectXmlFiles (entry, found);
            else if (! entry.isDirectory() && entry.hasFileExtension ("xml"))
                found.add (entry);
        }
    }

    bool containsIgnoringCase (const juce::Array<juce::File>& files, const juce::File& file)
    {
        for (const auto& f : files)
            if (f.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
                return true;

        return false;
    }

    // One provider serves all lists. As a local static it is built on first use, so it does not
    // depend on the order in which globals are initialised.
    PresetListBase::MenuIconProvider& menuIconProvider()
    {
        static PresetListBase::MenuIconProvider provider;
        return provider;
    }

    std::unique_ptr<juce::Drawable> makeMenuIcon (const juce::String& iconName)
    {
        const auto& provider = menuIconProvider();
        return provider != nullptr ? provider (iconName) : nullptr;
    }
}

//==============================================================================
juce::File PresetListBase::getUserFolder() const
{
    // The sub-folder comes first, and an empty name adds no level. With the sub-folder "Effects"
    // and the folder "Vrom/presets" the result ends in Effects/Vrom/presets.
    return folderBelow (folderBelow (core::ProductInfo::getUserMakerFolder(), subFolder), folder);
}

juce::File PresetListBase::getFactoryFolder() const
{
    return folderBelow (folderBelow (core::ProductInfo::getCommonMakerFolder(), subFolder), folder);
}

juce::String PresetListBase::getLastFile()
{
    // The init file is looked for only while no last file is known. Asking can therefore change
    // the list: setLastFile() stores the path and resets matchCache.
    if (lastFile.isEmpty())
    {
        const auto init = getInitFile();

        if (init.existsAsFile())
            setLastFile (init.getFullPathName());
    }

    return lastFile;
}

bool PresetListBase::matchesType (const juce::XmlElement& root) const
{
    return root.getStringAttribute ("type").equalsIgnoreCase (typeName)
        || root.getStringAttribute ("typename").equalsIgnoreCase (typeName)
        || root.getTagName().equalsIgnoreCase (typeName);
}

bool PresetListBase::isPresetFileOfType (const juce::File& file) const
{
    const auto root = readRootElement (file);
    return root != nullptr && matchesType (*root);
}

std::unique_ptr<Preset> PresetListBase::readPresetFile (const juce::File& file)
{
    auto preset = createPresetFromFile (file.getFullPathName());
    juce::String problem;

    // The order matters: a file that does not read still gives an empty preset, which would
    // otherwise be reported as one of the wrong type.
    if (preset == nullptr)
        problem = "could not read: " + file.getFullPathName();
    else if (preset->getReadResult().failed())
        problem = preset->getReadResult().getErrorMessage();
    else if (! matchesType (*preset))
        problem = "not a " + typeName + " preset: " + file.getFullPathName();

    if (problem.isEmpty())
    {
        // The preset carries its preparation until setCurrentPreset() takes it. It is made here
        // because the preparer may read files and so has to run before the caller takes the
        // object's lock.
        preset->setPreparation (prepare (*preset));
        return preset;
    }

    tellUser ("load preset", problem + "\nThe current preset was kept.");
    return {};
}

void PresetListBase::tellUser (const juce::String& title, const juce::String& message) const
{
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::error, title, message);
}

//==============================================================================
int PresetListBase::addFolderToMenu (juce::PopupMenu& menu, juce::StringArray& files, const juce::File& folderToScan,
                                     int firstId)
{
    // Counts what this level shows, a sub-menu as one. The recursion uses it to leave out folders
    // that hold no preset of this type.
    int itemsAdded = 0;

    for (const auto& entry : listFolder (folderToScan))
    {
        if (entry.isDirectory())
        {
            if (! isFolderToEnter (entry))
                continue;

            juce::PopupMenu subMenu;

            // firstId is passed on unchanged, because files is shared by the whole recursion and
            // its size already moves the ids on.
            if (addFolderToMenu (subMenu, files, entry, firstId) > 0)
            {
                menu.addSubMenu (entry.getFileName(), subMenu);
                ++itemsAdded;
            }

            continue;
        }

        if (! entry.hasFileExtension ("xml"))
            continue;

        const auto root = readRootElement (entry);

        if (root == nullptr || ! matchesType (*root))
            continue;

        const auto path = entry.getFullPathName();
        const auto shownName = root->hasAttribute ("presetName") ? root->getStringAttribute ("presetName")
                                                                 : root->getStringAttribute ("name");
        std::unique_ptr<juce::Drawable> icon;

        // matchesLastFile() may have to read the file and build a preset of the live state, so it
        // is asked only for the last file's own entry. Without a current preset no item is marked,
        // even if getLastFile() has settled on the init file.
        if (currentPreset != nullptr && getLastFile().equalsIgnoreCase (path))
            icon = makeMenuIcon (matchesLastFile() ? "checked" : "semiChecked");

        // The size is read before the path is added, so id minus firstId is the path's index: with
        // firstId 1 and two files collected, the item gets id 3 and its path index 2.
        menu.addItem (firstId + files.size(), shownName, true, false, std::move (icon));
        files.add (path);
        ++itemsAdded;
    }

    return itemsAdded;
}

void PresetListBase::buildPresetMenu (juce::PopupMenu& menu, juce::StringArray& files)
{
    juce::PopupMenu userMenu, factoryMenu;
    // The user folder is scanned first although its sub-menu is added last, and this sets the
    // order of files. With three user files these have the ids 1 to 3, and the first factory file
    // has id 4.
    addFolderToMenu (userMenu, files, getUserFolder(), 1);
    addFolderToMenu (factoryMenu, files, getFactoryFolder(), 1);

    menu.addSubMenu ("factory", factoryMenu, true, makeMenuIcon ("logo"));
    menu.addSubMenu ("user", userMenu, true, makeMenuIcon ("user"));
}

juce::StringArray PresetListBase::getPresetFiles()
{
    // The menu is built only for its side effect on files, so navigation steps through the same
    // files in the same order as the menu shows. Each call scans both folders and reads the root
    // of their XML files.
    juce::PopupMenu unused;
    juce::StringArray files;
    buildPresetMenu (unused, files);
    return files;
}

void PresetListBase::setMenuIconProvider (MenuIconProvider provider)
{
    menuIconProvider() = std::move (provider);
}

void PresetListBase::showPresetMenu (core::TarqHistory* history, juce::Component* component,
                                     UnappliedPresetCallback onUnapplied)
{
    juce::PopupMenu menu;
    juce::StringArray files;
    buildPresetMenu (menu, files);

    // The list, the history or the component may be gone when the callback runs, so it holds them
    // weakly and reaches the list through self, not this.
    juce::WeakReference<PresetListBase> self (this);
    juce::WeakReference<core::TarqHistory> weakHistory (history);
    juce::Component::SafePointer<juce::Component> shown (component);
    // A weak reference that reads null does not tell whether nothing was given or the object has
    // gone since, so both facts are noted now.
    const bool withHistory = history != nullptr;
    const bool withComponent = component != nullptr;

    gui::UserChoices::getCurrent().showMenu (menu, [=] (int itemId)
    {
        // Ids start at 1, so id 1 is files[0], and an id of 0 becomes index -1 and does nothing.
        if (self == nullptr || ! juce::isPositiveAndBelow (itemId - 1, files.size()))
            return;

        auto preset = self->readPresetFile (fileOfPath (files[itemId - 1]));

        if (preset == nullptr)
            return;

        self->sendChangeMessage();

        if (! withHistory)
        {
            if (onUnapplied != nullptr)
                onUnapplied (std::move (preset));

            return;
        }

        // The editor that asked has closed meanwhile: its object's lock is unknown, so leave it be.
        if (weakHistory == nullptr || (withComponent && shown == nullptr))
            return;

        // Begun before setCurrentPreset(), so that the PresetChange and what the listeners record
        // are undone together.
        weakHistory->beginNewTransaction ("change preset");
        // Taken only after the file was read and prepared, and held until the listeners have
        // changed the objects that the audio thread reads.
        const juce::ScopedLock lock (shown != nullptr ? core::LockSource::findLock (*shown)
                                                      : core::LockSource::getFallbackLock());
        self->setCurrentPreset (std::move (preset), weakHistory.get(), 1);
    });
}

//==============================================================================
bool PresetListBase::hasPreviousPreset()
{
    // Index 0 has nothing before it, and -1 means that the last file is not among the preset
    // files.
    return getPresetFiles().indexOf (getLastFile()) > 0;
}

bool PresetListBase::hasNextPreset()
{
    const auto files = getPresetFiles();
    const auto index = files.indexOf (getLastFile());
    return index != -1 && index + 1 < files.size();
}

juce::String PresetListBase::getPreviousPresetFile()
{
    const auto files = getPresetFiles();
    const auto index = files.indexOf (getLastFile());
    return index > 0 ? files[index - 1] : juce::String();
}

juce::String PresetListBase::getNextPresetFile()
{
    const auto files = getPresetFiles();
    const auto index = files.indexOf (getLastFile());
    // The test for -1 is needed, since -1 + 1 would name the first file. The upper end needs none:
    // StringArray answers an empty string for an index past its end.
    return index != -1 ? files[index + 1] : juce::String();
}

bool PresetListBase::loadNeighbour (const juce::String& path, core::TarqHistory* history)
{
    // No neighbour is a normal case at either end, so it returns before readPresetFile() could
    // show the user an error.
    if (path.isEmpty())
        return false;

    auto preset = readPresetFile (fileOfPath (path));
    // No transaction is begun and no lock taken here; both are left to the caller.
    return preset != nullptr && setCurrentPreset (std::move (preset), history, 1) != nullptr;
}

bool PresetListBase::loadPreviousPreset (core::TarqHistory* history)
{
    return loadNeighbour (getPreviousPresetFile(), history);
}

bool PresetListBase::loadNextPreset (core::TarqHistory* history)
{
    return loadNeighbour (getNextPresetFile(), history);
}

//==============================================================================
void PresetListBase::savePresetAs (std::function<void (Preset*)> onSaved)
{
    if (getPresetSource() == nullptr)
        return;

    const auto userFolder = getUserFolder();
    // getUserFolder() only names the folder, so it is created before the dialog starts in it.
    userFolder.createDirectory();

    gui::FileRequest request;
    request.title = "save preset";
    request.start = userFolder;
    request.wildcard = "*.xml";
    request.warnAboutOverwriting = true;

    if (currentPreset != nullptr)
    {
        // A preset without a file, or one whose file was deleted since, leaves the dialog starting
        // in the user folder.
        const auto currentFile = fileOfPath (currentPreset->getFile());

        if (currentFile.existsAsFile())
            request.start = currentFile;
    }

    juce::WeakReference<PresetListBase> self (this);

    gui::UserChoices::getCurrent().chooseFileToSave (request, [self, onSaved] (std::optional<juce::File> chosen)
    {
        if (self == nullptr || ! chosen.has_value())
            return;

        if (auto* saved = self->savePreset (*chosen))
            if (onSaved != nullptr)
                onSaved (saved);
    });
}

Preset* PresetListBase::savePreset (const juce::File& file)
{
    auto* source = getPresetSource();

    if (source == nullptr || file == juce::File())
        return nullptr;

    auto preset = source->createPreset (this, 1);

    if (preset == nullptr)
        return nullptr;

    // withFileExtension() replaces what follows the last dot: "Lead.v2" is saved as "Lead.xml" and
    // gets the presetName "Lead".
    const auto target = file.withFileExtension ("xml");
    preset->setFile (target.getFullPathName());
    preset->setAttribute ("presetName", target.getFileNameWithoutExtension());

    const auto written = core::writeXmlFile (*preset, target);

    if (written.failed())
    {
        tellUser ("save preset", written.getErrorMessage() + "\nNothing was saved; the old file and the current preset were kept.");
        return nullptr;
    }

    // Reached only after a successful write, so a failure leaves the list as it was. The listeners
    // are not called, because the preset was made from the state they already have. No history is
    // involved, so saving is not an undoable step.
    currentPreset = std::move (preset);
    setLastFile (target.getFullPathName());
    sendChangeMessage();
    return currentPreset.get();
}

//==============================================================================
juce::File PresetListBase::findDefaultPresetFile() const
{
    // User files are collected first, so getFirst() below gives a factory file only if the user
    // tree has no XML file.
    juce::Array<juce::File> found;
    collectXmlFiles (getUserFolder(), found);
    collectXmlFiles (getFactoryFolder(), found);

    if (found.isEmpty())
        return {};

    for (const auto& preferred : { getUserDefaultFile(), getFactoryDefaultFile() })
        if (containsIgnoringCase (found, preferred))
            return preferred;

    return found.getFirst();
}

bool PresetListBase::hasDefaultPresetOfType() const
{
    return isPresetFileOfType (getFactoryDefaultFile()) || isPresetFileOfType (getUserDefaultFile());
}

bool PresetListBase::matchesLastFile()
{
    if (matchCache == 0 || matchCache == 1)
        return matchCache == 1;

    // Stays true when the file or the source is missing or either preset cannot be made.
    bool matches = true;
    const auto file = fileOfPath (getLastFile());
    auto* source = getPresetSource();

    if (file.existsAsFile() && source != nullptr)
    {
        // Read without readPresetFile(), so that a bad file brings up no message while a menu is
        // being built.
        auto stored = createPresetFromFile (file.getFullPathName());
        auto live = source->createPreset (this, 1);

        if (stored != nullptr && live != nullptr)
        {
            // The version and the shown name describe the file, not the owner's state: a preset
            // that was just saved carries its file's name, the live state does not.
            for (auto* attribute : { "version", "presetName" })
            {
                stored->removeAttribute (attribute);
                live->removeAttribute (attribute);
            }

            matches = live->isEquivalentTo (*stored);
        }
    }

    // Stored last, because getLastFile() above may go through setLastFile(), which resets the
    // cache.
    matchCache = matches ? 1 : 0;
    return matches;
}

void PresetListBase::invalidateMatch()
{
    // Nothing is compared here; the next call of matchesLastFile() does that work.
    matchCache = -1;
    sendChangeMessage();
}

} // namespace tarq::frame
