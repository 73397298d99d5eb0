// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom3ColLayout.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/PadGrid.h"
#include "Tarqlib/library/gui/TagomatGUI.h"

namespace vrom
{

//==============================================================================
Vrom3ColLayout::Vrom3ColLayout (InstrumentControls& shown)
    : SimpleStrecher (false, false),
      instrument (&shown)
{
    setComponentID ("MainLayout");
    // Listens to the instrument for visibility changes. The destructor removes this listener
    // through the weak reference, as the instrument may go first.
    shown.getInstrumentBroadcaster().addChangeListener (this);

    resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    addAndMakeVisible (*resizeBorder);
    resizeBorder->setVisible (false);
    resizeBorder->setAlwaysOnTop (true);

    auto browser = std::make_unique<tarq::library::TagomatGUI> (shown.getLibrary());
    browser->getResizeBorder().setVisible (false);

    auto* frame = shown.getInstrumentProduct().getFrame();
    // The cast gives null when the pads are of another kind. The pane is then still made, without
    // a grid, and no grid messages are listened for.
    auto* pads = dynamic_cast<tarq::sampler::PadGrid*> (&shown.getPads());
    auto padGridPane = std::make_unique<tarq::editors::PadGridGUI> (pads);
    padGridPane->setComponentID ("PadGrid");
    padGridView = padGridPane.get();
    padGrid = pads;

    if (pads != nullptr)
        pads->addChangeListener (this);
    auto busses = std::make_unique<tarq::gui::ListAndEditor> (shown.getBusses());
    busses->setIDs ("Busses");
    busses->setEmptyHint ("No bus yet. A pad's right-button menu makes one too: \"output\", \"new\".", "new bus");
    auto contextEditor = std::make_unique<tarq::gui::ContextEditor> (frame != nullptr ? &frame->getContextEditorManager() : nullptr);
    auto padEditor = std::make_unique<tarq::gui::AudioItemListEditorComp> (&shown.getPads());

    auto middle = std::make_unique<tarq::gui::SimpleStrecher> (true, false);
    // Negative sizes in these calls are shares of the available length and positive ones are
    // pixels, so -0.2, -0.8, -0.2 means at least 20 %, at most 80 %, preferably 20 %.
    middle->setComponentID ("MiddleBar");
    // Once the grid has pads, the context area may shrink to one row and the grid's minimum
    // follows its rows (keepPadsReadable).
    middle->addComponent (std::move (contextEditor), -0.2, -0.8, -0.2, false, true);
    middle->addComponent (std::move (padGridPane), -0.2, -0.8, -0.8, false, true);

    auto right = std::make_unique<tarq::gui::SimpleStrecher> (true, false);
    right->setComponentID ("RightBar");
    right->addComponent (std::move (padEditor), -0.2, -0.8, -0.66, false, true);
    // The plain pointer is taken before the pane is moved into its column, as the unique_ptr is
    // null afterwards.
    bussesPane = busses.get();
    right->addComponent (std::move (busses), -0.2, -0.8, -0.33, false, true);

    // A browser without a library (it has gone) keeps the width it would have with the factory's
    // seven kinds of items, so the other columns do not jump.
    const int row = tarq::gui::TobbelLook::getInstance()->rowHeight;
    const auto w = (double) (browser->getPreferredWidth() > 0 ? browser->getPreferredWidth() : 14 * row);
    // Heights count in text rows: with 20 pixel rows h is 160, so the middle column asks for 320
    // pixels and the right one for 240.
    const auto h = 8.0 * row;
    browserColumn = browser.get();
    middleBar = middle.get();
    rightBar = right.get();

    // The middle column takes what the others leave, so the layout always fills its width.
    addComponent (std::move (browser), w, w, w, false, true);
    // The first flag is set for this column alone. The browser has one fixed width as its minimum,
    // maximum and preferred size.
    addComponent (std::move (middle), -0.2, -0.8, 2.0 * h, true, true);
    addComponent (std::move (right), -0.2, -0.8, 1.5 * h, false, true);

    // A null source skips the grid's case and applies the instrument's visibility flags once,
    // before any message arrives.
    changeListenerCallback (nullptr);
}

Vrom3ColLayout::~Vrom3ColLayout()
{
    if (auto* i = instrument.get())
        i->getInstrumentBroadcaster().removeChangeListener (this);

    if (auto* pads = padGrid.get())
        pads->removeChangeListener (this);

    resizeBorder.reset();
}

int Vrom3ColLayout::getMinimumMiddleHeight (int padRows)
{
    auto* look = tarq::gui::TobbelLook::getInstance();
    return look->rowHeight + look->gap + tarq::editors::PadGridGUI::getMinimumHeightFor (padRows);
}

// Works on the middle column's two rows, context editor first and grid second. With a column of
// 400, rows of 20 and a gap of 4, the grid may take up to 376. A grid that needs 350 gets that as
// minimum and, as it exceeds 80 % (320), as maximum too; one that needs 300 keeps the maximum of
// -0.8.
void Vrom3ColLayout::keepPadsReadable()
{
    auto* middle = middleBar.getComponent();
    auto* grid = padGridView.getComponent();

    if (middle == nullptr || grid == nullptr || grid->getRows() < 1 || middle->getNumRows() < 2 || middle->getHeight() < 1)
        return;

    auto* look = tarq::gui::TobbelLook::getInstance();
    const auto room = middle->getHeight() - look->rowHeight - look->gap;
    // In a very low column the room may be zero or negative; the lower limit of 1 keeps the size
    // from being read as a share.
    const auto wanted = (double) juce::jmax (1, juce::jmin (grid->getMinimumHeight(), room));
    const auto maximum = wanted > 0.8 * middle->getHeight() ? wanted : -0.8;
    auto* contextRow = middle->getRow (0);
    auto* gridRow = middle->getRow (1);

    // With these values already in place the layout is not rebuilt, so repeated resizes and grid
    // messages cost little.
    if (gridRow->minimum == wanted && gridRow->maximum == maximum && contextRow->minimum == look->rowHeight)
        return;

    contextRow->minimum = look->rowHeight;
    gridRow->minimum = wanted;
    gridRow->maximum = maximum;
    middle->rebuildLayout();
}

void Vrom3ColLayout::resized()
{
    // The base class lays the columns out first, because keepPadsReadable works from the middle
    // column's new height.
    SimpleStrecher::resized();
    keepPadsReadable();

    if (resizeBorder != nullptr)
        resizeBorder->setBounds (getLocalBounds());
}

void Vrom3ColLayout::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Without the null test, the constructor's call with a null source would match a grid that is
    // absent or gone, and the visibility flags would not be applied.
    if (source != nullptr && source == static_cast<juce::ChangeBroadcaster*> (padGrid.get()))
    {
        keepPadsReadable();
        return;
    }

    auto* i = instrument.get();

    if (i == nullptr)
        return;

    if (auto* browser = browserColumn.getComponent())
        browser->setVisible (i->getGUIState().browserVisible);

    if (auto* busses = bussesPane.getComponent())
        busses->setVisible (i->areBussesVisible());
}

} // namespace vrom
