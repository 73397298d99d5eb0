// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MultiFXChainElemtGUI.h"
#include "MultiFxChainUI.h"

#include "Tarqlib/fx/MultiFXSubChain.h"

namespace tarq::editors
{

/** Keeps a row at its wanted height while the chain views nested in it grow and shrink. */
struct NestedViewWatcher : public juce::ComponentListener
{
    explicit NestedViewWatcher (std::function<void()> onResize) : resizedCallback (std::move (onResize)) {}

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && resizedCallback != nullptr)
            resizedCallback();
    }

    std::function<void()> resizedCallback;
};

/** The row of a sub-chain: the effect row, and under its connections a chain view of the inner
    chain that follows its content, so the row grows and shrinks with the inner effects. A press
    inside the nested view is the nested view's own: it never selects or drags this row. The row
    shows no drop highlight and no per-voice veil. Holds the sub-chain weakly. [message thread]
*/
class SubChainUI : public MultiFXChainElemtGUI
{
public:
    explicit SubChainUI (fx::MultiFXSubChain& subChain);
    ~SubChainUI() override;

    fx::MultiFXSubChain* getSubChain() const;
    MultiFxChainUI& getNestedView() noexcept                    { return *nested; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    int getWantedHeight() const override;

private:
    bool isInsideNested (const juce::MouseEvent& e) const;

    juce::WeakReference<fx::MultiFXChainElement> subChain;
    std::unique_ptr<MultiFxChainUI> nested;
    NestedViewWatcher watcher { [this] { fitHeight(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubChainUI)
};

} // namespace tarq::editors
