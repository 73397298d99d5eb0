// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tarq::bench
{

namespace
{
    /** URIs to numbers and back, for the plug-in's URID features. */
    struct UridTable
    {
        // The two containers are kept in step: the number stored in ids for a URI is its position
        // in uris plus one.
        std::map<std::string, LV2_URID> ids;
        std::vector<std::string> uris;

        LV2_URID map (const char* uri)
        {
            auto found = ids.find (uri);

            if (found != ids.end())
                return found->second;

            // Appending first makes the new size the number, so the first URI gets 1, the second
            // 2. Zero is never handed out, because LV2 reserves it for "no URID". A URI seen
            // before returns its old number above, which keeps numbers stable for the plug-in's
            // lifetime.
            uris.emplace_back (uri);
            return ids[uri] = (LV2_URID) uris.size();
        }

        const char* unmap (LV2_URID id) const
        {
            // Undoes the plus one: id 1 reads uris[0]. Zero and numbers not handed out yet give
            // null.
            return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
        }
    };

    // The C callbacks find their table through the handle, which Impl sets to the address of its
    // own urids.
    LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridTable*> (handle)->map (uri);
    }

    const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        return static_cast<UridTable*> (handle)->unmap (id);
    }

    constexpr size_t atomCapacity = 8192;
}

// Holds what the plug-in is given pointers to: features, options, control values and atom storage.
// Several members also store the address of a sibling or of the Impl itself, so it must never be
// copied or moved. It is made on the heap, and load() hands over only the owning pointer.
struct Lv2Plugin::Impl
{
    ~Impl()
    {
        // The instance goes before the world its plug-in description came from. Either may be
        // null, since load() drops a half-built Impl when it fails.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        if (world != nullptr)
            lilv_world_free (world);
    }

    /** Runs a worker job at once, then hands its responses to the plug-in. */
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto& self = *static_cast<Impl*> (handle);

        // Also the answer while the plug-in is still being instantiated, because the interface is
        // fetched only afterwards.
        if (self.workerInterface == nullptr || self.workerInterface->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;

        // The job runs inside the plug-in's own call, on the same thread, so its cost counts
        // towards the block that scheduled it. The handle is passed on unchanged, which lets
        // respond() recover the same Impl.
        return self.workerInterface->work (lilv_instance_get_handle (self.instance), respond, handle, size, data);
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto& self = *static_cast<Impl*> (handle);

        if (self.workerInterface != nullptr && self.workerInterface->work_response != nullptr)
            return self.workerInterface->work_response (lilv_instance_get_handle (self.instance), size, data);

        return LV2_WORKER_SUCCESS;
    }

    // Has to run before every block: a plug-in overwrites the header of an output port with what
    // it wrote, so the capacity must be stated again.
    void resetAtomPorts() noexcept
    {
        for (auto& a : atomInputs)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (a.data());
            // The size counts the bytes after the atom header. The sequence body alone, with no
            // event behind it, means an empty sequence.
            seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
            seq->atom.type = sequenceType;
            seq->body.unit = 0;
            seq->body.pad = 0;
        }

        for (auto& a : atomOutputs)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (a.data());
            // For an output, the size tells the plug-in how much room it has after the header:
            // 8192 - 8 = 8184 bytes.
            seq->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
            seq->atom.type = chunkType;
        }
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* workerInterface = nullptr;

    UridTable urids;
    LV2_URID_Map map { &urids, mapUri };
    LV2_URID_Unmap unmap { &urids, unmapUri };
    LV2_Worker_Schedule schedule { this, scheduleWork };
    // The options carry pointers to these fields and to rate, not copies, so they are filled in
    // before the plug-in is instantiated.
    int32_t minBlock = 1, maxBlock = 0, nominalBlock = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {}, scheduleFeature {};
    std::vector<const LV2_Feature*> features;

    std::vector<float> controls;                    // one per port, control ports only used
    std::map<std::string, uint32_t> portBySymbol;
    // When the outer vector grows, the inner vectors are moved and keep their heap blocks, so
    // ports connected earlier still point at valid storage.
    std::vector<std::vector<uint64_t>> atomInputs, atomOutputs;   // 8-byte aligned atom storage
    std::vector<uint32_t> audioInputs, audioOutputs;
    LV2_URID sequenceType = 0, chunkType = 0;
};

Lv2Plugin::Lv2Plugin (std::unique_ptr<Impl> i) : impl (std::move (i)) {}
// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
Lv2Plugin::~Lv2Plugin() = default;

