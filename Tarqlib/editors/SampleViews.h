// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::editors
{

/** Makes the sampler's objects build their views with these editors: a layer's sample source
    its strip (SamplerSoundSourceProviderUI), a layer its row in
    the pad editor (SoundSetupLayerEditor). Called once, from where the editor's other
    factories are installed. [message thread] */
void installSampleViews();

} // namespace tarq::editors
