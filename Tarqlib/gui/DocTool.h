// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The help texts of the user interface, by key: a component's ID (or a parameter's translation
    key). They come from plain-text help files "help.txt": one shared by all products in the
    maker's data folder and one in each product's folder, which may include other products' files
    with "@" lines. The inline help bar, the help callout and parameter views ask it for texts,
    titles and formatted help.

    File format: "@name" lines before the first header include the product "name"'s file; a header
    "#key/title/{options}" starts an entry whose text is every following line up to the next line
    that begins with "#"; in a text, "+" starts a heading and "#key" stands for key's title.

    Each entry is an object with "key", "title" (the key when the header has none), "text" (its
    lines, each followed by "\n"), "options" (the header's JSON object or array, else void),
    "multi" (the options' "multi") and "source" (the file's full path).

    Threading: getInstance() may run on any thread. Loading builds the new entries aside and swaps
    them in under a short lock, so a product built on a preview thread may bind the store while
    views read it; look-ups copy what they need under the same lock.
*/
class DocTool : public juce::DeletedAtShutdown
{
public:
    /** The name of the help files. */
    static constexpr const char* fileName = "help.txt";

    /** An empty store; the process uses getInstance(), tests may make their own. */
    DocTool();
    ~DocTool() override;

    /** Binds the store to a product and loads its help: the shared file, then the product's own,
        whose entries replace shared ones of the same key. The entries and the list of included
        files start afresh (every binding reads each included file once); the key list keeps the
        keys of earlier bindings. Missing files add nothing. */
    void setProduct (const juce::String& productName);

    /** Adds the entries of one help file (and of the files it includes); answers whether the file
        could be read. A missing file or a folder adds nothing. */
    bool loadHelpFile (const juce::File& file);

    /** The entry whose key is the component's own ID; null when the ID is empty or unknown. */
    juce::DynamicObject::Ptr getEntry (const juce::Component* component) const;

    /** The entry of a key, or null. */
    juce::DynamicObject::Ptr getEntryForKey (const juce::String& key) const;

    /** The component itself or its nearest ancestor whose ID has an entry, or null. */
    juce::Component* findDocumentedComponent (juce::Component* component) const;

    /** The entry's text with its references expanded; empty without an entry. */
    juce::String getText (const juce::String& key) const;

    /** The entry's title as stored (references not expanded); empty without an entry. */
    juce::String getTitle (const juce::String& key) const;

    /** getText() of the component's ID when it has an entry, else empty. */
    juce::String getHelpText (const juce::Component* component) const;

    /** Replaces "###K", "##K" and "#K" by K's title for each key K of the key list, in its order
        (so a key that begins a longer key, listed first, takes the beginning of the longer key's
        references). */
    juce::String expandReferences (const juce::String& text) const;

    /** The formatted help of the nearest documented component: its title in bold 16, then its
        text with "+" lines as bold 14 headings and other lines run on into paragraphs in 12;
        empty when nothing above the component is documented. */
    juce::AttributedString createRichText (juce::Component* component) const;

    /** The keys in the order in which they were first loaded (a copy). */
    juce::StringArray getKeys() const;

    /** The names of the products whose files this binding included, in the order met (a copy). */
    juce::StringArray getIncludedProducts() const;

    /** The help file of a product (in its data folder, the user folder's copy first). */
    static juce::File getHelpFileOf (const juce::String& productName);

    /** The help file that all products share. */
    static juce::File getSharedHelpFile();

    JUCE_DECLARE_SINGLETON (DocTool, false)

private:
    struct Contents
    {
        juce::DynamicObject::Ptr entries { new juce::DynamicObject() };
        juce::StringArray keys, includes;
    };

    static void loadInto (Contents& contents, const juce::File& file);
    juce::String titleOf (const juce::String& key) const;

    mutable juce::CriticalSection lock;
    Contents contents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocTool)
};

} // namespace tarq::gui
