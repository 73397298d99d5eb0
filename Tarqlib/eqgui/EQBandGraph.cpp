// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBandGraph.h"

#include "Tarqlib/eqgui/SceneBroadcasters.h"

#include "Tarqlib/eq/EQScenes.h"

#include <algorithm>
#include <iterator>

namespace tarq::eqgui
{

// Draws the summed response curves of a scene's bands, one set per channel. paint() calls
// computeCurves(), which runs channelPass() for the "all" channel and then for channels 1 to 4,
// each starting from the static sums of the first pass. responseOf() keeps every band's sampled
// response between paints, so only bands that changed are sampled again. Curves, sums and
// responses are members reused from call to call.
EQBandGraph::EQBandGraph (eq::EQScene& sceneToDraw, eq::EQScenes* editorInstance)
    : scene (&sceneToDraw),
      editor (editorInstance != nullptr ? editorInstance : sceneToDraw.getOwner())
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    listen (true);
}

EQBandGraph::~EQBandGraph()
{
    listen (false);
}

void EQBandGraph::listen (bool start)
{
    followBroadcasters (*this, getSceneBroadcasters (scene.get(), editor.get()), start);
}

// Needs a living scene: computeCurves() checks that before any pass starts.
bool EQBandGraph::matches (const eq::EQSceneBand& band, int channel, bool dynamic) const
{
    auto* s = scene.get();
    return band.isShownInView() && s->isActiveBand (&band) && band.getChannelIndex() == channel && band.isDynamic() == dynamic;
}

juce::Colour EQBandGraph::colourOf (int channel) const
{
    auto* s = scene.get();
    auto* owner = s != nullptr ? s->getOwner() : nullptr;

    if (auto* e = editor.get())
        return e->getBandColour (channel - 1, owner);

    return eq::ChannelSwitches::getChannelColourByIndex (channel == 0 ? 4 : channel - 1);
}

// Adds the matching bands to sums, which the caller sees changed, and appends one curve. A static
// pass calls itself once for the dynamic bands, which is why the two kinds have separate band
// arrays.
void EQBandGraph::channelPass (int channel, bool dynamic, std::vector<float>& sums, int width, int height)
{
    auto* s = scene.get();
    auto& bands = dynamic ? dynamicBands : staticBands;
    bands.clearQuick();

    for (auto* band : s->getTypedItems())
        if (matches (*band, channel, dynamic))
            bands.add (band);

    // The static pass of channel 0 goes on even without bands, giving a flat line at half height.
    if (bands.isEmpty() && (channel != 0 || dynamic))
        return;

    const auto h = (float) height;

    for (auto* band : bands)
    {
        const auto& db = responseOf (*band, width);

        for (int x = 0; x < width; ++x)
            sums[(size_t) x] += h * (float) (s->gainToY (db[(size_t) x]) - 0.5);
    }

    if (! dynamic)
    {
        // The dashed curve of the dynamic bands lies under the solid one.
        dynamicSums.assign (sums.begin(), sums.end());
        channelPass (channel, true, dynamicSums, width, height);
    }

    if (used == curves.size())
        curves.emplace_back();

    // Taken only after the dynamic pass, since that pass may grow curves and leave an earlier
    // reference dangling.
    auto& curve = curves[used++];
    curve.channel = channel;
    curve.dynamic = dynamic;
    curve.colour = colourOf (channel);
    curve.thickness = dynamic ? 0.5f : (channel == 0 ? 1.5f : 1.0f);
    curve.y.resize ((size_t) width);

    for (int x = 0; x < width; ++x)
        curve.y[(size_t) x] = 0.5f * h + sums[(size_t) x];
}

// Answers the band's static response in dB per column, for dynamic bands too. The caller reads it
// to the end before asking for the next band, which may add an entry.
const std::vector<double>& EQBandGraph::responseOf (eq::EQSceneBand& band, int width)
{
    auto entry = std::find_if (responses.begin(), responses.end(), [&band] (const auto& r) { return r.band == &band; });

    if (entry == responses.end())
    {
        responses.emplace_back();
        entry = std::prev (responses.end());
        entry->band = &band;
        // A version that differs from the band's own, say 8 against 7, makes the comparison below
        // fail and fills the new entry.
        entry->version = band.getResponseVersion() + 1;
    }

    auto& r = *entry;
    r.used = true;
    const auto version = band.getResponseVersion();
    const bool dynamic = band.isDynamic();
    const double rangeDb = band.getRangeParameter().getValue();

    // A change of version, dynamic state, range or width makes the samples stale.
    if (r.version != version || r.dynamic != dynamic || r.rangeDb != rangeDb || r.db.size() != (size_t) width)
    {
        r.version = version;
        r.dynamic = dynamic;
        r.rangeDb = rangeDb;
        r.db.resize ((size_t) width);
        const double last = (double) (width - 1);

        for (int x = 0; x < width; ++x)
            r.db[(size_t) x] = band.getResponseDb (x / last, false);
    }

    return r.db;
}

const std::vector<EQBandGraph::Curve>& EQBandGraph::computeCurves (int width, int height)
{
    used = 0;

    for (auto& r : responses)
        r.used = false;

    if (scene.get() != nullptr && width > 1 && height > 1)
    {
        // After the first pass allSums holds the offsets of the static "all" bands, so these are
        // part of every channel's curve.
        allSums.assign ((size_t) width, 0.0f);
        channelPass (0, false, allSums, width, height);

        for (int channel = 1; channel <= 4; ++channel)
        {
            // Each channel starts from a fresh copy; otherwise one channel's offsets would carry
            // over into the next.
            channelSums = allSums;
            channelPass (channel, false, channelSums, width, height);
        }
    }

    // Bands that took no part have gone or are hidden: their samples go too.
    responses.erase (std::remove_if (responses.begin(), responses.end(), [] (const auto& r) { return ! r.used; }),
                     responses.end());

    // Drops curves left from an earlier call that had more of them.
    curves.resize (used);
    return curves;
}

void EQBandGraph::paint (juce::Graphics& g)
{
    for (const auto& curve : computeCurves (getWidth(), getHeight()))
    {
        line.clear();
        // Curves exist only for widths above 1, so the first column is always there.
        line.startNewSubPath (0.0f, curve.y[0]);

        for (size_t x = 1; x < curve.y.size(); ++x)
            line.lineTo ((float) x, curve.y[x]);

        g.setColour (curve.colour);
        const juce::PathStrokeType stroke (curve.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        if (curve.dynamic)
        {
            const float dashes[] = { 0.5f, 5.0f };
            dashed.clear();
            // The dashed stroke comes back as an outline, so it is filled rather than stroked: 0.5
            // drawn, then a gap of 5.
            stroke.createDashedStroke (dashed, line, dashes, 2);
            g.fillPath (dashed);
        }
        else
        {
            g.strokePath (line, stroke);
        }
    }
}

} // namespace tarq::eqgui
