// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <memory>

namespace tarq::library
{

/** Everything the library lists, previews, tags and drags: a sample file, a preset, a pad, known
    by its path and its type name (getFilePath and getLibraryTypeName). [message thread] */
class TaggedItemBase : public routing::TaggedItemBase,
                       public virtual core::NamedObject
{
public:
    ~TaggedItemBase() override;

    /** Reads what the item lacks (its row) when it has not yet; empty by default. */
    virtual void ensureLoaded() {}

    /** Stops the item's preview; empty by default. */
    virtual void stopPreview() {}

    /** A copy that the caller owns. */
    virtual std::unique_ptr<TaggedItemBase> clone() const = 0;

    /** The same file (the paths compared as the file system compares names: on Linux letter
        case matters) and the same type name. */
    bool equals (const TaggedItemBase& other) const;

    bool operator== (const TaggedItemBase& other) const     { return equals (other); }
    bool operator!= (const TaggedItemBase& other) const     { return ! equals (other); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemBase)
};

/** A plain library item: a path, a type and a name. */
class SimpleTaggedItem : public TaggedItemBase,
                         public core::SimpleNamableObject
{
public:
    SimpleTaggedItem (const juce::String& path, const juce::String& type, const juce::String& name);
    SimpleTaggedItem() = default;

    juce::String getLibraryTypeName() const override    { return type; }
    juce::String getFilePath() const override           { return path; }
    juce::String getIconName() const override           { return "star"; }
    std::unique_ptr<TaggedItemBase> clone() const override;

    /** Whether the path names an existing file (not a folder). */
    bool existsAsFile() const;

protected:
    mutable juce::String type, path;

    JUCE_LEAK_DETECTOR (SimpleTaggedItem)
};

} // namespace tarq::library
