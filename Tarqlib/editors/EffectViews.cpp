// SPDX-License-Identifier: GPL-3.0-or-later
#include "EffectViews.h"

#include "MultiFXChainElemtGUI.h"
#include "MultiFXEditorII.h"
#include "MultiFXGUI.h"

namespace tarq::editors
{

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
        return std::make_unique<MultiFXChainElemtGUI> (effect);
    });
}

} // namespace tarq::editors
