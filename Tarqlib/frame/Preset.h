// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NamedObject.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::frame
{

/** What the owner of a preset list makes ready for a document before the document is applied
    (for the instrument: its sample files read and what sounds faded out), so that applying it
    does only what must exclude the audio thread. Kept with the preset until it is applied. */
class PresetPreparation
{
public:
    virtual ~PresetPreparation() = default;
};

/** The stored state of one object: an XML element together with the file it came from and its
    preset type. Product presets have the tag "preset" with "type" and "version"; other objects
    store their own element form. The shown name is "presetName", else "name".

    A preset is never deleted through a juce::XmlElement pointer. [message thread]
*/
class Preset : public juce::XmlElement,
               public virtual core::NamableObject
{
public:
    /** Reads a preset file. A missing, unreadable or malformed file leaves an empty element
        tagged "tmp"; getReadResult() tells why, so that callers can refuse it. */
    explicit Preset (const juce::String& filePath);

    /** A new product preset: tag "preset" with "type" and "version". */
    Preset (const juce::String& presetType, double version);

    /** A copy of the element; file and type stay empty. */
    explicit Preset (const juce::XmlElement& element);

    /** A copy of the other preset's element; file and type stay empty. */
    Preset (const Preset& other);

    ~Preset() override;

    /** "presetName" when the element has it (even empty), else "name", else empty. */
    juce::String getName() const override;

    /** Sets "name" only: a preset that carries "presetName" keeps showing that name. */
    void setName (const juce::String& newName) override;

    /** Equal state: only the top-level "name", "id" and "refid" values anywhere, the order of
        attributes, tag names and numbers closer than about 1e-9 may differ. */
    virtual bool isEquivalentTo (const Preset& other) const;
    virtual bool differsFrom (const Preset& other) const  { return ! isEquivalentTo (other); }

    /** The comparison behind isEquivalentTo, on two elements; tags are not compared. */
    static bool elementsMatch (const juce::XmlElement& a, const juce::XmlElement& b);

    juce::String getFile() const                 { return file; }
    void setFile (const juce::String& path)      { file = path; }
    juce::String getPresetType() const           { return type; }

    /** How reading the file went (ok for presets not read from a file). */
    juce::Result getReadResult() const           { return readResult; }

    /** What was made ready for applying this preset (copies do not carry it). */
    void setPreparation (std::unique_ptr<PresetPreparation> prepared)  { preparation = std::move (prepared); }
    std::unique_ptr<PresetPreparation> takePreparation() noexcept      { return std::move (preparation); }

private:
    juce::String file;
    juce::String type;
    juce::Result readResult = juce::Result::ok();
    std::unique_ptr<PresetPreparation> preparation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Preset)
};

/** The values of "id" and "refid" in the element's tree, each once, the element's own first, then
    each child's tree from the last child to the first. */
juce::StringArray collectIdsAndRefIds (const juce::XmlElement& element);

/** Gives every listed identifier a fresh random one, in list order, and rewrites the tree. */
void assignFreshIds (juce::XmlElement& element, const juce::StringArray& identifiers);

/** Rewrites "id", "refid" and "sourceid" values equal to oldIds[i] to newIds[i] (empty when newIds
    has no entry i), from the last entry to the first, through the whole tree. */
void replaceIds (juce::XmlElement& element, const juce::StringArray& oldIds, const juce::StringArray& newIds);

} // namespace tarq::frame
