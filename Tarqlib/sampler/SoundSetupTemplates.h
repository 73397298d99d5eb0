// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/PresetList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tarq::sampler
{

/** The stored sound setups that new layers can start from: the sound-setup preset files of the
    "Vrom" folders, offered through one list of the process that belongs to no setup.

    Threading: [message thread]; the instance is made on first use under a lock and deleted at
    shutdown.
*/
class SoundSetupTemplates : public frame::PresetList<frame::Preset>,
                            private juce::DeletedAtShutdown
{
public:
    ~SoundSetupTemplates() override;

    JUCE_DECLARE_SINGLETON (SoundSetupTemplates, false)

    /** The default template ("default.xml" of the user folder, else of the factory folder, else
        the first template file), or null when there is none. */
    std::unique_ptr<frame::Preset> loadDefaultTemplate();

    /** Whether any template file exists (the menu would offer something to choose). */
    bool hasTemplates();

    /** Shows the template menu ("factory" and "user") through the user-choice service; the
        callback receives the chosen template, or null when the menu was dismissed or the file did
        not read. It runs later, on the message thread. */
    void chooseTemplate (std::function<void (std::unique_ptr<frame::Preset> chosen)> onChosen);

private:
    SoundSetupTemplates();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSetupTemplates)
};

} // namespace tarq::sampler
