// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQMasterGUI.h"

#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesInstanceReference.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::eqgui
{

namespace
{
    // Builds the EQ master view from three panes over one area: the grid, the analyser curves and
    // the graphs with their fills and handles. A message from a selection, the children or the
    // registry makes the analyser and graph panes take a ResolvedSelection and compare it with the
    // one they were built from. They rebuild their views when it differs or when nothing has been
    // built yet. EQMasterGUI itself follows the grid contrast and the general selection, and
    // passes the quiet check on to the panes.
    std::unique_ptr<EQSceneReferenceGUI> createReferenceView (eq::EQScenesInstanceReference& reference, eq::EQScenes& owner)
    {
        return std::make_unique<EQSceneReferenceGUI> (reference, &owner.getTaps().getSettings().getSettings());
    }

    eq::EQScene* sceneOf (eq::EQScenes* instance)
    {
        return instance != nullptr ? &instance->getScene() : nullptr;
    }

    // Starting and stopping share one list of broadcasters, so a source added here is also removed
    // at the end. If the effect has gone by then, its own sources are skipped and the registry is
    // still released.
    void followSelections (juce::ChangeListener& listener, eq::EQScenes* effect, bool start)
    {
        juce::Array<juce::ChangeBroadcaster*> broadcasters;

        if (effect != nullptr)
        {
            auto& children = effect->getChildren();
            broadcasters.add (&children.getCurveSelection());
            broadcasters.add (&children.getAnalyserSelectionSet());
            broadcasters.add (&children.getSelection());
            broadcasters.add (static_cast<juce::ChangeBroadcaster*> (&children));
        }

        // The registry is followed because a selected reference may come to resolve to another
        // instance while the selection stays the same.
        if (auto* registry = eq::EQInstanceList::getInstance())
            broadcasters.add (registry);

        for (auto* b : broadcasters)
        {
            if (start)
                b->addChangeListener (&listener);
            else
                b->removeChangeListener (&listener);
        }
    }
}

//==============================================================================
ResolvedSelection ResolvedSelection::of (eq::EQScenes& effect, juce::SelectedItemSet<eq::EQScenesInstanceReference*>& selection,
                                         bool takeOwnWhenEmpty)
{
    ResolvedSelection result;
    auto& children = effect.getChildren();

    for (auto* member : selection.getItemArray())
        result.addresses.add (member);

    // The effect's own reference stands in only when the general selection is empty too. With no
    // curve selected but one reference in the general selection, the result stays empty and no
    // curve is drawn.
    if (result.addresses.isEmpty() && takeOwnWhenEmpty && children.getSelection().getNumSelected() == 0)
        result.addresses.add (children.getOrAddReference (effect));

    // The three arrays run in parallel: entry i of members and of resolved belongs to address i. A
    // reference without an instance is kept with null, so that its later resolving counts as a
    // change.
    for (auto* member : result.addresses)
    {
        result.members.add (member);
        result.resolved.add (member != nullptr ? member->getEQScenes() : nullptr);
    }

    result.current = children.getActiveScenes();
    return result;
}

bool ResolvedSelection::operator== (const ResolvedSelection& other) const
{
    // Equal address arrays have equal lengths, which keeps the indexing of the other side below in
    // range. Order counts as well: A, B differs from B, A, as it decides which view lies on top.
    if (addresses != other.addresses || current.get() != other.current.get())
        return false;

    for (int i = 0; i < members.size(); ++i)
    {
        // A member that has gone (its address possibly reused) never equals a living one.
        if (members.getReference (i).get() == nullptr || other.members.getReference (i).get() == nullptr)
            return false;

        // The same reference can lead to a different instance than before, and the views would
        // then show the wrong one.
        if (resolved.getReference (i).get() != other.resolved.getReference (i).get())
            return false;
    }

    return true;
}

//==============================================================================
EQGraphicEditors::EQGraphicEditors (eq::EQScenes& e)
    : effect (&e)
{
    setComponentID ("EQGraph");
    uiState = std::make_unique<gui::UIStateComponentManager> (*this);
    listen (true);
    // Builds the first set of views, as no message has arrived yet.
    changeListenerCallback (nullptr);
}

EQGraphicEditors::~EQGraphicEditors()
{
    // Listening ends first, so that no message can rebuild views during the teardown.
    listen (false);
    dots.reset();
    fills.reset();
    graphs.clear();
}

void EQGraphicEditors::listen (bool start)
{
    followSelections (*this, effect.get(), start);
}

void EQGraphicEditors::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = effect.get();

    if (e == nullptr)
        return;

    auto fresh = ResolvedSelection::of (*e, e->getChildren().getCurveSelection(), true);

    // A rebuild destroys the dot pane with its handles, and with them any drag in progress, so an
    // unchanged selection must leave here. The test on dots lets the first build through even when
    // the fresh selection equals the default one.
    if (fresh == builtFrom && dots != nullptr)
        return;

    builtFrom = fresh;
    ++rebuilds;
    dots.reset();
    fills.reset();
    graphs.clear();

    // Runs backwards so that the first selected instance is added last and painted on top: A, B, C
    // are added as C, B, A. Instances that have gone or were never resolved are skipped.
    for (int i = builtFrom.resolved.size(); --i >= 0;)
        if (auto* instance = builtFrom.resolved.getReference (i).get())
            addAndMakeVisible (graphs.add (new EQBandGraph (instance->getScene(), e)));

    fills = std::make_unique<EQBandFills> (e->getChildren().getActiveBandLists(), e);
    addAndMakeVisible (*fills);

    auto* current = builtFrom.current.get();
    // The handles edit the active instance, or the effect itself when there is none. The argument
    // is therefore never null here, and neither is the scene that gets dereferenced. The pane is
    // added last so that it lies above the fills and gets the mouse first.
    dots = std::make_unique<EQBandGraphDotPane> (*sceneOf (current != nullptr ? current : e), e);
    addAndMakeVisible (*dots);
    // The new children have no bounds yet, and JUCE would not call this by itself because the
    // pane's own size is unchanged.
    resized();
}

