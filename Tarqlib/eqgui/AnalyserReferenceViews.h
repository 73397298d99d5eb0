// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/SpectrumLayer.h"

#include "Tarqlib/eqgui/ChannelSwitcherGUI.h"

#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/NamableObjectLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarq::eq
{
class AnalyserReference;
class AnalyserReferences;
class AnalyserSettings;
class AnalyzerClient;
class StereoAnalyzerReference;
}

namespace tarq::eqgui
{

/** The plain row of one analyser reference: its name, editable on a single click while the
    referenced analyser exists, dimmed (alpha 0.5) and fixed once it has gone. Held weakly.
    [message thread] */
class AnalyserReferenceGUI : public juce::Component
{
public:
    explicit AnalyserReferenceGUI (eq::AnalyserReference& reference);
    ~AnalyserReferenceGUI() override;

    eq::AnalyserReference* getReference() const;
    gui::NamableObjectLabel& getNameLabel() noexcept        { return nameLabel; }

    /** Follows whether the referenced analyser still exists (editable) or has gone (dimmed). */
    void updateTargetState();

    /** Whether the reference's target is its own list's analyser (the list's own row). */
    bool isOwnRow() const;

    void resized() override;

protected:
    juce::WeakReference<eq::AnalyserReference> reference;
    gui::NamableObjectLabel nameLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserReferenceGUI)
};

/** The row of a stereo analyser reference: its name, its channel switch bar, and an add button
    (the own row: the reference menu) or a delete button (other rows: "remove reference").
    [message thread] */
class StereoAnalyzerReferenceUI : public AnalyserReferenceGUI,
                                  public juce::Button::Listener
{
public:
    explicit StereoAnalyzerReferenceUI (eq::StereoAnalyzerReference& reference);
    ~StereoAnalyzerReferenceUI() override;

    gui::IconButton& getAddButton() noexcept                { return addButton; }
    gui::IconButton& getDeleteButton() noexcept             { return deleteButton; }
    StereoAnalyzerChannelSwitcherGUI& getSwitchBar() noexcept   { return switchBar; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The reference menu of the own row: one entry per other analyser of the process, ticked
        when the list already holds it; a ticked choice removes it ("remove reference"), another
        adds it ("add reference"). The entries stand for the analysers captured now. */
    void showReferenceMenu();

private:
    gui::IconButton deleteButton { "delete" };
    gui::IconButton addButton { "add" };
    StereoAnalyzerChannelSwitcherGUI switchBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerReferenceUI)
};

/** The column of a reference list's rows: the own row first at one row height, the others at
    two; the column's height is their sum. Rows are rebuilt only when the list's items changed:
    renames and switch changes only repaint. [message thread] */
class AnalyzerReferencesGUI : public juce::Component,
                              public juce::ChangeListener
{
public:
    explicit AnalyzerReferencesGUI (eq::AnalyserReferences& list);
    ~AnalyzerReferencesGUI() override;

    int getNumRows() const noexcept                         { return rows.size(); }
    juce::Component* getRow (int index) const               { return rows[index]; }
    int getNumReferences() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildWhenChanged();

    juce::WeakReference<eq::AnalyserReferences> list;
    juce::OwnedArray<juce::Component> rows;
    juce::Array<void*> builtFrom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerReferencesGUI)
};

/** The curves of every reference of one list, in the colour of the instance that owns the tap
    (followed through its colour listeners). Its curves are rebuilt only when the references or
    their switches changed, and never hold a null. It repaints at the settings' refresh rate
    while frames arrive or its curves still move, then stops until wakeIfFramesArrived().
    [message thread] */
class AnalyzerReferencesGraph : public juce::Component,
                                public juce::ChangeListener,
                                public core::ColorListener,
                                private juce::Timer
{
public:
    AnalyzerReferencesGraph (eq::AnalyserReferences& list, core::SimpleColorableObject* colourSource);
    ~AnalyzerReferencesGraph() override;

    int getNumClients() const noexcept                      { return (int) clients.size(); }
    eq::AnalyzerClient* getClient (int index) const         { return clients[(size_t) index].get(); }
    juce::Colour getCurveColour() const noexcept            { return colour; }
    int getRepaintIntervalMs() const noexcept               { return intervalMs; }
    bool isRepainting() const                               { return isTimerRunning(); }
    int getNumPaints() const noexcept                       { return paints; }
    int getNumRebuilds() const noexcept                     { return rebuilds; }

    /** Starts repainting again when frames arrived; answers whether it did. */
    bool wakeIfFramesArrived();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void colourChanged (juce::Colour newColour) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void rebuildWhenChanged();
    void restartTimer();
    bool framesArrived() const;

    juce::WeakReference<eq::AnalyserReferences> list;
    juce::WeakReference<eq::AnalyserSettings> settings;
    juce::WeakReference<core::ColorableObject> colourSource;
    juce::Colour colour;
    std::vector<std::unique_ptr<eq::AnalyzerClient>> clients;
    juce::Array<juce::int64> builtFrom;     // each reference's address and switch states
    std::vector<float> lastY;
    std::vector<const std::vector<float>*> drawn;
    eq::SpectrumLayer layer;                    // every curve drawn into it, then one blit
    bool lastPaintMoved = true;
    int intervalMs = 50;
    int paints = 0;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzerReferencesGraph)
};

} // namespace tarq::eqgui
