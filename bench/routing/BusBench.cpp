// SPDX-License-Identifier: GPL-3.0-or-later
// One 128-frame block of the mixer: 16 pad strips, each delivering into one of 8 mixer buses
// and sending into two others (so every mixer bus has four sends coming in), every bus with an
// empty effect chain, the buses on four output pairs, beside a plain loop that does the same
// arithmetic on the same kind of buffers (stereo double frames, float output channels) with
// none of the routing: no render order, locks, atomics, write counts or chain passes.
// Counter: pad frames per second (16 x 128 per block).

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/Sends.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace tarq::routing;

namespace
{
    constexpr int blockFrames = 128;
    constexpr int numPads = 16;
    constexpr int numBuses = 8;
    constexpr int numChannels = 8;
    constexpr double sendGain = 0.5;

    // Two pads share each bus: pads 0 and 8 both go to bus 0.
    int targetOf (int pad)              { return pad % numBuses; }
    // Pad 0 sends to buses 1 and 2, pad 8 to buses 2 and 3. The offset from the pad's own target
    // is between 1 and 3, so with 8 buses a pad does not send to the bus it already feeds, and its
    // two sends differ.
    int sendTargetOf (int pad, int k)   { return (pad + 1 + k + pad / numBuses) % numBuses; }

    // Noise between -0.5 and 0.5, seeded by the pad number. The pads therefore differ from each
    // other, while both benchmarks mix identical input.
    SSE2Buffer makeSignal (int pad)
    {
        SSE2Buffer frames (blockFrames);
        juce::Random random (pad + 1);

        for (int i = 0; i < blockFrames; ++i)
            frames[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

        return frames;
    }

    /** The instrument side of a block as the sampler renders it: list opened, strips reset and
        written by their voices, strips rendered, then the list. */
    struct Mixer
    {
        Mixer()
        {
            // Outputs are counted in stereo pairs here, hence 4 for 8 channels.
            list.setNumOutputs (numChannels / 2);
            list.prepareToPlay (48000.0, blockFrames);
            out.setSize (numChannels, blockFrames);

            // The buses are put in the list before the strips are built, because the strips look
            // up their targets and send destinations in it.
            for (int b = 0; b < numBuses; ++b)
            {
                auto* bus = new Bus (list);
                bus->setName ("bus" + juce::String (b + 1));
                // Output numbers start at 1 and repeat after 4, so buses 0 and 4 share the first
                // pair. The plain loop uses the same mapping counted from 0.
                bus->getOutParameter().setValue (1 + b % (numChannels / 2));
                bus->moveToList (&list, -1, nullptr);
            }

            for (int p = 0; p < numPads; ++p)
            {
                auto strip = std::make_unique<Bus> (list);
                // Strips are kept outside the list, so each one is prepared separately.
                strip->prepareToPlay (48000.0, blockFrames);
                // The sends must know the bus list before findSendFor can be asked for the send
                // that leads to one of its buses.
                strip->getSends().setBusList (&list, nullptr);
                strip->setTargetBus (list.getTypedItem (targetOf (p)), nullptr);

                for (int k = 0; k < 2; ++k)
                    strip->getSends().findSendFor (list.getTypedItem (sendTargetOf (p, k)))
                        ->getGainParameter().setValue (sendGain);

                strips.push_back (std::move (strip));
                voices.push_back (makeSignal (p));
            }
        }

        void renderBlock() noexcept
        {
            // Comes before anything is delivered, so that the counts describe this block's writes
            // and not those of the block before.
            out.clearWriteCounts();
            list.prepareBlock (blockFrames);

            for (int p = 0; p < numPads; ++p)
            {
                // The reset has to precede the voice's signal, which goes in at unity gain;
                // otherwise the previous block's input would still be there.
                strips[(size_t) p]->getInput().reset (blockFrames);
                strips[(size_t) p]->getInput().receiveScaled (voices[(size_t) p], blockFrames, 1.0);
            }

            // Every strip is rendered before the list, since the buses process what the strips
            // have delivered and sent to them.
            for (int p = numPads; --p >= 0;)
                strips[(size_t) p]->processBlock (blockFrames, &list.getUnroutedMix(), &out);

            list.processBlock (blockFrames, &out);
        }

        // Declared before the strips, so it is destroyed after them; the strips are built on this
        // list and refer to its buses.
        BusList list;
        MultiClientAudioSampleBuffer<float> out;
        std::vector<std::unique_ptr<Bus>> strips;
        std::vector<SSE2Buffer> voices;
    };

    void busList (benchmark::State& state)
    {
        Mixer mixer;

        for (auto _ : state)
        {
            mixer.renderBlock();
            // Exposing the pointer and then clobbering memory makes the compiler treat the
            // rendered samples as used, so the work is not dropped.
            benchmark::DoNotOptimize (mixer.out.getWritePointer (0));
            benchmark::ClobberMemory();
        }

        state.SetLabel ("16 strips, 8 buses, 32 sends");
        // One iteration counts 16 * 128 = 2048 pad frames, and kIsRate divides the total by the
        // elapsed time. The plain loop uses the same formula, so the two figures compare directly.
        state.counters["pad frames/s"] = benchmark::Counter ((double) state.iterations() * numPads * blockFrames,
                                                             benchmark::Counter::kIsRate);
    }

    void plainLoop (benchmark::State& state)
    {
        std::vector<SSE2Buffer> voices, strips, buses;
        std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) blockFrames));

        for (int p = 0; p < numPads; ++p)
        {
            voices.push_back (makeSignal (p));
            strips.emplace_back (blockFrames);
        }

        for (int b = 0; b < numBuses; ++b)
            buses.emplace_back (blockFrames);

        for (auto _ : state)
        {
            // Buses and outputs are only added to below, so without clearing, each block would
            // pile up on the last.
            for (auto& bus : buses)
                bus.clear();

            for (auto& channel : out)
                std::fill (channel.begin(), channel.end(), 0.0f);

            for (int p = 0; p < numPads; ++p)
            {
                const auto* v = voices[(size_t) p].getFrames();
                auto* s = strips[(size_t) p].getFrames();
                // Stands in for the strip taking in its voice. The sends and the direct path then
                // both read this copy, which stays unchanged, so their order does not affect the
                // strip's signal.
                std::copy (v, v + blockFrames, s);

                for (int k = 0; k < 2; ++k)
                {
                    auto* t = buses[(size_t) sendTargetOf (p, k)].getFrames();

                    for (int i = 0; i < blockFrames; ++i)
                    {
                        t[i].left += s[i].left * sendGain;
                        t[i].right += s[i].right * sendGain;
                    }
                }

                auto* t = buses[(size_t) targetOf (p)].getFrames();

                for (int i = 0; i < blockFrames; ++i)
                {
                    t[i].left += s[i].left;
                    t[i].right += s[i].right;
                }
            }

            for (int b = 0; b < numBuses; ++b)
            {
                const auto* frames = buses[(size_t) b].getFrames();
                const int pair = b % (numChannels / 2);
                // Left and right of a pair are neighbouring channels: bus 5 has pair 1 and so
                // writes to channels 2 and 3.
                auto* left = out[(size_t) (2 * pair)].data();
                auto* right = out[(size_t) (2 * pair + 1)].data();

                for (int i = 0; i < blockFrames; ++i)
                {
                    // The addition is done in double and rounded to float once per bus. It must
                    // add rather than assign, because two buses land on each pair.
                    left[i] = (float) ((double) left[i] + frames[i].left);
                    right[i] = (float) ((double) right[i] + frames[i].right);
                }
            }

            benchmark::DoNotOptimize (out[0].data());
            benchmark::ClobberMemory();
        }

        state.SetLabel ("plain mixing loop");
        state.counters["pad frames/s"] = benchmark::Counter ((double) state.iterations() * numPads * blockFrames,
                                                             benchmark::Counter::kIsRate);
    }
}

BENCHMARK (busList);
BENCHMARK (plainLoop);
