// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrawableMap.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>
#include <cstring>

namespace tarq::gui
{

namespace
{
    // Holds a table of doubles, resamples it to any length and moves it to and from XML and the
    // undo history. New values enter through setValues, whether they come from a caller, from
    // readXml or from an undoable change, and resize keeps the pointer, step count and last index
    // in agreement. readXml decodes into a temporary array and hands it over once every value has
    // passed, so a failed read leaves the map untouched.
    constexpr auto bytesPerValue = (int) sizeof (double);

    /** Decodes JUCE's memory-block base-64 form ("byte count" "." characters) after checking that
        the byte count is a plain number the characters can actually hold, so that a hostile count
        never makes the decoder allocate what the text does not carry. */
    bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
    {
        const auto trimmed = text.trim();
        const auto dot = trimmed.indexOfChar ('.');

        // Refuses text with no dot (-1) as well as text with no count before it (0).
        if (dot <= 0)
            return false;

        const auto countText = trimmed.substring (0, dot);

        // Twelve digits at most keep the multiplication by 8 below far inside 64 bits.
        if (! countText.containsOnly ("0123456789") || countText.length() > 12)
            return false;

        const auto byteCount = countText.getLargeIntValue();
        juce::int64 numCodeChars = 0;

        // Counts characters from '+' to 'z', the span that holds JUCE's base-64 alphabet; spaces
        // and line breaks add nothing.
        for (auto p = trimmed.getCharPointer() + (dot + 1); ! p.isEmpty(); ++p)
            if (juce::isPositiveAndBelow ((int) *p - 43, 80))
                ++numCodeChars;

        // Each character carries 6 bits. Two doubles are 16 bytes or 128 bits, so 22 characters
        // (132 bits) pass and 21 (126 bits) are refused.
        if (byteCount * 8 > numCodeChars * 6)
            return false;

        return result.fromBase64Encoding (trimmed);
    }
}

DrawableMap::DrawableMap (int numStepsToUse)
{
    resize (numStepsToUse);
}

DrawableMap::~DrawableMap()
{
    // Cleared first, so an UndoableChange still in the history finds null instead of a map being
    // destroyed.
    masterReference.clear();
}

// Takes no lock itself; setValues and readXml hold it around the call. A smaller count keeps the
// block and its contents, while a larger one than the capacity gets a fresh zeroed block, which
// invalidates pointers from getValues().
void DrawableMap::resize (int count)
{
    count = juce::jmax (0, count);

    if (count > capacity)
    {
        storage.calloc ((size_t) count);
        capacity = count;
    }

    values = storage.get();
    numSteps = count;
    lastIndex = (float) (numSteps - 1);
}

void DrawableMap::setValues (const double* newValues, int count)
{
    const juce::ScopedLock sl (lock);

    if (newValues == nullptr || count <= 0)
    {
        resize (0);
        return;
    }

    if (count > capacity)
    {
        // Filled before the old block goes, in case the values came from it.
        juce::HeapBlock<double> grown ((size_t) count);
        std::memcpy (grown.get(), newValues, (size_t) count * sizeof (double));
        storage.swapWith (grown);
        // Raised before resize, which would otherwise see too small a capacity and replace the
        // copied values with zeros.
        capacity = count;
        resize (count);
        return;
    }

    resize (count);
    // memmove, because the source may overlap this map's own storage, for instance getValues() +
    // 1.
    std::memmove (values, newValues, (size_t) count * sizeof (double));
}

double DrawableMap::getValue (int step) const noexcept
{
    return juce::isPositiveAndBelow (step, numSteps) ? values[step] : 0.0;
}

void DrawableMap::renderTo (double* output, int numOutputs) const noexcept
{
    if (output == nullptr || numOutputs <= 0)
        return;

    const auto n = numSteps;

    if (n <= 0)
    {
        std::fill (output, output + numOutputs, 0.0);
        return;
    }

    // Four steps 0, 10, 20, 30 read into eight outputs advance by 0.5 and give 0, 5, 10, 15, 20,
    // 25, 30, 15; the last one lies halfway between step 3 and step 0.
    const auto stepsPerOutput = (double) n / (double) numOutputs;

    for (int i = 0; i < numOutputs; ++i)
    {
        const auto x = (double) i * stepsPerOutput;
        const auto k = (int) x;
        const auto f = x - (double) k;
        // The remainder wraps the right-hand neighbour to step 0. With a single step both indices
        // are 0 and the output is constant.
        output[i] = (1.0 - f) * values[k % n] + f * values[(k + 1) % n];
    }
}

std::unique_ptr<juce::XmlElement> DrawableMap::writeXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("drawablemap");
    element->setAttribute ("numsteps", core::toStoredText ((double) numSteps));

