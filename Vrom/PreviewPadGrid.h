// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/editors/PadGridGUI.h"

namespace vrom
{

class SlaveInstance;

/** The pad grid of the preview instrument, as the library shows it: square cells without gaps,
    centred, pad views without their buttons, labels, lights and controls. A press anywhere on
    a pad starts the preview of that pad. [message thread] */
class PreviewPadGrid : public tarq::editors::PadGridGUI
{
public:
    /** Holds the grid and the preview instance weakly. */
    PreviewPadGrid (tarq::sampler::PadGrid* grid, SlaveInstance* instance);
    ~PreviewPadGrid() override;

    /** The pad's view with every child hidden; the view takes no clicks (the grid does). */
    std::unique_ptr<juce::Component> createPadView (int column, int row) override;

    /** The cell's pad under the press starts its preview. */
    void mouseDown (const juce::MouseEvent& e) override;

    void resized() override;

protected:
    /** The preview's grid has no settings of its own to show. */
    bool offersGridMenu() const override                        { return false; }

private:
    juce::WeakReference<SlaveInstance> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPadGrid)
};

} // namespace vrom
