// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuildInfo.h"

#ifndef TARQ_SOURCE_REVISION
 // Supplies the version number and a one-line build description, the latter put together from the
 // compiler's date and time macros and a source revision that the build can define beforehand.
 #define TARQ_SOURCE_REVISION "unknown"
#endif

namespace tarq::frame
{

float getVersionNumber()
{
    return juce::String ("1.8").getFloatValue();
}

juce::String getBuildText()
{
    // The compiler's own record of when this file was built, in local time ("Jul 11 2017",
    // "22:21:05").
    const juce::StringArray months { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto date = juce::StringArray::fromTokens (__DATE__, " ", {});
    const auto time = juce::StringArray::fromTokens (__TIME__, ":", {});
    // juce::Time counts months from 0, so "Jul" becomes 6; a name missing from the list gives -1,
    // which jmax turns into January.
    const juce::Time moment (date[2].getIntValue(), juce::jmax (0, months.indexOf (date[0])), date[1].getIntValue(),
                             time[0].getIntValue(), time[1].getIntValue(), time[2].getIntValue(), 0, true);

    return juce::String (TARQ_SOURCE_REVISION) + " built " + moment.formatted ("%A %d. %B %H:%M:%S");
}

} // namespace tarq::frame
