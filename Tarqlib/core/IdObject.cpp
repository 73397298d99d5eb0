// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdObject.h"

namespace tarq::core
{

// Stores an identity, announces real changes through one setter, and reads identities from text.
void IdObject::setId (const juce::Uuid& newId)
{
    if (newId == objectId)
        return;

    objectId = newId;
    sendChangeMessage();
}

void IdObject::setNewId()
{
    setId (juce::Uuid());
}

juce::Uuid IdObject::parseId (const juce::String& text)
{
    juce::uint8 bytes[16] = {};
    int digits = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && digits < 32; ++p)
    {
        const int value = juce::CharacterFunctions::getHexDigitValue (*p);

        // Skipped characters do not advance the digit count, so separators may stand anywhere.
        if (value < 0)
            continue;

        auto& byte = bytes[digits / 2];
        // Even digits fill the high half: "7f" stores 0x70, then 0x7f.
        byte = (juce::uint8) ((digits % 2 == 0) ? (value << 4) : (byte | value));
        ++digits;
    }

    return juce::Uuid (bytes);
}

} // namespace tarq::core
