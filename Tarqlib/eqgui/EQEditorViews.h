// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::eqgui
{

/** Makes the EQ model build its views with the EQ editor's classes: an instance's context and
    inline editors, a band's column and editor, a scene's row, the instance references' strips,
    the analyser references' rows, the instance's "parent" property row and the taps' analyser
    windows. [message thread] */
void installEQEditorViews();

} // namespace tarq::eqgui