    juce::MemoryBlock bytes ((size_t) numSteps * (size_t) bytesPerValue);
    auto* out = static_cast<char*> (bytes.getData());

    for (int i = 0; i < numSteps; ++i)
    {
        juce::uint64 bits;
        std::memcpy (&bits, values + i, sizeof (bits));
        // Bytes are stored little-endian whatever the machine, and readXml swaps them back the
        // same way, so documents move between platforms.
        const auto little = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (out + (size_t) i * (size_t) bytesPerValue, &little, sizeof (little));
    }

    element->addTextElement (bytes.toBase64Encoding());
    return element;
}

juce::Result DrawableMap::readXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return juce::Result::ok();

    const auto* first = element->getFirstChildElement();

    if (first == nullptr || ! first->isTextElement())
        return juce::Result::ok();

    const auto count = element->getIntAttribute ("numsteps", 0);

    if (count < 0)
        return juce::Result::fail ("The drawn map has a negative step count; it keeps its previous values.");

    // Decided before the text is looked at, so unreadable text with a count of 0 still empties the
    // map.
    if (count == 0)
    {
        const juce::ScopedLock sl (lock);
        resize (0);
        return juce::Result::ok();
    }

    juce::MemoryBlock bytes;

    if (! decodeBase64 (element->getAllSubText(), bytes))
        return juce::Result::fail ("The drawn map's values are not readable; it keeps its previous values.");

    // Surplus bytes are ignored: a count of 2 with 24 bytes uses the first 16, while a count of 3
    // with 16 bytes fails. This test also bounds the allocation below by data actually present.
    if (bytes.getSize() < (size_t) count * (size_t) bytesPerValue)
        return juce::Result::fail ("The drawn map holds fewer values than its step count; it keeps its previous values.");

    juce::Array<double> decoded;
    decoded.resize (count);
    const auto* in = static_cast<const char*> (bytes.getData());

    for (int i = 0; i < count; ++i)
    {
        juce::uint64 little;
        std::memcpy (&little, in + (size_t) i * (size_t) bytesPerValue, sizeof (little));
        const auto bits = juce::ByteOrder::swapIfBigEndian (little);
        double value;
        std::memcpy (&value, &bits, sizeof (value));

        // One NaN or infinity rejects the whole text, since nothing has reached the map yet.
        if (! std::isfinite (value))
            return juce::Result::fail ("The drawn map holds a value that is not a number; it keeps its previous values.");

        decoded.setUnchecked (i, value);
    }

    // Takes the lock itself and sends no change message, so telling listeners after a read is up
    // to the caller.
    setValues (decoded.getRawDataPointer(), count);
    return juce::Result::ok();
}

//==============================================================================
DrawableMap::UndoableChange::UndoableChange (DrawableMap& mapToChange, const double* valuesBefore, int countBefore,
                                             const double* valuesAfter, int countAfter)
    : map (&mapToChange)
{
    // The values are copied, so the caller's arrays may go afterwards. Null or a count below 1
    // leaves the array empty, and applying that empties the map.
    if (valuesBefore != nullptr && countBefore > 0)
        before.addArray (valuesBefore, countBefore);

    if (valuesAfter != nullptr && countAfter > 0)
        after.addArray (valuesAfter, countAfter);
}

void DrawableMap::UndoableChange::apply (const juce::Array<double>& source)
{
    if (auto* target = map.get())
    {
        target->setValues (source.getRawDataPointer(), source.size());
        // Sent after setValues has released the lock; ChangeBroadcaster delivers it later on the
        // message thread.
        target->sendChangeMessage();
    }
}

bool DrawableMap::UndoableChange::perform()
{
    apply (after);
    return true;
}

bool DrawableMap::UndoableChange::undo()
{
    apply (before);
    // True even when the map is gone, because juce::UndoManager clears its whole history when an
    // undo reports failure.
    return true;
}

} // namespace tarq::gui
