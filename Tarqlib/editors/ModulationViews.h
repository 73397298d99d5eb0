// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::editors
{

/** Makes the modulation model build its views with these editors: the inline rows of sources,
    the rows of connections and the mode editor of learned controllers. Called once, from where
    the editor's other factories are installed. [message thread] */
void installModulationViews();

} // namespace tarq::editors
