// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarq::bench
{

/** A chain of stereo LV2 plug-ins hosted through lilv, for timing only: each plug-in gets the
    URID map and options with the block length, every port is connected (controls at their
    defaults or at the chosen settings, atom ports to empty sequences) and no UI runs.

    Without lilv at build time, or when a plug-in is not installed, the chain is not usable and
    says why. [benchmark thread]
*/
class Lv2PeerChain
{
public:
    /** One plug-in: its URI and the control values to set, by port symbol. */
    struct Stage
    {
        std::string uri;
        std::map<std::string, float> controls;
    };

    Lv2PeerChain (const std::vector<Stage>& stages, double sampleRate, int blockSize);
    ~Lv2PeerChain();

    bool isUsable() const noexcept              { return problem.empty(); }
    const std::string& getProblem() const noexcept  { return problem; }

    /** Runs the block through every plug-in: the left and right input channels to the output
        channels (n frames, at most the block length). */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numFrames) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string problem;
};

} // namespace tarq::bench
