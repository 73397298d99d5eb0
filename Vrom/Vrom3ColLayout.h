// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentControls.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/gui/ListAndEditor.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/library/gui/TagomatGUI.h"

namespace vrom
{

/** The instrument editor's main component, in three columns with draggable bars: the library
    browser; the context editor above the pad grid ("MiddleBar"); the selected pad's editor
    above the bus mixer ("RightBar", the mixer "Busses"). The browser and the mixer show as the
    instrument's GUI state says, applied on every change message of the instrument. The layout
    fills the width it is given: hiding the browser gives its space to the middle column. The
    panes keep their sizes in the UI state. The context editor gives way to the pad grid down
    to one row, so that the pads keep the height their layout needs (PadGUI) whatever editor
    the area showed. [message thread]
*/
class Vrom3ColLayout : public tarq::gui::SimpleStrecher,
                       public juce::ChangeListener
{
public:
    explicit Vrom3ColLayout (InstrumentControls& instrument);
    ~Vrom3ColLayout() override;

    tarq::library::TagomatGUI* getBrowserColumn() const         { return browserColumn.getComponent(); }
    tarq::gui::SimpleStrecher* getMiddleBar() const             { return middleBar.getComponent(); }
    tarq::gui::SimpleStrecher* getRightBar() const              { return rightBar.getComponent(); }
    tarq::gui::ListAndEditor* getBussesPane() const             { return bussesPane.getComponent(); }
    juce::ResizableBorderComponent& getResizeBorder() noexcept  { return *resizeBorder; }

    /** The height the middle column needs: one row of the context area, its bar and a pad
        grid of that many rows at its minimum height. */
    static int getMinimumMiddleHeight (int padRows);

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** Makes the pad grid's pane at least as high as its pads need, as far as the column allows. */
    void keepPadsReadable();

    juce::WeakReference<InstrumentControls> instrument;
    juce::Component::SafePointer<tarq::library::TagomatGUI> browserColumn;
    juce::Component::SafePointer<tarq::gui::SimpleStrecher> middleBar;
    juce::Component::SafePointer<tarq::gui::SimpleStrecher> rightBar;
    juce::Component::SafePointer<tarq::gui::ListAndEditor> bussesPane;
    juce::Component::SafePointer<tarq::editors::PadGridGUI> padGridView;
    juce::WeakReference<tarq::sampler::PadGrid> padGrid;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vrom3ColLayout)
};

} // namespace vrom
