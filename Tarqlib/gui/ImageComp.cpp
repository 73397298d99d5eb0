// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageComp.h"

#include "TobbelLook.h"

namespace tarq::gui
{

// Follows a watched object by change messages and reloads only when its file differs from the last
// one seen. The constructor calls the same callback for the first load. The weak reference lets
// either side be deleted first.
ImageComp::ImageComp (library::ManagedFile& watched)
    : source (&watched)
{
    watched.addChangeListener (this);
    changeListenerCallback (&watched);
    setBufferedToImage (true);
}

ImageComp::~ImageComp()
{
    if (auto* s = source.get())
        s->removeChangeListener (this);
}

void ImageComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* s = source.get();

    if (s == nullptr || s->getFile() == file)
        return;

    // Remembered before the format check, so an unsupported file is not examined again on every
    // message.
    file = s->getFile();

    if (juce::ImageFileFormat::findImageFormatForFileExtension (file) == nullptr)
        return;

    image = juce::ImageFileFormat::loadFrom (file);
    ++loads;
    repaint();
}

void ImageComp::paint (juce::Graphics& g)
{
    g.fillAll (TobbelLook::getInstance()->darkColour);

    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace tarq::gui
