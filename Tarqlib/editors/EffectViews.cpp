// SPDX-License-Identifier: GPL-3.0-or-later
#include "EffectViews.h"

#include "BusEditor.h"
#include "BusGUI.h"
#include "MultiFXChainElemtGUI.h"
#include "MultiFXEditorII.h"
#include "MultiFXGUI.h"
#include "SendGUI.h"
#include "SplitChainUI.h"
#include "SubChainUI.h"

namespace tarq::editors
{

// Hooks the view classes up to effects, buses and sends by storing factory lambdas through static
// setters, so a view is built when a maker is invoked, not here. The lambdas capture nothing and
// work on the object they are passed, and they return a std::unique_ptr, so ownership of the new
// view goes to the caller. Nothing is kept in this function itself.
void installEffectViews()
{
    fx::MultiFXChainElement::setEditorMaker ([] (fx::MultiFXChainElement& effect)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<MultiFXGUI> (effect);
    });

    fx::MultiFXChainElement::setContextEditorMaker ([] (fx::MultiFXChainElement& effect)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<MultiFXEditorII> (effect, effect.createInlineEditor());
    });

    fx::MultiFXChainElement::setRowMaker ([] (fx::MultiFXChainElement& effect)
        -> std::unique_ptr<juce::Component>
    {
        // The rows of elements that hold chains nest chain views of their own.
        if (auto* subChain = dynamic_cast<fx::MultiFXSubChain*> (&effect))
            return std::make_unique<SubChainUI> (*subChain);

        if (auto* splitChain = dynamic_cast<fx::SplitChain*> (&effect))
            return std::make_unique<SplitChainUI> (*splitChain);

        // Reached when both casts failed, so this is the plain row. An element that holds chains
        // must be tested before this line, or it would get a row without its nested chains.
        return std::make_unique<MultiFXChainElemtGUI> (effect);
    });

    routing::Bus::setRowMaker ([] (routing::Bus& bus) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<BusGUI> (bus);
    });

    routing::Bus::setContextEditorMaker ([] (routing::Bus& bus) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<BusEditor> (bus);
    });

    routing::Send::setRowMaker ([] (routing::Send& send) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SendGUI> (send, juce::String());
    });
}

} // namespace tarq::editors
