// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSetupTemplates.h"

#include "Tarqlib/gui/UserChoices.h"

namespace tarq::sampler
{

// Offers stored layer presets to new layers in two ways: the default file is read at once, while a
// menu's answer arrives later through a callback. The test for templates and the menu itself build
// the same file list, and a chosen id is turned back into a path by its position there.
JUCE_IMPLEMENT_SINGLETON (SoundSetupTemplates)

SoundSetupTemplates::SoundSetupTemplates()
    : frame::PresetList<frame::Preset> ("SoundSetup", "soundsetup", "Vrom")
{
}

SoundSetupTemplates::~SoundSetupTemplates()
{
    clearSingletonInstance();
}

std::unique_ptr<frame::Preset> SoundSetupTemplates::loadDefaultTemplate()
{
    const auto file = findDefaultPresetFile();

    if (file == juce::File() || ! file.existsAsFile())
        return {};

    return createPresetFromFile (file.getFullPathName());
}

bool SoundSetupTemplates::hasTemplates()
{
    juce::PopupMenu menu;
    juce::StringArray files;
    buildPresetMenu (menu, files);
    return ! files.isEmpty();
}

void SoundSetupTemplates::chooseTemplate (std::function<void (std::unique_ptr<frame::Preset> chosen)> onChosen)
{
    juce::PopupMenu menu;
    juce::StringArray files;
    buildPresetMenu (menu, files);

    gui::UserChoices::getCurrent().showMenu (menu, [files, onChosen] (int itemId)
    {
        std::unique_ptr<frame::Preset> chosen;
        auto* templates = getInstanceWithoutCreating();

        // Ids count from 1: id 3 picks files[2], while 0 gives -1, fails the range test and leaves
        // the answer null.
        if (templates != nullptr && juce::isPositiveAndBelow (itemId - 1, files.size())
            && juce::File::isAbsolutePath (files[itemId - 1]))
            chosen = templates->readPresetFile (juce::File (files[itemId - 1]));

        if (onChosen)
            onChosen (std::move (chosen));
    });
}

} // namespace tarq::sampler
