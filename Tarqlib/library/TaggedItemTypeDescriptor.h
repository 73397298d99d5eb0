// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::library
{

/** One kind of library item: the type name stored with its rows, the icon that shows it, and for
    audio files the name of the audio format it stands for. The importer stores the type name;
    rows stored under the format's name (older imports) match the kind as well. */
class TaggedItemTypeDescriptor
{
public:
    virtual ~TaggedItemTypeDescriptor() = default;

    virtual juce::String getTypeName() const = 0;

    virtual juce::String getIconName() const            { return "star"; }

    /** The name of the audio format this kind stands for ("Ogg-Vorbis file"); empty for kinds
        that are no audio files. */
    virtual juce::String getAudioFormatName() const     { return {}; }

    /** The names under which rows of this kind are stored: the type name, then the audio
        format's name when it differs. */
    juce::StringArray getStoredNames() const;

    /** Whether a stored type name names this kind. */
    bool matches (const juce::String& storedTypeName) const;
};

/** A kind with fixed names. */
class FixedItemType : public TaggedItemTypeDescriptor
{
public:
    FixedItemType (juce::String typeName, juce::String iconName, juce::String formatName = {});

    juce::String getTypeName() const override           { return typeName; }
    juce::String getIconName() const override           { return iconName; }
    juce::String getAudioFormatName() const override    { return formatName; }

private:
    juce::String typeName, iconName, formatName;
};

struct TaggedFLACFile : FixedItemType          { TaggedFLACFile(); };
struct TaggedWAVFile : FixedItemType           { TaggedWAVFile(); };
struct TaggedAIFFFile : FixedItemType          { TaggedAIFFFile(); };
struct TaggedOGGAudioFormat : FixedItemType    { TaggedOGGAudioFormat(); };

/** Presets of the product, registered by the product with its preview instance as handler;
    the type names are the "type" attribute of those preset files. */
struct TaggedVromPad : FixedItemType           { TaggedVromPad(); };
struct TaggedVromPreset : FixedItemType        { TaggedVromPreset(); };
struct TaggedVromLayerPreset : FixedItemType   { TaggedVromLayerPreset(); };

} // namespace tarq::library
