// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromAudioFilePlayer.h"

namespace tarq::sampler
{

VromAudioFilePlayer::VromAudioFilePlayer (frame::Product* owningProduct)
    : product (owningProduct)
{
}

} // namespace tarq::sampler
