// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::frame
{

/** The version number of the frame's products: "1.8" read as a number. Products answer it unless
    they have a version of their own. */
float getVersionNumber();

/** The build description shown in the about text: the source revision, " built ", and the moment
    of the build in local time ("%A %d. %B %H:%M:%S"). */
juce::String getBuildText();

} // namespace tarq::frame
