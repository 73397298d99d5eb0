// SPDX-License-Identifier: GPL-3.0-or-later
#include "SVGIcon.h"

#include "GuardedInstance.h"
#include "TobbelLook.h"

#include "Tarqlib/frame/PresetListBase.h"

#include <TarqIcons.h>

namespace tarq::gui
{

namespace
{
    /** The icon layer: the first child of the root whose tag is exactly "g". */
    const juce::XmlElement* findIconLayer (const juce::XmlElement* root)
    {
        // The root is null when the sheet's text did not parse; the sheet then simply has no layer
        // and no icons.
        if (root != nullptr)
            for (auto* child : root->getChildIterator())
                if (child->getTagName() == "g")
                    return child;

        return nullptr;
    }
}

SVGSprites::SVGSprites (const juce::String& svgText)
    : document (juce::XmlDocument::parse (svgText))
{
}

SVGSprites::~SVGSprites() = default;

// Looks in the cache, then walks the layer from the start; with duplicate ids the first element
// wins. The pointer stays valid for the sheet's lifetime, because cached paths are never removed.
const juce::Path* SVGSprites::findPath (const juce::String& iconId)
{
    if (auto* cached = pathCache[iconId])
        return cached;

    auto* layer = findIconLayer (document.get());

    if (layer == nullptr)
        return nullptr;

    for (auto* element : layer->getChildIterator())
    {
        if (element->getStringAttribute ("id") == iconId)
        {
            // The owned array holds the path and the map only points to it. Each path is a heap
            // object of its own, so a growing array does not move it.
            auto* path = paths.add (new juce::Path (juce::Drawable::parseSVGPath (element->getStringAttribute ("d"))));
            pathCache.set (iconId, path);
            return path;
        }
    }

    return nullptr;
}

juce::Path SVGSprites::getPath (const juce::String& iconId)
{
    if (auto* path = findPath (iconId))
        return *path;

    return {};
}

bool SVGSprites::loadIconPath (const juce::String& iconId)
{
    return findPath (iconId) != nullptr;
}

std::unique_ptr<juce::Drawable> SVGSprites::createIcon (const juce::String& iconId, int size, juce::Colour colour)
{
    if (iconId.isEmpty())
        return {};

    auto path = getPath (iconId);

    // A path without width or height has no scale that fits and stays as it is. Otherwise one
    // factor serves both axes: a 10 x 20 outline at size 40 is doubled to 20 x 40 and sits 10 from
    // the left.
    if (! path.getBounds().isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, (float) size, (float) size,
                                                            true, juce::Justification::centred));

    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (path);
    icon->setFill (colour);
    icon->setStrokeFill (juce::Colours::transparentBlack);
    icon->setStrokeThickness (0.0f);
    return icon;
}

juce::StringArray SVGSprites::getIconIds() const
{
    juce::StringArray ids;

    if (auto* layer = findIconLayer (document.get()))
        for (auto* element : layer->getChildIterator())
            ids.add (element->getStringAttribute ("id"));

    return ids;
}

//==============================================================================
namespace
{
    GuardedInstance<SVGIcon>& iconInstance()
    {
        static GuardedInstance<SVGIcon> instance;
        return instance;
    }
}

SVGIcon* SVGIcon::getInstance()
{
    return iconInstance().get ([] { return new SVGIcon(); });
}

juce::String SVGIcon::getSheetText()
{
    // The size is passed along, so the text need not end in a null character.
    return juce::String::fromUTF8 (TarqIcons::icons_svg, TarqIcons::icons_svgSize);
}

SVGIcon::SVGIcon()
    : SVGSprites (getSheetText())
{
    // The base class has parsed the sheet by now. The provider captures nothing and asks for both
    // instances on each call; when either is null the menu entry gets no icon.
    frame::PresetListBase::setMenuIconProvider ([] (const juce::String& iconName) -> std::unique_ptr<juce::Drawable>
    {
        auto* icons = SVGIcon::getInstance();
        auto* look = TobbelLook::getInstance();

        if (icons == nullptr || look == nullptr)
            return {};

        return icons->createIcon (iconName, look->rowHeight, look->textColour);
    });
}

SVGIcon::~SVGIcon()
{
    // The provider is taken back first, so the preset menu cannot ask for the sheet while it is
    // being destroyed.
    frame::PresetListBase::setMenuIconProvider (nullptr);
    iconInstance().clear (this);
}

} // namespace tarq::gui
