// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBandListGUI.h"

#include "Tarqlib/eqgui/EQBandEditorGUI.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::eqgui
{

// Lays out one band's controls as a grid of six rows and turns clicks on the delete and arrow
// buttons into history steps on that band. The constructor gives the sliders their band
// parameters, shows the children and sets the first size. Later change messages reach
// changeListenerCallback, which brings the chooser's enabled state up to date and repaints.
// Painting, messages and clicks each fetch the band from the weak reference first and return when
// it is null.
EQBandListGUI::EQBandListGUI (eq::EQSceneBand& b)
    : AudioItemComp (b),
      CommonBandSliders (b),
      band (&b),
      scene (b.getScene()),
      gainQ (&b.getGainQInteractionParameter(), {}, false),
      boost (&b.getBoostRatioParameter(), {}, false),
      threshold (getThresholdParameter (b), {}, false),
      ratio (&b.getRatioParameter(), {}, false),
      chooser (b)
{
    // gainQ, boost, threshold and ratio are this class's own members; the other controls in this
    // list are inherited.
    for (auto* c : std::initializer_list<juce::Component*> { &frequency, &gain, &width, &linearPhase, &channel, &type,
                                                             &gainQ, &boost, &threshold, &ratio, &attack, &release,
                                                             &dynamicsBypass, &range })
        addAndMakeVisible (c);

    addAndMakeVisible (right);
    addAndMakeVisible (left);
    right.addListener (this);
    left.addListener (this);
    addAndMakeVisible (chooser);

    setCommonBandViewIds (*this);
    right.setComponentID ("EQBandMoveNext");
    left.setComponentID ("EQBandMovePrev");

    // Six rows of u make the height, so resized() gets u back as its row height: with u = 20 the
    // column is 120 x 120 and each row 20. setSize calls resized(), so the children are added
    // before it.
    const auto u = gui::TobbelLook::getInstance()->rowHeight;
    setSize (6 * u, 6 * u);
    // A null source skips the base class's handler and runs only this class's part, which gives
    // the chooser its first enabled state.
    changeListenerCallback (nullptr);
}

EQBandListGUI::~EQBandListGUI()
{
    right.removeListener (this);
    left.removeListener (this);
}

eq::EQSceneBand* EQBandListGUI::getBand() const
{
    return band.get();
}

juce::Component& EQBandListGUI::getControl (Control control)
{
    // The table follows the order of the Control enum, so a new control goes at the same place in
    // both. The index is clamped: numControls (15) gives entry 14, the range slider.
    juce::Component* controls[] = { &type, &channel, &linearPhase, &frequency, &gain, &width, &gainQ, &boost,
                                    &threshold, &ratio, &chooser, &dynamicsBypass, &attack, &release, &range };
    return *controls[juce::jlimit (0, (int) numControls - 1, (int) control)];
}

void EQBandListGUI::resized()
{
    // The base class goes first, so that the bounds set below win for the label and for the
    // delete, mute and solo buttons it supplies.
    AudioItemComp::resized();

    const auto w = getWidth();
    // The division drops the remainder: a height of 125 gives rows of 20 and leaves 5 pixels free
    // at the bottom.
    const auto c = getHeight() / 6;

    left.setBounds (0, 0, c / 2, c);
    // The right button takes the odd pixel: a row height of 21 splits into 10 and 11.
    right.setBounds (c / 2, 0, c - c / 2, c);

    if (auto* label = getNameLabel())
        label->setBounds (c, 0, juce::jmax (0, w - 2 * c), c);

    // In a column 120 wide with rows of 20, the label spans 20 to 100 and delete 100 to 120. Below
    // two row heights the label's width stops at 0 and delete stays at x = c.
    getDeleteButton().setBounds (c + juce::jmax (0, w - 2 * c), 0, c, c);

    // Each row: equal parts, the last control taking what is left.
    auto placeRow = [c, w] (int row, std::initializer_list<juce::Component*> items)
    {
        const auto n = (int) items.size();
        // With w = 122 and four items, part is 30: the items start at 0, 30, 60 and 90, and the
        // last is 32 wide, so the row ends flush with the column.
        const auto part = w / n;
        auto x = 0;
        auto i = 0;

        for (auto* item : items)
        {
            const auto isLast = ++i == n;
            item->setBounds (x, row * c, isLast ? w - x : part, c);
            x += part;
        }
    };

    const auto fifth = w / 5;
    getMuteButton().setBounds (0, c, fifth, c);
    getSoloButton().setBounds (fifth, c, fifth, c);
    type.setBounds (2 * fifth, c, fifth, c);
    channel.setBounds (3 * fifth, c, fifth, c);
    linearPhase.setBounds (4 * fifth, c, w - 4 * fifth, c);

    placeRow (2, { &frequency, &gain, &width });
    placeRow (3, { &gainQ, &boost });
    placeRow (4, { &threshold, &ratio, &chooser, &dynamicsBypass });
    placeRow (5, { &attack, &release, &range });
}

void EQBandListGUI::paintOverChildren (juce::Graphics& g)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    AudioItemComp::paintOverChildren (g);
    paintBandShadeAndOutline (g, *this, *b, 5.0f);
}

void EQBandListGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    // Null comes from the constructor; the base class is passed real broadcasters only.
    if (source != nullptr)
        AudioItemComp::changeListenerCallback (source);

    chooser.setEnabled (usesSideChain (*b));
    repaint();
}

void EQBandListGUI::buttonClicked (juce::Button* button)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    if (button == &getDeleteButton())
    {
        // Only this column's band; without a history nothing goes (the trash needs one).
        if (auto* history = core::HistorySource::beginNewTransaction ("delete band", this))
            if (b->isRemovable())
                b->moveToTrash (history);
    }
    else if (button == &right)
    {
        move (1);
    }
    else if (button == &left)
    {
        move (-1);
    }

    // Mute and solo act on this band alone, by themselves.
}

void EQBandListGUI::move (int step)
{
    auto* b = band.get();
    auto* list = b != nullptr ? b->getList() : nullptr;

    // A band outside any list has no neighbours to move past. Leaving here also means that no
    // "move band" transaction is begun for it.
    if (list == nullptr)
        return;

    auto* history = core::HistorySource::beginNewTransaction ("move band", this);

    // Without a history the band stays where it is, since the move has to be undoable.
    if (history == nullptr)
        return;

    // Index -1 is the end: the first band moves behind the last.
    b->moveToList (list, b->getIndex() + step, history);
}

} // namespace tarq::eqgui
