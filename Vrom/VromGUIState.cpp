// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromGUIState.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace vrom
{

// The flags are stored as 1 or 0 and the sizes as number text, under the names that
// readXmlAttributes looks up.
void VromGUIState::writeXmlAttributes (juce::XmlElement& element, int flags)
{
    // Presets of parts of the instrument carry no editor state.
    if (flags != 0)
        return;

    element.setAttribute ("browserVisible", browserVisible ? 1 : 0);
    element.setAttribute ("bussesVisible", bussesVisible ? 1 : 0);
    element.setAttribute ("browserWidth", tarq::core::toStoredText (browserWidth));
    element.setAttribute ("rightColWidth", tarq::core::toStoredText (rightColWidth));
    element.setAttribute ("bussesHeight", tarq::core::toStoredText (bussesHeight));
    element.setAttribute ("waveViewHeight", tarq::core::toStoredText (waveViewHeight));
}

// Ignores the flags and the history, so reading restores whatever attributes the element has and
// records no undo step here.
void VromGUIState::readXmlAttributes (const juce::XmlElement& element, int, tarq::core::TarqHistory*)
{
    // The present value serves as the default, which is how a missing attribute leaves it
    // unchanged.
    browserVisible = element.getBoolAttribute ("browserVisible", browserVisible);
    bussesVisible = element.getBoolAttribute ("bussesVisible", bussesVisible);

    const auto readSize = [&element] (const char* name, double& size)
    {
        if (! element.hasAttribute (name))
            return;

        // A size that is no number keeps the one before.
        const auto value = tarq::core::readNumber (element.getStringAttribute (name));

        // Zero is accepted; negative, infinite and unreadable sizes are not. A stored browser
        // width of -5 leaves the default of 350 in place.
        if (std::isfinite (value) && value >= 0.0)
            size = value;
    };

    readSize ("browserWidth", browserWidth);
    readSize ("rightColWidth", rightColWidth);
    readSize ("bussesHeight", bussesHeight);
    readSize ("waveViewHeight", waveViewHeight);
}

} // namespace vrom
