// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace tarq::library
{

/** Looks for files and folders by name in a list of folders, on a thread of its own, so that a
    search of many folders never holds up the message thread. Links to folders are not followed
    (a link to its own parent cannot make the search endless); the folders named by the caller
    are searched whatever they are. A search can be stopped at any time: it then hands back
    nothing.

    Threading: start(), cancel() and the destructor [message thread]; the walk [its thread]; the
    finish [message thread].
*/
class MissingFileSearch : private juce::Thread,
                          private juce::AsyncUpdater
{
public:
    /** Per name, the distinct paths found (at most two: more tell nothing new). */
    using Found = std::map<juce::String, juce::Array<juce::File>>;

    /** Told on the message thread when a search has ended; a stopped search finds nothing. */
    using Finish = std::function<void (const Found& found, bool wasCancelled)>;

    MissingFileSearch();

    /** Stops a running search and waits for its thread; its finish is dropped. */
    ~MissingFileSearch() override;

    /** Starts a search for these names (exactly, letter case included) in the folders, in their
        order, and below them when includeSubfolders is on. Nothing when one runs already. */
    bool start (const juce::StringArray& names, const juce::Array<juce::File>& folders,
                bool includeSubfolders, Finish onFinished);

    /** Asks the running search to stop; its finish follows with wasCancelled on. */
    void cancel();

    /** From start() until the finish has been told. */
    bool isSearching() const noexcept                   { return searching; }

    /** Folders looked into by the current or last search. [any thread] */
    int getNumFoldersSearched() const noexcept          { return foldersSearched.load(); }

private:
    void run() override;
    void handleAsyncUpdate() override;

    std::mutex mutex;
    juce::StringArray wanted;                   // guarded by mutex while the thread runs
    juce::Array<juce::File> roots;
    bool recursive = true;
    Found found;
    std::atomic<bool> cancelled { false };
    std::atomic<int> foldersSearched { 0 };
    Finish finish;                              // [message thread]
    bool searching = false;                     // [message thread]

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingFileSearch)
};

} // namespace tarq::library
