// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace tarq::gui
{

/** The process-wide dictionary of user-visible texts, looked up by a context (a class name such
    as "PresetList", or "shared") and a key, with placeholders "$name$" filled in from a map.

    The dictionary is a JSON object of contexts, each an object of keys and texts; until one is
    loaded, and after a load that failed, every look-up misses. Each product construction loads it
    again from "translation.json" in the product's data folder (the user folder's copy first).

    Threading: getInstance() and every look-up may run on any thread; replacing the dictionary and
    reading it are guarded by a short lock, so a product built on a preview thread may reload it
    while views read it.
*/
class Translate : public juce::DeletedAtShutdown
{
public:
    using Values = juce::HashMap<juce::String, juce::String>;

    /** The name of the dictionary file in a product's data folder. */
    static constexpr const char* fileName = "translation.json";

    ~Translate() override;

    /** The text of the key in the context ("shared" when the context is empty) with its
        placeholders filled in; a missing or empty text gives "!! " + context + "." + key + " !!"
        (with the context as given, so an empty one shows as "!! ." + key + " !!"). */
    juce::String translate (const juce::String& context, const juce::String& key, const Values& values) const;
    juce::String translate (const juce::String& context, const juce::String& key) const;

    /** The text whose key is the decimal number, with placeholders filled in; empty when missing. */
    juce::String translateId (const juce::String& context, int id, const Values& values) const;
    juce::String translateId (const juce::String& context, int id) const;

    /** translateId() in the shared context. */
    juce::String translateDefault (int id, const Values& values) const;
    juce::String translateDefault (int id) const;

    /** Replaces the dictionary (a JSON object; anything else empties it). */
    void setDictionary (const juce::var& newDictionary);

    /** Parses a dictionary from JSON text and swaps it in; text that is not a JSON object empties
        the dictionary and answers a failure that says why. */
    juce::Result loadFromJson (const juce::String& jsonText, const juce::String& sourceName);

    /** Reads the dictionary file and swaps it in; a missing, unreadable or invalid file empties
        the dictionary and answers a failure that names the file. */
    juce::Result loadFromFile (const juce::File& file);

    /** Loads the dictionary of a product from its data folder ("translation.json" below the folder
        named after the product, the user folder's copy first). */
    juce::Result loadForProduct (const juce::String& productName);

    /** The file loadForProduct() reads. */
    static juce::File getDictionaryFile (const juce::String& productName);

    /** The dictionary in use (a shared, unchanging value). */
    juce::var getDictionary() const;

    /** Fills every "$name$" of the text whose name the map holds, in one pass from left to right:
        a filled-in value is never searched again, so the result does not depend on the map's
        order. Placeholders without a value stay as they are, dollar signs included. */
    static juce::String fillPlaceholders (const juce::String& text, const Values& values);

    JUCE_DECLARE_SINGLETON (Translate, false)

private:
    Translate();

    juce::String lookUp (const juce::String& context, const juce::String& key) const;

    juce::var dictionary;
    mutable juce::SpinLock dictionaryLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Translate)
};

} // namespace tarq::gui
