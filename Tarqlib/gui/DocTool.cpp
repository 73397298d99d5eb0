// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocTool.h"

#include "ProductDataFiles.h"

#include "Tarqlib/core/DocumentReader.h"

namespace tarq::gui
{

// Parses help files into a table of entries and turns an entry into plain or formatted text on
// request. setProduct() and loadHelpFile() fill a separate Contents through loadInto(), which
// calls itself for included files, and swap it in under the lock. Look-ups fetch an entry under
// that lock, then expand references by looking up the title of one key after another. Entries are
// not modified once they are swapped in, so a caller can go on reading one after a later load has
// replaced it.
JUCE_IMPLEMENT_SINGLETON (DocTool)

namespace
{
    // The look's text colour; the rich text is drawn on the dark callout.
    const juce::Colour helpTextColour (0xffffffff);

    juce::Font helpFont (float height, bool isBold)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), isBold ? "Bold" : "Regular", height);
    }

    juce::var parseOptions (const juce::String& optionsText)
    {
        if (optionsText.isEmpty())
            return {};

        juce::var parsed;
        core::parseJsonDocument (optionsText, {}, parsed);
        return parsed;
    }

    juce::String textOf (const juce::DynamicObject::Ptr& entry, const char* property)
    {
        return entry != nullptr ? entry->getProperty (property).toString() : juce::String();
    }
}

DocTool::DocTool() = default;

DocTool::~DocTool()
{
    // Clears the singleton pointer only when it points to this object, so a separately made store
    // leaves the shared one in place.
    clearSingletonInstance();
}

juce::File DocTool::getHelpFileOf (const juce::String& productName)
{
    return ProductDataFiles::getProductFile (productName, fileName);
}

juce::File DocTool::getSharedHelpFile()
{
    return ProductDataFiles::getSharedFile (fileName);
}

void DocTool::setProduct (const juce::String& productName)
{
    Contents fresh;

    {
        const juce::ScopedLock sl (lock);
        fresh.keys = contents.keys;
    }

    const auto shared = getSharedHelpFile();

    if (shared.existsAsFile())
        loadInto (fresh, shared);

    // Both loads share one include list: a product already included by the shared file is not read
    // again for an "@" line here.
    loadInto (fresh, getHelpFileOf (productName));

    // As fresh is declared before this lock, the old contents it receives are freed after the lock
    // is released.
    const juce::ScopedLock sl (lock);
    std::swap (contents, fresh);
}

bool DocTool::loadHelpFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    Contents extended;

    {
        const juce::ScopedLock sl (lock);

        // The table is copied entry by entry because its pointer is shared: copying only the
        // pointer would let loadInto() write into the table that readers are using.
        for (const auto& property : contents.entries->getProperties())
            extended.entries->setProperty (property.name, property.value);

        extended.keys = contents.keys;
        extended.includes = contents.includes;
    }

    loadInto (extended, file);

    const juce::ScopedLock sl (lock);
    std::swap (contents, extended);
    return true;
}

void DocTool::loadInto (Contents& target, const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    auto lines = juce::StringArray::fromLines (file.loadFileAsString());

    // The line break that ends the file ends its last line; it does not begin an empty one.
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    const auto source = file.getFullPathName();

    // The loop has no step of its own, so each branch must move i forward.
    for (int i = 0; i < lines.size();)
    {
        const auto& line = lines.getReference (i);

        // Reached only outside an entry's text; after a header, the inner loop below takes "@"
        // lines as text.
        if (line.startsWithChar ('@'))
        {
            const auto name = line.removeCharacters ("@").trim();

            if (! target.includes.contains (name))
            {
                // Noting the name before following it ends cycles: if A includes B and B includes
                // A, A is read once more as an include and its "@B" is then skipped.
                target.includes.add (name);

                // A name the file controls: only a legal folder name is followed.
                if (ProductDataFiles::toFolderName (name).isNotEmpty())
                    loadInto (target, getHelpFileOf (name));
            }

            ++i;
            continue;
        }

        if (! line.startsWithChar ('#'))
        {
            ++i;
            continue;
        }

        // A slash ends a field even inside quotes, and missing fields read as empty: "#gain/Gain"
        // gives key "gain", title "Gain" and no options, while "#gain" alone takes its key as
        // title.
        const auto parts = juce::StringArray::fromTokens (line.removeCharacters ("#"), "/", "");
        const auto key = parts[0];
        const auto title = parts[1];
        const auto options = parseOptions (parts[2]);

        juce::String text;
        int next = i + 1;

        for (; next < lines.size() && ! lines.getReference (next).startsWithChar ('#'); ++next)
            text << lines.getReference (next) << "\n";

        // Continues at the next header, or at the end: a header at 4 with text at 5 and 6 gives 7.
        // This must precede the empty-key check, whose continue would otherwise repeat the same
        // header.
        i = next;

        // An empty key can never be asked for (a component without an ID has no help).
        if (key.isEmpty())
            continue;

        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("options", options);
        entry->setProperty ("source", source);
        entry->setProperty ("key", key);
        entry->setProperty ("text", text);
        entry->setProperty ("title", title.isNotEmpty() ? title : key);
        // Options that are void or an array have no named properties, so "multi" is then void.
        entry->setProperty ("multi", options.getProperty ("multi", {}));

        target.entries->setProperty (juce::Identifier (key), juce::var (entry.get()));
        // A replaced entry keeps its key's first position, which matters because
        // expandReferences() works in this order.
        target.keys.addIfNotAlreadyThere (key);
    }
}

