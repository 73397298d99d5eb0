// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::editors
{

/** Makes the effects build their views with these editors: the compact strip of main parameters,
    the full editor of the context area and the row of chain views; and the buses and sends
    theirs: the mixer strip, the bus editor and the send strip. Called once, from where the
    editor's other factories are installed. [message thread] */
void installEffectViews();

} // namespace tarq::editors
