// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/AnalyserReferenceViews.h"
#include "Tarqlib/eqgui/AnalyserSetupGUI.h"
#include "Tarqlib/eqgui/GritComp.h"
#include "Tarqlib/eqgui/QuietRepaintCheck.h"

#include "Tarqlib/gui/ImageComp.h"
#include "Tarqlib/gui/NamableObjectLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eq
{
class zarnoview;
class zarnoviewIO;
class AnalyserReferences;
}

namespace tarq::eqgui
{

/** The window content of one analyser tap: the owner's name, the settings bar, the reference
    list, and over the lower area the tap's picture, the grid and the curves of every reference.
    The grid gives way to a reference list of two or more entries. A quiet-repaint check, four
    times a second while the window shows, brings stopped curves back when frames arrive again.
    The tap is held weakly. [message thread] */
class zarnoviewUI : public juce::Component,
                    public juce::ChangeListener
{
public:
    explicit zarnoviewUI (eq::zarnoview& tap);
    ~zarnoviewUI() override;

    gui::ImageComp& getPicture() noexcept                   { return *picture; }
    GritComp& getGrid() noexcept                            { return *grid; }
    AnalyserSetupGUI& getSettingsBar() noexcept             { return *settingsBar; }
    AnalyzerReferencesGUI& getReferenceList() noexcept      { return *referenceList; }
    AnalyzerReferencesGraph& getCurves() noexcept           { return *curves; }
    gui::NamableObjectLabel* getTitle() noexcept            { return title.get(); }

    /** Installs these views as what the taps make for their windows. */
    static void install();

    /** The quiet-repaint check of the window. */
    QuietRepaintCheck& getQuietCheck() noexcept             { return *quietCheck; }

    /** One look of the check: wakes stopped curves whose frames arrived. */
    virtual void checkQuietViews();

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { resized(); }
    void resized() override;

protected:

    static constexpr int listWidth = 96;

    juce::WeakReference<eq::AnalyserReferences> postList;
    std::unique_ptr<gui::ImageComp> picture;
    std::unique_ptr<GritComp> grid;
    std::unique_ptr<AnalyserSetupGUI> settingsBar;
    std::unique_ptr<AnalyzerReferencesGUI> referenceList;
    std::unique_ptr<AnalyzerReferencesGraph> curves;
    std::unique_ptr<gui::NamableObjectLabel> title;
    juce::ResizableBorderComponent border { this, nullptr };
    std::unique_ptr<QuietRepaintCheck> quietCheck;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zarnoviewUI)
};

/** The window content of an EQ's two taps: the "post" part of zarnoviewUI plus the "pre"
    reference list at the left and its curves; each list of two or more narrows the grid from
    its side. The title has no place here. [message thread] */
class zarnoviewIOUI : public zarnoviewUI
{
public:
    explicit zarnoviewIOUI (eq::zarnoviewIO& taps);
    ~zarnoviewIOUI() override;

    AnalyzerReferencesGUI& getPreReferenceList() noexcept   { return *preList; }
    AnalyzerReferencesGraph& getPreCurves() noexcept        { return *preCurves; }

    void checkQuietViews() override;
    void resized() override;

private:
    juce::WeakReference<eq::AnalyserReferences> preReferences;
    std::unique_ptr<AnalyzerReferencesGUI> preList;
    std::unique_ptr<AnalyzerReferencesGraph> preCurves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zarnoviewIOUI)
};

} // namespace tarq::eqgui
