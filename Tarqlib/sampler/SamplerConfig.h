// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/** Limits of the sampler's audio data. Code that sizes or checks sample data reads them here. */
namespace tarq::sampler::config
{

/** Silent frames before the first and after the last frame of every decoded channel, so that
    interpolating readers need no bounds test near either end. */
constexpr int guardFrames = 32;

/** Frames decoded per step while a file loads; the progress rises after every step. */
constexpr int loadChunkFrames = 512;

/** The most channels a sample file may have. */
constexpr int maxChannels = 64;

/** The range of sample rates a sample file may declare, in Hz. */
constexpr double minSampleRate = 100.0;
constexpr double maxSampleRate = 1536000.0;

/** The most frames a sample may have (frame indices are 32-bit, with room for the guards). */
constexpr std::int64_t maxFrames = 0x7fffffff - 4 * guardFrames;

/** The most memory one decoded sample may take, in bytes (about 90 minutes of 48 kHz stereo). */
constexpr std::int64_t maxSampleBytes = std::int64_t (4) << 30;

/** The most frames a compressed file may declare per byte of its size. Lossless and lossy codecs
    reach a few hundred frames per byte on digital silence; a header that claims far more than
    this describes no real file. */
constexpr std::int64_t maxCompressedFramesPerByte = 8192;

/** The most voices that one voice group keeps sounding at a time, fading ones included; its
    arrays are sized for this, so note starts never allocate. */
constexpr int maxVoicesPerGroup = 1024;

/** The playbacks a file player holds at once (sounding, fading, finished and waiting to be
    deleted); its lists are sized for this, so starts and ends never allocate under its lock. */
constexpr int maxFilePlayerPlaybacks = 16;

/** The layer voices a pad voice can hold (one per sound setup of the pad). */
constexpr int maxLayersPerPad = 64;

/** Voices a pool keeps per voice of its group's limit: the sounding ones and those that fade
    after they were stolen or choked. */
constexpr int poolVoicesPerLimitVoice = 2;

} // namespace tarq::sampler::config