std::unique_ptr<Lv2Plugin> Lv2Plugin::load (const juce::String& uri, double sampleRate, int maxBlockFrames,
                                            juce::String& whyNot)
{
    auto impl = std::make_unique<Impl>();
    impl->world = lilv_world_new();
    lilv_world_load_all (impl->world);

    auto* pluginUri = lilv_new_uri (impl->world, uri.toRawUTF8());
    impl->plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (impl->world), pluginUri);
    // The node served only for the lookup; the plug-in found belongs to the world.
    lilv_node_free (pluginUri);

    if (impl->plugin == nullptr)
    {
        whyNot = "the LV2 plug-in " + uri + " is not installed";
        return {};
    }

    auto& u = impl->urids;
    impl->sequenceType = u.map (LV2_ATOM__Sequence);
    impl->chunkType = u.map (LV2_ATOM__Chunk);
    // With maxBlockFrames 512, the plug-in is told of blocks from 1 to 512 frames, nominally 512.
    impl->maxBlock = impl->nominalBlock = maxBlockFrames;
    impl->rate = (float) sampleRate;

    const LV2_URID intType = u.map (LV2_ATOM__Int), floatType = u.map (LV2_ATOM__Float);
    impl->options = {
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &impl->minBlock },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &impl->maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &impl->nominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &impl->rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    impl->mapFeature = { LV2_URID__map, &impl->map };
    impl->unmapFeature = { LV2_URID__unmap, &impl->unmap };
    impl->optionsFeature = { LV2_OPTIONS__options, impl->options.data() };
    impl->boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    impl->scheduleFeature = { LV2_WORKER__schedule, &impl->schedule };
    // The null entry ends the list, as the zeroed entry ends the options above.
    impl->features = { &impl->mapFeature, &impl->unmapFeature, &impl->optionsFeature, &impl->boundedFeature,
                       &impl->scheduleFeature, nullptr };

    impl->instance = lilv_plugin_instantiate (impl->plugin, sampleRate, impl->features.data());

    if (impl->instance == nullptr)
    {
        whyNot = "the LV2 plug-in " + uri + " did not start";
        return {};
    }

    // Null when the plug-in has no worker; scheduleWork() and respond() both check for that.
    impl->workerInterface = static_cast<const LV2_Worker_Interface*> (
        lilv_instance_get_extension_data (impl->instance, LV2_WORKER__interface));

    // Ports: controls at their defaults, atom ports with empty sequences, audio connected per run.
    const uint32_t numPorts = lilv_plugin_get_num_ports (impl->plugin);
    // Sized once for all ports before any is connected. Resizing it later would leave the plug-in
    // with dangling control pointers.
    impl->controls.assign (numPorts, 0.0f);
    std::vector<float> minimums (numPorts), maximums (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (impl->plugin, minimums.data(), maximums.data(), defaults.data());

    auto* audioClass = lilv_new_uri (impl->world, LV2_CORE__AudioPort);
    auto* controlClass = lilv_new_uri (impl->world, LV2_CORE__ControlPort);
    auto* atomClass = lilv_new_uri (impl->world, LV2_ATOM__AtomPort);
    auto* inputClass = lilv_new_uri (impl->world, LV2_CORE__InputPort);

    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const auto* port = lilv_plugin_get_port_by_index (impl->plugin, p);
        impl->portBySymbol[lilv_node_as_string (lilv_port_get_symbol (impl->plugin, port))] = p;
        const bool isInput = lilv_port_is_a (impl->plugin, port, inputClass);

        if (lilv_port_is_a (impl->plugin, port, audioClass))
        {
            (isInput ? impl->audioInputs : impl->audioOutputs).push_back (p);
        }
        else if (lilv_port_is_a (impl->plugin, port, controlClass))
        {
            // lilv reports a missing default as NaN, which becomes 0 here rather than reaching the
            // plug-in.
            impl->controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port (impl->instance, p, &impl->controls[p]);
        }
        else if (lilv_port_is_a (impl->plugin, port, atomClass))
        {
            auto& storage = (isInput ? impl->atomInputs : impl->atomOutputs);
            storage.emplace_back (atomCapacity / sizeof (uint64_t), 0);
            lilv_instance_connect_port (impl->instance, p, storage.back().data());
        }
        else
        {
            lilv_instance_connect_port (impl->instance, p, nullptr);
        }
    }

    for (auto* node : { audioClass, controlClass, atomClass, inputClass })
        lilv_node_free (node);

    // process() uses the first two audio ports of each direction, so a plug-in with one input and
    // two outputs is refused.
    if (impl->audioInputs.size() < 2 || impl->audioOutputs.size() < 2)
    {
        whyNot = "the LV2 plug-in " + uri + " is not stereo";
        return {};
    }

    impl->resetAtomPorts();
    lilv_instance_activate (impl->instance);
    return std::unique_ptr<Lv2Plugin> (new Lv2Plugin (std::move (impl)));
}

bool Lv2Plugin::setControl (const juce::String& symbol, float value)
{
    const auto found = impl->portBySymbol.find (symbol.toStdString());

    if (found == impl->portBySymbol.end())
        return false;

    // The port is connected to this element, so the plug-in sees the value at its next run without
    // a further call.
    impl->controls[found->second] = value;
    return true;
}

float Lv2Plugin::getControlOutput (const juce::String& symbol) const
{
    const auto found = impl->portBySymbol.find (symbol.toStdString());
    return found == impl->portBySymbol.end() ? 0.0f : impl->controls[found->second];
}

// Audio ports are connected afresh each time, so the caller may pass different buffers for every
// block. Keeping numFrames within the limit given to load() is up to the caller.
void Lv2Plugin::process (const float* const* inputs, float* const* outputs, int numFrames) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        // The cast is needed only because lilv takes a non-const pointer for inputs and outputs
        // alike.
        lilv_instance_connect_port (impl->instance, impl->audioInputs[c], const_cast<float*> (inputs[c]));
        lilv_instance_connect_port (impl->instance, impl->audioOutputs[c], outputs[c]);
    }

    impl->resetAtomPorts();
    lilv_instance_run (impl->instance, (uint32_t) numFrames);
}

} // namespace tarq::bench
