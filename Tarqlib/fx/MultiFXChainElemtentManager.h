// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/core/XmlAbleFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::fx
{

class MultiFXSubChain;

/** The process-wide registry of chain element types: every element factory, sorted into named
    categories. It makes elements from stored XML (by "typename", exactly), builds the menu for
    adding an element (one submenu per category, the last created first) and makes the element
    the user picks.

    A factory's menu id is its registration position + 2. The registry owns its factories.

    Threading: getInstance() is safe from any thread; everything else [message thread]. The
    audio thread never touches the registry.
*/
class MultiFXChainElemtentManager : public core::XmlAbleFactoryManagerT<MultiFXChainElement>
{
public:
    /** Receives the element the user picked, or null when the menu was dismissed. */
    using CreatedCallback = std::function<void (std::unique_ptr<MultiFXChainElement> element)>;

    /** Makes the menu icon of an icon id (the GUI installs it; until then menus show no icons). */
    using MenuIconMaker = std::function<std::unique_ptr<juce::Drawable> (const juce::String& iconId)>;

    /** An empty registry; the process uses getInstance(), tests may make their own. */
    MultiFXChainElemtentManager();
    ~MultiFXChainElemtentManager() override;

    JUCE_DECLARE_SINGLETON (MultiFXChainElemtentManager, false)

    //==============================================================================
    /** Registers the factory (the registry owns it) under the category, made at the end when no
        category has exactly that name. Registering a factory again, or again into a category
        that holds it, changes nothing. */
    void addFactory (MultiFXChainElementFactory* factory, const juce::String& categoryName);

    /** The factory at a registration position, or null. */
    MultiFXChainElementFactory* getElementFactory (int index) const;

    /** The last registered factory that accepts the element, or null. */
    MultiFXChainElementFactory* findElementFactory (const juce::XmlElement& element) const;

    /** The one registered factory that makes elements of exactly the element's class, or null
        (also when several do): the factory of an element that was made directly rather than by
        its factory. */
    MultiFXChainElementFactory* findElementFactory (const MultiFXChainElement& element) const;

    /** A new element from the factory for the element's "typename" (which knows its factory; it
        has not read the element yet), or null when no factory accepts it. */
    std::unique_ptr<MultiFXChainElement> createFromXml (const juce::XmlElement& element) const;

    /** A new element of the factory at position number - 1 (numbers from 1); null outside. */
    std::unique_ptr<MultiFXChainElement> createByMenuIndex (int number) const;

    /** A new, empty sub-chain from the registered sub-chain factory; null when there is none. */
    std::unique_ptr<MultiFXSubChain> createSubChain() const;

    //==============================================================================
    /** The factories of a category, in registration order. */
    juce::Array<MultiFXChainElementFactory*> getCategoryFactories (int index) const;

    /** With one category: one item per available factory, in registration order. Otherwise one
        submenu per category (the last created first) holding its available factories; empty
        submenus are left out. Item ids are positions + 2; a per-voice request offers only the
        types that run per voice. */
    void fillMenu (juce::PopupMenu& menu, bool perVoiceRequired) const;

    /** The element for a menu result, or null for 0 and ids that name no factory. */
    std::unique_ptr<MultiFXChainElement> createFromMenuResult (int result) const;

    /** Shows the menu through the user-choice service and hands the picked element (or null) to
        the callback when the answer arrives. */
    void showCreateMenu (bool perVoiceRequired, CreatedCallback onCreated) const;

    static void setMenuIconMaker (MenuIconMaker maker);

private:
    void addItem (juce::PopupMenu& menu, MultiFXChainElementFactory& factory) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXChainElemtentManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChainElemtentManager)
};

} // namespace tarq::fx
