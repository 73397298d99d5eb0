// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentControls.h"

#include "Tarqlib/gui/ListAndEditor.h"
#include "Tarqlib/gui/SimpleStrecher.h"

namespace vrom
{

/** Stands for the sample library's browser until the library brings its own: a column of the
    browser's width with a resize border that stays hidden. [message thread] */
class LibraryBrowserStandIn : public juce::Component
{
public:
    LibraryBrowserStandIn();

    /** The column's width: eight rows. */
    int getPreferredWidth() const;

    juce::ResizableBorderComponent& getResizeBorder() noexcept  { return resizeBorder; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ResizableBorderComponent resizeBorder { this, nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowserStandIn)
};

/** The instrument editor's main component, in three columns with draggable bars: the library
    browser; the context editor above the pad grid ("MiddleBar"); the selected pad's editor
    above the bus mixer ("RightBar", the mixer "Busses"). The browser and the mixer show as the
    instrument's GUI state says, applied on every change message of the instrument. The layout
    fills the width it is given: hiding the browser gives its space to the middle column. The
    panes keep their sizes in the UI state. [message thread]
*/
class Vrom3ColLayout : public tarq::gui::SimpleStrecher,
                       public juce::ChangeListener
{
public:
    explicit Vrom3ColLayout (InstrumentControls& instrument);
    ~Vrom3ColLayout() override;

    juce::Component* getBrowserColumn() const                   { return browserColumn.getComponent(); }
    tarq::gui::SimpleStrecher* getMiddleBar() const             { return middleBar.getComponent(); }
    tarq::gui::SimpleStrecher* getRightBar() const              { return rightBar.getComponent(); }
    tarq::gui::ListAndEditor* getBussesPane() const             { return bussesPane.getComponent(); }
    juce::ResizableBorderComponent& getResizeBorder() noexcept  { return *resizeBorder; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<InstrumentControls> instrument;
    juce::Component::SafePointer<juce::Component> browserColumn;
    juce::Component::SafePointer<tarq::gui::SimpleStrecher> middleBar;
    juce::Component::SafePointer<tarq::gui::SimpleStrecher> rightBar;
    juce::Component::SafePointer<tarq::gui::ListAndEditor> bussesPane;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vrom3ColLayout)
};

} // namespace vrom
