// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::gui
{

/** Makes the model build its views with the editor's classes: parameters get the program's
    sliders (also in panels, property rows and help panels), audio items their rows, modulation
    sources and connections their rows and editors. Safe to call more than once and from the
    thread that builds a frame. */
void installEditorFactories();

} // namespace tarq::gui
