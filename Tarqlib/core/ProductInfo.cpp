// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"

namespace tarq::core
{

namespace
{
    // Works out where user data, cache data and factory data lie, anew at each call, from
    // environment variables, the place of the running code and the folders that exist. Explicit
    // overrides come first, then the more specific places, then the system defaults. Files of the
    // common folder are written below the user folder when the common one refuses, and reading
    // looks in the user folder first, so that such a copy is found again. The installed write
    // check is the one piece of state kept between calls.
    const char* const makerName = "Tarq";

    juce::String environment (const char* name)
    {
        // An unset variable gives an empty string, so callers treat unset and empty alike.
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    bool isRunningFromBuildTree()
    {
       #ifdef TARQ_BUILD_TREE_DIR
        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return executable.isAChildOf (juce::File (TARQ_BUILD_TREE_DIR));
       #else
        return false;
       #endif
    }

    juce::File repositoryFactoryFolder()
    {
       #ifdef TARQ_REPOSITORY_FACTORY_DIR
        return juce::File (TARQ_REPOSITORY_FACTORY_DIR);
       #else
        return {};
       #endif
    }

    /** The file that holds this code: the module's shared object when it is loaded into a host
        (JUCE asks the dynamic linker), else the program, as the system names it (a program
        started through a symbolic link or the search path resolves to where it lies). */
    juce::File codeFile()
    {
        const auto code = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (code.hasFileExtension ("so"))
            return code;

        const juce::File self ("/proc/self/exe");
        // Where the link does not exist, the path that JUCE gave is used.
        return self.isSymbolicLink() ? self.getLinkedTarget() : code;
    }

    std::function<bool (const juce::File&)>& installedWriteCheck()
    {
        // Returned by reference, so that the setter and canWriteBelow() share this one object.
        static std::function<bool (const juce::File&)> check;
        return check;
    }

    bool systemCanWriteBelow (const juce::File& folder)
    {
        // Climbs to the first directory that exists and lets it decide: for /data/a/b with only
        // /data present, /data is asked.
        for (auto f = folder; f.getFullPathName().isNotEmpty(); f = f.getParentDirectory())
        {
            if (f.isDirectory())
                return f.hasWriteAccess();

            // The root is its own parent; without this test the loop would not end there.
            if (f == f.getParentDirectory())
                break;
        }

        return false;
    }
}

bool ProductInfo::canWriteBelow (const juce::File& folder)
{
    // An installed check replaces the system's answer; the two are not combined.
    if (auto& check = installedWriteCheck())
        return check (folder);

    return systemCanWriteBelow (folder);
}

void ProductInfo::setWriteCheck (std::function<bool (const juce::File&)> check)
{
    installedWriteCheck() = std::move (check);
}

namespace
{
    /** The maker's folder under an XDG base directory: the override if it is an absolute path,
        else the XDG variable if it is one, else the default below the home folder. */
    juce::File makerFolderUnder (const char* overrideVariable, const char* xdgVariable, const char* belowHome)
    {
        const auto overridden = environment (overrideVariable);

        // The override names the folder itself, while an XDG base gets the maker's name appended:
        // /tmp/x stays /tmp/x as an override but becomes /tmp/x/Tarq as XDG_DATA_HOME.
        if (overridden.isNotEmpty() && juce::File::isAbsolutePath (overridden))
            return juce::File (overridden);

        auto base = environment (xdgVariable);

        if (base.isEmpty() || ! juce::File::isAbsolutePath (base))
            base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (belowHome).getFullPathName();

        return juce::File (base).getChildFile (makerName);
    }
}

juce::File ProductInfo::getUserMakerFolder()
{
    return makerFolderUnder ("TARQ_USER_DIR", "XDG_DATA_HOME", ".local/share");
}

juce::File ProductInfo::getUserCacheFolder()
{
    return makerFolderUnder ("TARQ_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

juce::File ProductInfo::getCommonMakerFolder()
{
    const auto overridden = environment ("TARQ_FACTORY_DIR");

    if (overridden.isNotEmpty() && juce::File::isAbsolutePath (overridden))
        return juce::File (overridden);

    const auto repository = repositoryFactoryFolder();

    // The repository folder is an empty File when the build did not define it, which fails the
    // directory test.
    if (isRunningFromBuildTree() && repository.isDirectory())
        return repository;

    if (const auto beside = findFactoryBeside (codeFile()); beside != juce::File())
        return beside;

    auto dataDirs = environment ("XDG_DATA_DIRS");

    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";

    const auto installed = findMakerFolderIn (dataDirs);
    // The last resort is returned whether or not it exists, so a caller gets a path but no promise
    // that there is a folder.
    return installed != juce::File() ? installed : juce::File ("/usr/share").getChildFile (makerName);
}

juce::File ProductInfo::findMakerFolderIn (const juce::String& dataFolders)
{
    // The order of the list is the order of preference, as the first existing folder wins.
    for (const auto& dir : juce::StringArray::fromTokens (dataFolders, ":", {}))
    {
        if (! juce::File::isAbsolutePath (dir))
            continue;

        const auto candidate = juce::File (dir).getChildFile (makerName);

        if (candidate.isDirectory())
            return candidate;
    }

    return {};
}

juce::File ProductInfo::findFactoryBeside (const juce::File& code)
{
    const auto folder = code.getParentDirectory();
    juce::File candidate;

    // For X.vst3/Contents/x86_64-linux/X.so, the parent of the code's folder must be "Contents"
    // and the one above it must end in .vst3. A program /usr/bin/Foo leads to /usr/share/foo/Tarq
    // instead.
    if (code.hasFileExtension ("so") && folder.getParentDirectory().getFileName() == "Contents"
        && folder.getParentDirectory().getParentDirectory().hasFileExtension ("vst3"))
        candidate = folder.getSiblingFile ("Resources").getChildFile (makerName);
    else if (folder.getFileName() == "bin")
        candidate = folder.getSiblingFile ("share").getChildFile (code.getFileName().toLowerCase()).getChildFile (makerName);

    return candidate.isDirectory() ? candidate : juce::File();
}

juce::File ProductInfo::getFrequencyListsFolder()
{
    return getUserMakerFolder().getChildFile ("frequency lists");
}

juce::File ProductInfo::getCommonFileForReading (const juce::String& relativePath)
{
    const auto userCopy = getUserMakerFolder().getChildFile (relativePath);
    return userCopy.existsAsFile() ? userCopy : getCommonMakerFolder().getChildFile (relativePath);
}

juce::File ProductInfo::getCommonFileForWriting (const juce::String& relativePath)
{
    const auto common = getCommonMakerFolder().getChildFile (relativePath);

    // An existing file must itself be writable; for a missing one the question is whether its
    // folder, or the nearest existing one above, lets it be created.
    if (common.existsAsFile() ? common.hasWriteAccess() : canWriteBelow (common.getParentDirectory()))
        return common;

    return getUserMakerFolder().getChildFile (relativePath);
}

} // namespace tarq::core
