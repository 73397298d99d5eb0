// SPDX-License-Identifier: GPL-3.0-or-later
#include "MissingFileSearch.h"

#include <set>
#include <vector>

namespace tarq::library
{

// Walks folders on a background thread and collects, for each wanted name, up to two paths that
// carry it. start() stores the request under the mutex and launches the thread, run() works on its
// own copies and stores what it found, and handleAsyncUpdate() hands that to the finish on the
// message thread. A second start() is refused until the finish is about to be told.
MissingFileSearch::MissingFileSearch()
    : juce::Thread ("missingfilesearch")
{
}

MissingFileSearch::~MissingFileSearch()
{
    cancelled.store (true);
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

bool MissingFileSearch::start (const juce::StringArray& names, const juce::Array<juce::File>& folders,
                               bool includeSubfolders, Finish onFinished)
{
    if (searching)
        return false;

    // A thread that ended is joined before it is started again.
    waitForThreadToExit (-1);

    {
        const std::lock_guard<std::mutex> guard (mutex);
        wanted = names;
        roots = folders;
        recursive = includeSubfolders;
        found.clear();
    }

    cancelled.store (false);
    foldersSearched.store (0);
    finish = std::move (onFinished);
    searching = true;
    startThread (juce::Thread::Priority::background);
    return true;
}

void MissingFileSearch::cancel()
{
    if (searching)
        cancelled.store (true);
}

void MissingFileSearch::run()
{
    std::set<juce::String> names;
    std::vector<juce::File> pending;
    bool subfolders = true;

    {
        const std::lock_guard<std::mutex> guard (mutex);

        for (auto& name : wanted)
            if (name.isNotEmpty())
                names.insert (name);

        // Pushed in reverse because the walk takes from the back: for folders A and B the stack
        // holds B, A, and A is searched first.
        for (int i = roots.size(); --i >= 0;)
            pending.push_back (roots.getReference (i));

        subfolders = recursive;
    }

    Found local;
    std::set<juce::String> seenFolders;

    auto stopped = [this] { return cancelled.load() || threadShouldExit(); };

    // Depth first, in the folders' order; a folder reached twice (named twice, or below another
    // named one) is searched once, so a file is never counted twice.
    while (! pending.empty() && ! stopped())
    {
        const auto folder = pending.back();
        pending.pop_back();

        if (! seenFolders.insert (folder.getFullPathName()).second || ! folder.isDirectory())
            continue;

        foldersSearched.fetch_add (1);
        std::vector<juce::File> below;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findFilesAndDirectories))
        {
            if (stopped())
                break;

            const auto file = entry.getFile();

            if (names.count (file.getFileName()) > 0)
            {
                auto& candidates = local[file.getFileName()];

                if (candidates.size() < 2 && ! candidates.contains (file))
                    candidates.add (file);
            }

            // A link can still match a name above; it is just not entered.
            if (subfolders && entry.isDirectory() && ! file.isSymbolicLink())
                below.push_back (file);
        }

        // Reversed for the same reason as the roots. The subfolders land on top, so they are
        // searched before the next root.
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            pending.push_back (*it);
    }

    {
        const std::lock_guard<std::mutex> guard (mutex);
        found = std::move (local);
    }

    triggerAsyncUpdate();
}

void MissingFileSearch::handleAsyncUpdate()
{
    Found result;
    // Read here and not in run(), so a cancel() that comes after the walk has ended but before
    // this call still counts.
    const bool wasCancelled = cancelled.load();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        result = std::move (found);
        found.clear();
    }

    // The flag is cleared and the finish moved out before the call, so the finish may itself
    // start() a new search without its new callback being overwritten.
    searching = false;
    auto done = std::move (finish);
    finish = nullptr;

    if (done)
        done (wasCancelled ? Found() : result, wasCancelled);
}

} // namespace tarq::library