void EQGraphicEditors::resized()
{
    for (auto* graph : graphs)
        graph->setBounds (getLocalBounds());

    if (fills != nullptr)
        fills->setBounds (getLocalBounds());

    if (dots != nullptr)
        dots->setBounds (getLocalBounds());
}

//==============================================================================
EQAnalysers::EQAnalysers (eq::EQScenes& e)
    : effect (&e)
{
    setComponentID ("Analyser");
    uiState = std::make_unique<gui::UIStateComponentManager> (*this);
    listen (true);
    changeListenerCallback (nullptr);
    // With true the pane also hears the mouse events of its nested children, so a release over a
    // curve view reaches mouseUp().
    addMouseListener (this, true);
}

EQAnalysers::~EQAnalysers()
{
    removeMouseListener (this);
    listen (false);
    views.clear();
}

void EQAnalysers::listen (bool start)
{
    followSelections (*this, effect.get(), start);
}

void EQAnalysers::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = effect.get();

    if (e == nullptr)
        return;

    auto fresh = ResolvedSelection::of (*e, e->getChildren().getAnalyserSelectionSet(), true);

    // With no views the build is always tried again, which also lets the constructor's first call
    // through.
    if (fresh == builtFrom && ! views.isEmpty())
        return;

    builtFrom = fresh;
    ++rebuilds;
    views.clear();

    for (int i = builtFrom.members.size(); --i >= 0;)
    {
        auto* reference = builtFrom.members.getReference (i).get();

        if (reference == nullptr)
            continue;

        // The view takes the analyser settings of the reference's owner, and those of this effect
        // when the reference has none.
        auto* owner = reference->getOwner();

        if (auto view = createReferenceView (*reference, owner != nullptr ? *owner : *e))
        {
            addAndMakeVisible (*view);
            // Bounds are set at once, as no resized() follows a rebuild here.
            view->setBounds (getLocalBounds());
            views.add (view.release());
        }
    }
}

void EQAnalysers::resized()
{
    for (auto* view : views)
        view->setBounds (getLocalBounds());
}

void EQAnalysers::mouseUp (const juce::MouseEvent& event)
{
    // As its own listener the pane hears a release on itself twice: once is enough.
    if (event.eventTime == lastRelease && event.originalComponent == lastReleaseSource)
        return;

    // Time and component together identify one release, so a later one passes the test above. The
    // stored component is only compared, never dereferenced.
    lastRelease = event.eventTime;
    lastReleaseSource = event.originalComponent;

    if (auto* e = effect.get())
        e->getTaps().getSettings().getSettings().requestPeakReset();
}

//==============================================================================
EQMasterGUI::EQMasterGUI (eq::EQScenes& e)
    : effect (&e)
{
    grid = std::make_unique<GritComp> (&e.getScene());
    grid->setInterceptsMouseClicks (false, false);
    analysers = std::make_unique<EQAnalysers> (e);
    graphs = std::make_unique<EQGraphicEditors> (e);

    addAndMakeVisible (*grid);
    addAndMakeVisible (*analysers);
    addAndMakeVisible (*graphs);

    e.getGridContrastParameter().addChangeListener (this);
    e.getChildren().getSelection().addChangeListener (this);
    // Sets the first contrast by hand; later values come through changeListenerCallback().
    grid->setGridAlpha (e.getGridContrastParameter().getValue());
}

EQMasterGUI::~EQMasterGUI()
{
    // Once the effect has gone there is nothing left to unregister from.
    if (auto* e = effect.get())
    {
        e->getGridContrastParameter().removeChangeListener (this);
        e->getChildren().getSelection().removeChangeListener (this);
    }
}

void EQMasterGUI::checkQuietViews()
{
    // The fills and the views are fetched anew at each call, since a rebuild replaces them; a
    // pointer kept between calls could dangle.
    if (auto* fills = graphs->getFills())
        fills->checkDynamicStates();

    for (int i = 0; i < analysers->getNumViews(); ++i)
        analysers->getView (i)->wakeIfFramesArrived();
}

void EQMasterGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Repaints the outline, which depends on the selection. The sender is not examined, so a
    // selection message refreshes the grid contrast too.
    repaint();

    if (auto* e = effect.get())
    {
        grid->setGridAlpha (e->getGridContrastParameter().getValue());
        grid->repaint();
    }
}

void EQMasterGUI::resized()
{
    for (auto* pane : std::initializer_list<juce::Component*> { grid.get(), analysers.get(), graphs.get() })
        pane->setBounds (getLocalBounds());
}

void EQMasterGUI::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

void EQMasterGUI::paintOverChildren (juce::Graphics& g)
{
    auto* e = effect.get();

    // The outline appears only while the general selection holds something.
    if (e == nullptr || e->getChildren().getSelection().getNumSelected() == 0)
        return;

    auto* current = e->getChildren().getActiveScenes();
    g.setColour ((current != nullptr ? current : e)->getColour().withAlpha (0.2f));
    // The stroke of 20 is centred on the component's edge, so its inner 10 pixels show and the
    // outer half is clipped.
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 20.0f);
}

} // namespace tarq::eqgui
