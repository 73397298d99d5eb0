// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedItemTypeDescriptor.h"

namespace tarq::library
{

// Ties the type names stored with rows to the kinds of library item. getStoredNames() gives the
// names a row of the kind may carry, matches() tests a stored name against them, and the fixed
// kinds supply their names and icons as constants.
juce::StringArray TaggedItemTypeDescriptor::getStoredNames() const
{
    juce::StringArray names (getTypeName());
    const auto formatName = getAudioFormatName();

    // The WAV kind gives one name, as both are "WAV file"; the OGG kind gives "OGG supported file"
    // and "Ogg-Vorbis file".
    if (formatName.isNotEmpty() && formatName != names[0])
        names.add (formatName);

    return names;
}

bool TaggedItemTypeDescriptor::matches (const juce::String& storedTypeName) const
{
    return getStoredNames().contains (storedTypeName);
}

FixedItemType::FixedItemType (juce::String type, juce::String icon, juce::String format)
    : typeName (std::move (type)), iconName (std::move (icon)), formatName (std::move (format))
{
}

// The format names are those of JUCE's formats as the audio format manager registers them.
TaggedFLACFile::TaggedFLACFile() : FixedItemType ("FLAC file", "flac", "FLAC file") {}
TaggedWAVFile::TaggedWAVFile() : FixedItemType ("WAV file", "wav", "WAV file") {}
TaggedAIFFFile::TaggedAIFFFile() : FixedItemType ("AIFF file", "aiff", "AIFF file") {}
TaggedOGGAudioFormat::TaggedOGGAudioFormat() : FixedItemType ("OGG supported file", "ogg", "Ogg-Vorbis file") {}

// No format name is passed here, so getStoredNames() gives the type name alone.
TaggedVromPad::TaggedVromPad() : FixedItemType ("VromPad", "pad") {}
TaggedVromPreset::TaggedVromPreset() : FixedItemType ("Vrom", "pads") {}
TaggedVromLayerPreset::TaggedVromLayerPreset() : FixedItemType ("SoundSetup", "layer") {}

} // namespace tarq::library
