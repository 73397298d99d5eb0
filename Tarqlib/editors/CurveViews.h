// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::editors
{

/** Makes the model build its curve views with these editors: the segments of automation loops,
    the editor of velocity maps (and so of MIDI modulation nodes), and the compressor's curve
    windows. Called once, from where the editor's other factories are installed. [message thread] */
void installCurveViews();

} // namespace tarq::editors
