// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/library/ManagedFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Shows the picture file of a model object, stretched over the component, and loads the new
    one whenever the object's file changes. A file that no image format reads keeps the previous
    picture. [message thread] */
class ImageComp : public juce::ChangeListener,
                  public juce::Component
{
public:
    explicit ImageComp (library::ManagedFile& source);
    ~ImageComp() override;

    const juce::Image& getImage() const noexcept        { return image; }
    int getNumLoads() const noexcept                    { return loads; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Image image;
    juce::File file;
    juce::WeakReference<library::ManagedFile> source;
    int loads = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComp)
};

} // namespace tarq::gui
