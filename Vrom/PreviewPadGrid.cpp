// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewPadGrid.h"

#include "SlaveInstance.h"
#include "VromPadGUI.h"

namespace vrom
{

PreviewPadGrid::PreviewPadGrid (tarq::sampler::PadGrid* g, SlaveInstance* slave)
    : PadGridGUI (g),
      instance (slave)
{
    // The views were made by the base, before this class's own maker existed.
    rebuild();
}

PreviewPadGrid::~PreviewPadGrid() = default;

std::unique_ptr<juce::Component> PreviewPadGrid::createPadView (int column, int row)
{
    // Hiding reaches only the children present now; one added to the view later would show.
    auto view = PadGridGUI::createPadView (column, row);

    if (view != nullptr)
    {
        for (auto* child : view->getChildren())
            child->setVisible (false);

        // The press then falls through to the grid, so mouseDown() gets its position in the same
        // coordinates as the views' bounds.
        view->setInterceptsMouseClicks (false, false);
    }

    return view;
}

void PreviewPadGrid::mouseDown (const juce::MouseEvent& e)
{
    // Null once the preview instance is deleted, which this component may outlive.
    auto* slave = instance.get();

    if (slave == nullptr)
        return;

    // Cells laid out by resized() don't overlap, so a press starts one preview at most, and none
    // in the margins.
    for (int c = 0; c < getNumViewColumns(); ++c)
        for (int r = 0; r < getRows(); ++r)
            if (auto* view = dynamic_cast<VromPadGUI*> (getPadView (c, r)))
                if (view->getBounds().contains (e.getPosition()))
                    if (auto* pad = view->getVromPad())
                        slave->startPreview (*pad);
}

void PreviewPadGrid::resized()
{
    const int cols = getNumViewColumns();
    const int rows = getRows();

    // Also keeps the divisions below from dividing by zero.
    if (cols <= 0 || rows <= 0)
        return;

    // For 4 by 4 cells in 410 x 303, side is min (102, 75) = 75, x0 is 55 and y0 is 1.
    const int side = juce::jmin (getWidth() / cols, getHeight() / rows);
    const int x0 = (getWidth() - cols * side) / 2;
    const int y0 = (getHeight() - rows * side) / 2;

    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (auto* view = getPadView (c, r))
                view->setBounds (x0 + c * side, y0 + r * side, side, side);
}

} // namespace vrom
