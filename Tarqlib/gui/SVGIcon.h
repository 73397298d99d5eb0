// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{

/** An icon sheet: an SVG document whose first group below the root holds one element per icon,
    with the icon's id in "id" and its outline as SVG path data in "d". Only that group is read;
    other elements and every transform are ignored. An icon's path is parsed on its first request
    and then copied from the cache; an id that the sheet lacks is looked for again each time.

    Threading: [message thread]; the cache is not locked.
*/
class SVGSprites
{
public:
    /** Parses the whole sheet; text that is not XML gives a sheet without icons. */
    explicit SVGSprites (const juce::String& svgText);
    virtual ~SVGSprites();

    /** A copy of the icon's path; an empty path when the sheet has no such id. */
    juce::Path getPath (const juce::String& iconId);

    /** Whether the sheet has the id (parsing and caching its path on the way). */
    bool loadIconPath (const juce::String& iconId);

    /** A new filled drawable of the icon, fitted centred and undistorted into size × size pixels;
        null for an empty id, one that draws nothing for an id the sheet lacks. */
    std::unique_ptr<juce::Drawable> createIcon (const juce::String& iconId, int size, juce::Colour colour);

    /** The ids of the sheet's icons, in the sheet's order. */
    juce::StringArray getIconIds() const;

    /** The number of paths parsed so far (each id at most once). */
    int getNumParsedPaths() const noexcept      { return paths.size(); }

private:
    const juce::Path* findPath (const juce::String& iconId);

    std::unique_ptr<juce::XmlElement> document;
    juce::HashMap<juce::String, juce::Path*> pathCache { 101 };
    juce::OwnedArray<juce::Path> paths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGSprites)
};

/** The program's icon sheet, compiled into it; one instance per process, made on first use and
    deleted at shutdown. While it lives it draws the icons of the preset menu.

    Threading: getInstance() may run on any thread; everything else [message thread].
*/
class SVGIcon : public juce::DeletedAtShutdown,
                public SVGSprites
{
public:
    /** The instance; null only when asked from inside its own construction. */
    static SVGIcon* getInstance();

    ~SVGIcon() override;

    /** The text of the compiled-in sheet. */
    static juce::String getSheetText();

private:
    SVGIcon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGIcon)
};

} // namespace tarq::gui
