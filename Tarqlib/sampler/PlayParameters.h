// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/TunParameter.h"

#include <memory>

namespace tarq::core { class TarqHistory; }

namespace tarq::sampler
{

/** The four parameters with which a sound or a pad is played: volume, pan, pitch and predelay.
    Volume and pan may be another owner's: the set then uses those instead of its own (and its own
    are neither written nor read). A predelay p delays a layer by p x |p| seconds; negative values
    play early, through the instrument's look-ahead.

    Threading: [message thread]; the audio side reads the parameters' audio values.
*/
class PlayParameters
{
public:
    /** Null uses the set's own volume or pan. Shared parameters must outlive the set, or at
        least its use: they are held weakly and fall back to the own ones once gone. */
    explicit PlayParameters (core::DBParameter* sharedVolume = nullptr, core::PanParameter* sharedPan = nullptr);
    ~PlayParameters();

    core::DBParameter& getVolume() const;
    core::PanParameter& getPan() const;
    core::TunParameter& getPitch() const noexcept           { return *pitch; }
    core::SimpleParameter& getPredelay() const noexcept     { return *predelay; }

    /** The predelay in seconds: p x |p|. */
    double getPredelaySeconds() const;

    /** Each of the four restores itself from its "parameter" child of the element. */
    void restoreXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history);

    /** The four "parameter" children, volume, pan, pitch and predelay, in that order. */
    void addXml (juce::XmlElement& element, int restoreMode) const;

    /** Takes each value's relative position in its range from the other set (undoably with a
        history). */
    void copyFrom (const PlayParameters& other, core::TarqHistory* history);

    /** Exchanges the values of two sets (undoably with a history). */
    static void swap (PlayParameters& a, PlayParameters& b, core::TarqHistory* history);

private:
    std::unique_ptr<core::DBParameter> ownVolume;
    juce::WeakReference<core::Parameter> volumeInUse;
    std::unique_ptr<core::PanParameter> ownPan;
    juce::WeakReference<core::Parameter> panInUse;
    std::unique_ptr<core::TunParameter> pitch;
    std::unique_ptr<core::SimpleParameter> predelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayParameters)
};

} // namespace tarq::sampler
