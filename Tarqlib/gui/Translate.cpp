// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translate.h"

#include "ProductDataFiles.h"

#include "Tarqlib/core/DocumentReader.h"

namespace tarq::gui
{

// Keeps one shared table of user-visible texts and turns a context, a key and a map of values into
// a finished string. Loading runs as a chain: loadForProduct() finds the file, loadFromFile()
// checks and reads it, loadFromJson() parses it, and setDictionary() swaps the result in; a
// failure at any stage empties the table. A look-up takes its own reference to the dictionary
// under the lock, then searches and fills placeholders without the lock, so a reload on another
// thread cannot pull the texts away from under it.
JUCE_IMPLEMENT_SINGLETON (Translate)

namespace
{
    // One shared empty map spares the overloads without values from building one per call; it is
    // const, so threads can read it together.
    const Translate::Values& noValues()
    {
        static const Translate::Values empty;
        return empty;
    }

    /** A JSON object (a JSON array also answers isObject(), but holds no named texts). */
    bool isTable (const juce::var& v)
    {
        return v.getDynamicObject() != nullptr;
    }

    juce::String lookUpContext (const juce::String& context)
    {
        return context.isEmpty() ? juce::String ("shared") : context;
    }
}

Translate::Translate() = default;

Translate::~Translate()
{
    // JUCE deletes this object at shutdown, so the static instance pointer has to be cleared or it
    // would dangle.
    clearSingletonInstance();
}

juce::var Translate::getDictionary() const
{
    const juce::SpinLock::ScopedLockType sl (dictionaryLock);
    // Copying the var only adds a reference to the same object, so the lock stays short and the
    // object outlives a replacement. Callers must not modify it, as other readers share it.
    return dictionary;
}

void Translate::setDictionary (const juce::var& newDictionary)
{
    // Keeps the rule that the dictionary is either void or an object with named properties, which
    // lookUp() relies on.
    auto replacement = isTable (newDictionary) ? newDictionary : juce::var();

    {
        const juce::SpinLock::ScopedLockType sl (dictionaryLock);
        std::swap (dictionary, replacement);
    }
    // The old dictionary is released here, outside the lock.
}

juce::Result Translate::loadFromJson (const juce::String& jsonText, const juce::String& sourceName)
{
    juce::var parsed;

    if (const auto result = core::parseJsonDocument (jsonText, {}, parsed); result.failed())
    {
        setDictionary ({});
        return juce::Result::fail ("Could not read the translations in '" + sourceName + "': "
                                   + result.getErrorMessage() + ". Texts show their keys.");
    }

    if (! isTable (parsed))
    {
        setDictionary ({});
        return juce::Result::fail ("Could not read the translations in '" + sourceName
                                   + "': it holds no table of texts. Texts show their keys.");
    }

    setDictionary (parsed);
    return juce::Result::ok();
}

juce::Result Translate::loadFromFile (const juce::File& file)
{
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
    {
        setDictionary ({});
        return juce::Result::fail ("Could not read the translations in '" + name + "': there is no such file. Texts show their keys.");
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        setDictionary ({});
        return juce::Result::fail ("Could not read the translations in '" + name + "': the file does not open. Texts show their keys.");
    }

    // Checked before reading, so an oversized file is never pulled into memory. The shift by 20
    // turns bytes into whole megabytes for the message.
    if (in.getTotalLength() > core::DocumentLimits::maxJsonBytes)
    {
        setDictionary ({});
        return juce::Result::fail ("Could not read the translations in '" + name + "': it is larger than "
                                   + juce::String (core::DocumentLimits::maxJsonBytes >> 20) + " MB. Texts show their keys.");
    }

    return loadFromJson (in.readEntireStreamAsString(), name);
}

juce::File Translate::getDictionaryFile (const juce::String& productName)
{
    return ProductDataFiles::getProductFile (productName, fileName);
}

juce::Result Translate::loadForProduct (const juce::String& productName)
{
    const auto file = getDictionaryFile (productName);

    // Handled here so that the message can name the product; loadFromFile() would only have an
    // empty path to show.
    if (file == juce::File())
    {
        setDictionary ({});
        return juce::Result::fail ("Could not find the translations of '" + productName + "'. Texts show their keys.");
    }

    return loadFromFile (file);
}

juce::String Translate::lookUp (const juce::String& context, const juce::String& key) const
{
    const auto table = getDictionary();
    const auto texts = table.getProperty (juce::Identifier (lookUpContext (context)), {});

    // The empty key is turned away before an Identifier is made from it, because JUCE asserts on
    // empty identifiers.
    if (key.isEmpty() || ! isTable (texts))
        return {};

    // Only plain values are texts: a nested table in place of a text counts as missing.
    const auto text = texts.getProperty (juce::Identifier (key), {});
    // Numbers and booleans are accepted too: 5 reads as "5" and true as "1". A missing key gives a
    // void value, which fails every test and ends as an empty string.
    const auto isPlain = text.isString() || text.isInt() || text.isInt64() || text.isDouble() || text.isBool();
    return isPlain ? text.toString() : juce::String();
}

juce::String Translate::fillPlaceholders (const juce::String& text, const Values& values)
{
    if (values.size() == 0 || ! text.containsChar ('$'))
        return text;

    juce::String result;
    int pos = 0;

    // Everything before pos is already in the result. With only b = "X", the text "$a$b$" first
    // finds the unknown name "a", copies "$a" and sets pos to 2; that same '$' then opens "b",
    // giving "$aX".
    for (;;)
    {
        const auto open = text.indexOfChar (pos, '$');

        if (open < 0)
            break;

        const auto close = text.indexOfChar (open + 1, '$');

        if (close < 0)
            break;

        const auto name = text.substring (open + 1, close);

        if (values.contains (name))
        {
            result << text.substring (pos, open) << values[name];
            pos = close + 1;
        }
        else
        {
            // Not a placeholder we fill: keep this '$' and look again from the next one.
            result << text.substring (pos, close);
            pos = close;
        }
    }

    return result + text.substring (pos);
}

juce::String Translate::translate (const juce::String& context, const juce::String& key, const Values& values) const
{
    const auto text = lookUp (context, key);

    // An empty text counts as missing, so the visible marker shows up in the interface;
    // translateId() returns an empty string instead, which its callers can test.
    if (text.isEmpty())
        return "!! " + context + "." + key + " !!";

    return fillPlaceholders (text, values);
}

juce::String Translate::translate (const juce::String& context, const juce::String& key) const
{
    return translate (context, key, noValues());
}

juce::String Translate::translateId (const juce::String& context, int id, const Values& values) const
{
    return fillPlaceholders (lookUp (context, juce::String (id)), values);
}

juce::String Translate::translateId (const juce::String& context, int id) const
{
    return translateId (context, id, noValues());
}

juce::String Translate::translateDefault (int id, const Values& values) const
{
    return translateId ({}, id, values);
}

juce::String Translate::translateDefault (int id) const
{
    return translateId ({}, id, noValues());
}

} // namespace tarq::gui
