// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQEditorViews.h"

#include "Tarqlib/eqgui/AnalyserReferenceViews.h"
#include "Tarqlib/eqgui/EQBandEditorGUI.h"
#include "Tarqlib/eqgui/EQBandListGUI.h"
#include "Tarqlib/eqgui/EQSceneComp.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/eqgui/ParentChooser.h"
#include "Tarqlib/eqgui/ReferenceGUI.h"
#include "Tarqlib/eqgui/zarnoviewUI.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/ViewMakers.h"

namespace tarq::eqgui
{

// Registers the makers through which the EQ model gets its views, so that the model need not name
// the view classes. Nothing is built here: each lambda runs when a view is asked for and returns a
// new component that the caller owns. The lambdas capture nothing and work only on the object
// passed in.
void installEQEditorViews()
{
    eq::EQScenes::setEditorMaker ([] (eq::EQScenes& instance) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQScenesGUI> (instance);
    });

    // Both makers have the same signature, so only their order tells them apart: the column first,
    // the editor second. Swapping them would still compile.
    eq::EQSceneBand::setBandViewMakers (
        [] (eq::EQSceneBand& band) -> std::unique_ptr<juce::Component> { return std::make_unique<EQBandListGUI> (band); },
        [] (eq::EQSceneBand& band) -> std::unique_ptr<juce::Component> { return std::make_unique<EQBandEditorGUI> (band); });

    eq::EQScene::setSceneRowMaker ([] (eq::EQScene& scene) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQSceneComp> (scene);
    });

    eq::ViewMaker<eq::EQScenesInstanceReference>::install ([] (eq::EQScenesInstanceReference& reference) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ReferenceGUI> (reference);
    });

    eq::ViewMaker<eq::AnalyserReference>::install ([] (eq::AnalyserReference& reference) -> std::unique_ptr<juce::Component>
    {
        // The stereo kind shares this maker with its base type, so it is tested first; a failed
        // cast gives null and falls through to the plain row.
        if (auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (&reference))
            return std::make_unique<StereoAnalyzerReferenceUI> (*stereo);

        return std::make_unique<AnalyserReferenceGUI> (reference);
    });

    // The ParentRowView argument makes this a ViewMaker type of its own, distinct from one for
    // EQScenes alone.
    eq::ViewMaker<eq::EQScenes, eq::ParentRowView>::install ([] (eq::EQScenes& instance) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ParentChooser> (instance);
    });

    zarnoviewUI::install();
}

} // namespace tarq::eqgui
