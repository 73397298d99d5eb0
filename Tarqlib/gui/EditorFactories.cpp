// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorFactories.h"

#include "AudioItemComp.h"
#include "ParameterSlider.h"

#include "Tarqlib/editors/EffectViews.h"
#include "Tarqlib/editors/InstrumentViews.h"
#include "Tarqlib/editors/ModulationViews.h"
#include "Tarqlib/editors/SampleViews.h"
#include "Tarqlib/eqgui/EQGraphEditor.h"
#include "Tarqlib/library/gui/LibraryViews.h"

#include <mutex>

namespace tarq::gui
{

void installEditorFactories()
{
    // Frames are also built on preview threads: the factories are installed once, by the first.
    static std::once_flag installed;
    std::call_once (installed, []
    {
        ParameterSlider::installAsParameterWidgets();
        AudioItemComp::installAsRowMaker();
        // The views of later subsystems are installed here too.
        editors::installModulationViews();
        editors::installEffectViews();
        editors::installSampleViews();
        editors::installInstrumentViews();
        eqgui::EQGraphEditor::install();
        library::installLibraryViews();
    });
}

} // namespace tarq::gui
