// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::editors
{

/** Makes the instrument's model build its views with these editors: pads their grid views,
    voice groups their rows, preview players their panels. Called once, from where the editor's other factories are
    installed. [message thread] */
void installInstrumentViews();

} // namespace tarq::editors
