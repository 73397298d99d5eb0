// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQEditorViews.h"

#include "Tarqlib/eqgui/EQBandEditorGUI.h"
#include "Tarqlib/eqgui/EQBandListGUI.h"
#include "Tarqlib/eqgui/EQGraphEditor.h"
#include "Tarqlib/eqgui/EQSceneComp.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/eq/EQScenes.h"

namespace tarq::eqgui
{

void installEQEditorViews()
{
    // The reference strips and rows, the analyser views and the tap windows; then the editor
    // shell in place of the graph editor.
    EQGraphEditor::install();

    eq::EQScenes::setEditorMaker ([] (eq::EQScenes& instance) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQScenesGUI> (instance);
    });

    eq::EQSceneBand::setBandViewMakers (
        [] (eq::EQSceneBand& band) -> std::unique_ptr<juce::Component> { return std::make_unique<EQBandListGUI> (band); },
        [] (eq::EQSceneBand& band) -> std::unique_ptr<juce::Component> { return std::make_unique<EQBandEditorGUI> (band); });

    eq::EQScene::setSceneRowMaker ([] (eq::EQScene& scene) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQSceneComp> (scene);
    });
}

} // namespace tarq::eqgui
