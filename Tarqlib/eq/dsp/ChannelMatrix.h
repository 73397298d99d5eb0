// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::eq
{

/** The channels that a scene band filters, in their stored numbers. */
enum BandChannel
{
    allChannels = 0,
    leftChannel = 1,
    rightChannel = 2,
    midChannel = 3,
    sideChannel = 4
};

/** How a scene band routes a channel through its filter: frames (lane 0 right, lane 1 left)
    become the filter's input, and the filter's output becomes frames again, with only the
    band's channel taken from the filter. Mid and side bands filter (R + L) in lane 1 and (R - L)
    in lane 0 and rebuild the frame with a factor 0.5, so an unfiltered mid or side band
    returns its input. [audio thread] */
namespace channelmatrix
{

/** The filter input of frames for the channel into out (may be the same frames). */
inline void in (int channel, const routing::SSE2Frame* frames, routing::SSE2Frame* out, int numFrames) noexcept
{
    if (channel == midChannel || channel == sideChannel)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const auto f = frames[i];
            out[i] = { f.right - f.left, f.right + f.left };
        }
    }
    else if (out != frames)
    {
        for (int i = 0; i < numFrames; ++i)
            out[i] = frames[i];
    }
}

/** Combines the frames that in() was given (x) and the filtered frames f (in place in f) into
    output frames: the channel comes from the filter, the rest from x. */
inline void out (int channel, const routing::SSE2Frame* x, routing::SSE2Frame* f, int numFrames) noexcept
{
    switch (channel)
    {
        case leftChannel:
            for (int i = 0; i < numFrames; ++i)
                f[i].right = x[i].right;
            break;
        case rightChannel:
            for (int i = 0; i < numFrames; ++i)
                f[i].left = x[i].left;
            break;
        case midChannel:
            for (int i = 0; i < numFrames; ++i)
            {
                const double side = x[i].right - x[i].left, mid = f[i].left;
                f[i] = { (side + mid) * 0.5, (mid - side) * 0.5 };
            }
            break;
        case sideChannel:
            for (int i = 0; i < numFrames; ++i)
            {
                const double side = f[i].right, mid = x[i].right + x[i].left;
                f[i] = { (side + mid) * 0.5, (mid - side) * 0.5 };
            }
            break;
        default:
            break;
    }
}

} // namespace channelmatrix

} // namespace tarq::eq
