// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::test
{

/** How far the program's live heap (the allocations of every thread, shared libraries such as a
    hosted plug-in included) grows while it lives: the highest it rose above its size at the
    start, and where it stands. The highest point is seen where the sanitizer's hooks are
    available (the test builds); elsewhere it is where the heap stands at the end. One at a time. */
class ScopedHeapGrowth
{
public:
    ScopedHeapGrowth();
    ~ScopedHeapGrowth();

    juce::int64 getPeakBytes() const;
    juce::int64 getCurrentBytes() const;

private:
    juce::int64 startBytes = 0;

    JUCE_DECLARE_NON_COPYABLE (ScopedHeapGrowth)
};

} // namespace tarq::test
