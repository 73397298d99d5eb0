// SPDX-License-Identifier: GPL-3.0-or-later
#include "zarnoviewUI.h"

#include "Tarqlib/eq/ViewMakers.h"
#include "Tarqlib/eq/zarnoviewIO.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::eqgui
{

// Builds the views of one or two analyser taps and lays them out around their reference lists. The
// constructor makes the children from the tap, then listens to its reference list, whose changes
// run resized() again because the number of entries decides the width of the grid. The quiet check
// calls the virtual checkQuietViews(), so the two-tap view can wake its second set of curves as
// well. install() registers both views with their makers.
zarnoviewUI::zarnoviewUI (eq::zarnoview& tap)
    : postList (&tap.getReferences())
{
    auto* settings = tap.getSettings();
    picture = std::make_unique<gui::ImageComp> (tap.getBackgroundImage());
    grid = std::make_unique<GritComp> (settings);
    grid->setOpaque (false);
    grid->setInterceptsMouseClicks (false, false);
    jassert (settings != nullptr);
    settingsBar = std::make_unique<AnalyserSetupGUI> (*settings);
    referenceList = std::make_unique<AnalyzerReferencesGUI> (tap.getReferences());
    curves = std::make_unique<AnalyzerReferencesGraph> (tap.getReferences(), tap.getOwnerColour());

    if (auto* name = tap.getInstanceName())
        title = std::make_unique<gui::NamableObjectLabel> (*name);

    // The order is the stacking order, picture lowest and border on top. The title is null for a
    // tap without an instance name.
    for (auto* c : std::initializer_list<juce::Component*> { picture.get(), grid.get(), settingsBar.get(), referenceList.get(),
                                                             curves.get(), title.get(), &border })
        if (c != nullptr)
            addAndMakeVisible (*c);

    border.toFront (false);
    tap.getReferences().addChangeListener (this);
    quietCheck = std::make_unique<QuietRepaintCheck> (*this, [this] { checkQuietViews(); });
    // Comes last because it runs resized(), which dereferences the children made above.
    setSize (800, 400);
}

zarnoviewUI::~zarnoviewUI()
{
    // Goes first, so that no check reaches curves that are being destroyed.
    quietCheck.reset();

    // The weak reference is null when the list died before this view.
    if (auto* list = postList.get())
        list->removeChangeListener (this);
}

void zarnoviewUI::install()
{
    eq::ViewMaker<eq::zarnoview>::install ([] (eq::zarnoview& tap) -> std::unique_ptr<juce::Component>
    {
        // The constructor dereferences the settings, so a tap without them gets no view.
        if (tap.getSettings() == nullptr)
            return {};

        return std::make_unique<zarnoviewUI> (tap);
    });

    eq::ViewMaker<eq::zarnoviewIO>::install ([] (eq::zarnoviewIO& taps) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<zarnoviewIOUI> (taps);
    });
}

void zarnoviewUI::resized()
{
    const int w = getWidth(), h = getHeight(), r = gui::TobbelLook::getInstance()->rowHeight;
    referenceList->setBounds (w - listWidth, 0, listWidth, referenceList->getHeight());

    if (title != nullptr)
        title->setBounds (0, 0, listWidth, r);

    // At a width of 800 the bar runs from 96 to 704; below 192 its width stops at 0.
    settingsBar->setBounds (listWidth, 0, juce::jmax (0, referenceList->getX() - listWidth), r);
    auto* list = postList.get();
    // With two entries an 800 wide view leaves 704 for the grid; with one or none the grid takes
    // the full width and runs under the list.
    const int narrowed = list != nullptr && list->getNumItems() >= 2 ? listWidth : 0;
    const juce::Rectangle<int> area (0, r, juce::jmax (0, w - narrowed), juce::jmax (0, h - r));
    grid->setBounds (area);
    picture->setBounds (area);
    picture->toBack();
    curves->setBounds (area);
    border.setBounds (getLocalBounds());
}

void zarnoviewUI::checkQuietViews()
{
    // Stopped curves start again once frames arrive: the curves' own timers stay off while idle.
    curves->wakeIfFramesArrived();
}

//==============================================================================
zarnoviewIOUI::zarnoviewIOUI (eq::zarnoviewIO& taps)
    : zarnoviewUI (taps.getOutputTap()),
      preReferences (&taps.getInputTap().getReferences())
{
    auto& pre = taps.getInputTap();
    preList = std::make_unique<AnalyzerReferencesGUI> (pre.getReferences());
    preCurves = std::make_unique<AnalyzerReferencesGraph> (pre.getReferences(), pre.getOwnerColour());
    addAndMakeVisible (*preList);
    addAndMakeVisible (*preCurves);

    if (title != nullptr)
        title->setVisible (false);

    // The children just added lie above the border, which must be on top again to get the mouse at
    // the edges.
    border.toFront (false);
    pre.getReferences().addChangeListener (this);
    // The base constructor's setSize() reached only the base layout, since virtual calls do not
    // get to a derived class during base construction.
    resized();
}

zarnoviewIOUI::~zarnoviewIOUI()
{
    // Only the "pre" list is left here; the base destructor leaves the "post" list.
    if (auto* list = preReferences.get())
        list->removeChangeListener (this);
}

void zarnoviewIOUI::resized()
{
    if (preList == nullptr)
        return;

    const int w = getWidth(), h = getHeight(), r = gui::TobbelLook::getInstance()->rowHeight;
    preList->setBounds (0, 0, listWidth, preList->getHeight());
    referenceList->setBounds (w - listWidth, 0, listWidth, referenceList->getHeight());
    settingsBar->setBounds (listWidth, 0, juce::jmax (0, w - 2 * listWidth), r);

    auto* pre = preReferences.get();
    auto* post = postList.get();
    // At a width of 800, two full lists leave 96 to 704 for the grid, a full "pre" list alone 96
    // to 800.
    const int left = pre != nullptr && pre->getNumItems() >= 2 ? listWidth : 0;
    const int right = post != nullptr && post->getNumItems() >= 2 ? w - listWidth : w;
    const juce::Rectangle<int> area (left, r, juce::jmax (0, right - left), juce::jmax (0, h - r));
    grid->setBounds (area);
    picture->setBounds (area);
    picture->toBack();
    curves->setBounds (area);
    preCurves->setBounds (area);
    border.setBounds (getLocalBounds());
}

void zarnoviewIOUI::checkQuietViews()
{
    zarnoviewUI::checkQuietViews();
    preCurves->wakeIfFramesArrived();
}

} // namespace tarq::eqgui
