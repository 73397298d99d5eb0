// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preset.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/XmlTools.h"

#include <cmath>

namespace tarq::frame
{

namespace
{
    // Loads stored states, compares them and rewrites the identifiers inside them. The file
    // constructor keeps the result of the read and fills the element only when a root was parsed.
    // isEquivalentTo() strips the top-level name from two copies, then elementsMatch() walks both
    // trees in parallel and compares values as numbers or as text. For new identifiers,
    // assignFreshIds() pairs each listed one with a random UUID and replaceIds() carries the pairs
    // through the tree.
    bool isNumericText (const juce::String& text)
    {
        return text.containsOnly ("+-.0123456789");
    }

    /** Whether two numbers agree to about 1e-9: both scaled by 1e9 and rounded to the nearest
        whole number (ties to even), computed in 64 bits so every input is defined. */
    bool numbersMatch (double a, double b)
    {
        const double scaledA = std::nearbyint (a * 1.0e9);
        const double scaledB = std::nearbyint (b * 1.0e9);
        constexpr double limit = 9.0e18;

        // From about 9e9 unscaled, the scaled values near the end of the 64-bit range, where the
        // cast would be undefined, so the doubles are compared directly. The negated test also
        // catches NaN, for which both comparisons are false.
        if (! (std::abs (scaledA) < limit && std::abs (scaledB) < limit))
            return scaledA == scaledB || (std::isnan (a) && std::isnan (b));

        return (juce::int64) scaledA == (juce::int64) scaledB;
    }

    void collectInto (const juce::XmlElement& element, juce::StringArray& ids)
    {
        for (auto* name : { "id", "refid" })
        {
            const auto value = element.getStringAttribute (name);

            if (value.isNotEmpty())
                ids.addIfNotAlreadyThere (value);
        }

        for (int i = element.getNumChildElements(); --i >= 0;)
            collectInto (*element.getChildElement (i), ids);
    }
}

Preset::Preset (const juce::String& filePath)
    : juce::XmlElement ("tmp"), file (filePath)
{
    if (filePath.isEmpty() || ! juce::File::isAbsolutePath (filePath))
    {
        readResult = juce::Result::fail ("could not read: " + filePath + " (no such file)");
        return;
    }

    std::unique_ptr<juce::XmlElement> root;
    readResult = core::readXmlFile (juce::File (filePath), root);

    if (root != nullptr)
    {
        type = root->getStringAttribute ("type");
        // Replaces the "tmp" tag, the attributes and the children; the members of Preset itself
        // stay as they are.
        juce::XmlElement::operator= (*root);
    }
}

Preset::Preset (const juce::String& presetType, double version)
    : juce::XmlElement ("preset"), type (presetType)
{
    setAttribute ("type", presetType);
    setAttribute ("version", core::toStoredText (version));
}

Preset::Preset (const juce::XmlElement& element)
    : juce::XmlElement (element)
{
}

// The broadcaster base starts afresh, so listeners registered with the other preset are not
// carried over.
Preset::Preset (const Preset& other)
    : juce::ChangeBroadcaster(), core::NamedObject(), core::NamableObject(),
      juce::XmlElement (static_cast<const juce::XmlElement&> (other))
{
}

Preset::~Preset()
{
    // Weak references turn null here, before the members and bases are torn down.
    masterReference.clear();
}

juce::String Preset::getName() const
{
    if (hasAttribute ("presetName"))
        return getStringAttribute ("presetName");

    return getStringAttribute ("name");
}

void Preset::setName (const juce::String& newName)
{
    setAttribute ("name", newName);
}

bool Preset::isEquivalentTo (const Preset& other) const
{
    // Copies are compared so that the top-level name can go without changing either preset; names
    // further down still count.
    juce::XmlElement a (static_cast<const juce::XmlElement&> (other));
    juce::XmlElement b (static_cast<const juce::XmlElement&> (*this));
    a.removeAttribute ("name");
    b.removeAttribute ("name");
    return elementsMatch (a, b);
}

bool Preset::elementsMatch (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getNumAttributes() != b.getNumAttributes())
        return false;

    for (int i = a.getNumAttributes(); --i >= 0;)
    {
        const auto name = a.getAttributeName (i);

        if (name == "id" || name == "refid")
            continue;

        if (! b.hasAttribute (name))
            return false;

        const auto va = a.getAttributeValue (i);
        const auto vb = b.getStringAttribute (name);

        // "1.0" matches "1" by value, while "1e-5" contains a letter and must match as text.
        if (isNumericText (va))
        {
            if (! numbersMatch (va.getDoubleValue(), vb.getDoubleValue()))
                return false;
        }
        else if (va != vb)
        {
            return false;
        }
    }

    if (a.getNumChildElements() != b.getNumChildElements())
        return false;

    for (int i = a.getNumChildElements(); --i >= 0;)
        if (! elementsMatch (*a.getChildElement (i), *b.getChildElement (i)))
            return false;

    return true;
}

juce::StringArray collectIdsAndRefIds (const juce::XmlElement& element)
{
    juce::StringArray ids;
    collectInto (element, ids);
    return ids;
}

void assignFreshIds (juce::XmlElement& element, const juce::StringArray& identifiers)
{
    juce::StringArray fresh;

    for (int i = 0; i < identifiers.size(); ++i)
        fresh.add (juce::Uuid().toString());

    // Entries pair up by position, so an id and a refid with the same old value get the same new
    // one and stay linked.
    replaceIds (element, identifiers, fresh);
}

void replaceIds (juce::XmlElement& element, const juce::StringArray& oldIds, const juce::StringArray& newIds)
{
    // Each entry is tested against the current value, so replacements can chain: old A, B with new
    // C, A turns B into A and then into C.
    for (int i = oldIds.size(); --i >= 0;)
        for (auto* name : { "id", "refid", "sourceid" })
            if (element.hasAttribute (name) && element.getStringAttribute (name) == oldIds[i])
                element.setAttribute (name, newIds[i]);

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        replaceIds (*child, oldIds, newIds);
}

} // namespace tarq::frame