juce::DynamicObject::Ptr DocTool::getEntryForKey (const juce::String& key) const
{
    // A juce::Identifier must not be empty, so such a key is turned away before one is built.
    if (key.isEmpty())
        return nullptr;

    const juce::ScopedLock sl (lock);
    // The returned pointer takes its reference while the lock is still held, so a swap on another
    // thread cannot free the entry in between.
    return contents.entries->getProperty (juce::Identifier (key)).getDynamicObject();
}

juce::DynamicObject::Ptr DocTool::getEntry (const juce::Component* component) const
{
    return component != nullptr ? getEntryForKey (component->getComponentID()) : nullptr;
}

juce::Component* DocTool::findDocumentedComponent (juce::Component* component) const
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (getEntry (c) != nullptr)
            return c;

    return nullptr;
}

juce::String DocTool::titleOf (const juce::String& key) const
{
    return textOf (getEntryForKey (key), "title");
}

juce::String DocTool::getTitle (const juce::String& key) const
{
    return titleOf (key);
}

juce::String DocTool::getText (const juce::String& key) const
{
    return expandReferences (textOf (getEntryForKey (key), "text"));
}

juce::String DocTool::getHelpText (const juce::Component* component) const
{
    // Also covers a null component, which getEntry() answers with null, before the ID is read
    // below.
    if (getEntry (component) == nullptr)
        return {};

    return getText (component->getComponentID());
}

juce::String DocTool::expandReferences (const juce::String& text) const
{
    const auto keys = getKeys();
    auto result = text;

    for (const auto& key : keys)
    {
        if (! result.containsChar ('#'))
            break;

        const auto title = titleOf (key);
        // The longest mark goes first: with the title "Gain", "##gain" becomes "Gain", whereas
        // replacing "#gain" first would leave "#Gain". A key kept from an earlier product may have
        // no entry now; its title is empty and the reference vanishes.
        result = result.replace ("###" + key, title)
                       .replace ("##" + key, title)
                       .replace ("#" + key, title);
    }

    return result;
}

juce::AttributedString DocTool::createRichText (juce::Component* component) const
{
    juce::AttributedString rich;
    const auto entry = getEntry (findDocumentedComponent (component));

    if (entry == nullptr)
        return rich;

    rich.setJustification (juce::Justification::left);
    rich.setWordWrap (juce::AttributedString::byWord);
    rich.setLineSpacing (0.0f);

    const auto title = textOf (entry, "title");

    if (title.isNotEmpty())
    {
        const auto titleFont = helpFont (16.0f, true);
        rich.append (title, titleFont);
        rich.append ("\n", titleFont);
    }

    const auto plainFont = helpFont (12.0f, false);

    for (const auto& line : juce::StringArray::fromLines (expandReferences (textOf (entry, "text"))))
    {
        if (line.startsWithChar ('+'))
        {
            // The line breaks before a heading take the font of the text they follow, so their
            // height matches that text and not the heading.
            const auto fontSoFar = rich.getNumAttributes() > 0 ? rich.getAttribute (rich.getNumAttributes() - 1).font
                                                               : juce::Font();
            const auto headingFont = helpFont (14.0f, true);
            rich.append ("\n\n", fontSoFar);
            rich.append (line.removeCharacters ("+").trim(), headingFont);
            rich.append ("\n", headingFont);
            continue;
        }

        const auto& sofar = rich.getText();

        // Joins file lines into one paragraph: "Sets the" and "level." become "Sets the level." No
        // space is added after the line break of a title or heading.
        if (sofar.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (sofar.getLastCharacter()))
            rich.append (" ", plainFont);

        rich.append (line, plainFont);
    }

    // Colours the text present at this moment, so it has to follow the last append.
    rich.setColour (helpTextColour);
    return rich;
}

juce::StringArray DocTool::getKeys() const
{
    const juce::ScopedLock sl (lock);
    return contents.keys;
}

juce::StringArray DocTool::getIncludedProducts() const
{
    const juce::ScopedLock sl (lock);
    // A name is listed even when its file was missing or the name was no legal folder name, as
    // loadInto() notes it first.
    return contents.includes;
}

} // namespace tarq::gui
