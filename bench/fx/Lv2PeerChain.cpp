// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2PeerChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if TARQ_HAVE_LILV
 #include <lilv/lilv.h>
 #include <lv2/atom/atom.h>
 #include <lv2/buf-size/buf-size.h>
 #include <lv2/options/options.h>
 #include <lv2/urid/urid.h>
#endif

namespace tarq::bench
{

#if TARQ_HAVE_LILV

namespace
{
    /** The URID map every plug-in shares. */
    struct UridMap
    {
        // The handle is the UridMap itself, passed back by the plug-in as an untyped pointer, so a
        // static function can reach the table.
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = static_cast<UridMap*> (handle)->ids;
            const auto found = ids.find (uri);

            if (found != ids.end())
                return found->second;

            // Ids count up from 1 because 0 is reserved in LV2 for "no URID". In the constructor
            // below, Int becomes 1, Sequence 2 and Chunk 3, before any plug-in adds its own.
            const auto id = (LV2_URID) ids.size() + 1;
            ids.emplace (uri, id);
            return id;
        }

        LV2_URID operator() (const char* uri)       { return map (this, uri); }

        std::map<std::string, LV2_URID> ids;
        // Holds the address of this very object, so a copied or moved UridMap would still hand out
        // the old one. It must stay where it was built.
        LV2_URID_Map feature { this, &UridMap::map };
    };

    /** A buffer for an atom port: an empty sequence for inputs, room for outputs. */
    struct AtomBuffer
    {
        static constexpr uint32_t capacity = 8192;
        // Atoms must start on 8 bytes. The extra header room lets an output offer the full
        // capacity as its body size without running past the array.
        alignas (8) uint8_t bytes[capacity + sizeof (LV2_Atom_Sequence)] {};
        bool isOutput = false;

        LV2_Atom_Sequence* sequence()   { return reinterpret_cast<LV2_Atom_Sequence*> (bytes); }

        // Must run before every block, as a plug-in overwrites the header of its output. An output
        // is announced as a chunk whose size is the free space (8192); an input is a sequence
        // whose size covers just the 8-byte body header, so it holds no events.
        void reset (LV2_URID sequenceType, LV2_URID chunkType)
        {
            auto* s = sequence();
            s->atom.type = isOutput ? chunkType : sequenceType;
            s->atom.size = isOutput ? capacity : (uint32_t) sizeof (LV2_Atom_Sequence_Body);
            s->body.unit = 0;
            s->body.pad = 0;
        }
    };
}

// Lives on the heap and never moves, so the plug-ins can keep pointers to its URID map, options
// and block length.
struct Lv2PeerChain::Impl
{
    // Has no destructor of its own: the lilv instance is released by ~Impl, or by the constructor
    // when the plug-in is refused. Moving it into the stage list keeps the port addresses valid,
    // since the vectors' storage moves along.
    struct Instance
    {
        LilvInstance* instance = nullptr;
        std::vector<float> controls;
        std::vector<std::unique_ptr<AtomBuffer>> atoms;
        // Port indices, left then right; -1 means no such port was found.
        int audioIn[2] { -1, -1 }, audioOut[2] { -1, -1 };
    };

    LilvWorld* world = nullptr;
    UridMap urids;
    int32_t blockLength = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {};
    LV2_Feature optionsFeature {};
    std::vector<Instance> stages;
    std::vector<float> scratch[4];
    LV2_URID sequenceType = 0, chunkType = 0;

    // Instances go first, while the world they came from and the buffers they are connected to
    // still exist.
    ~Impl()
    {
        for (auto& s : stages)
        {
            if (s.instance != nullptr)
            {
                lilv_instance_deactivate (s.instance);
                lilv_instance_free (s.instance);
            }
        }

        if (world != nullptr)
            lilv_world_free (world);
    }
};

Lv2PeerChain::Lv2PeerChain (const std::vector<Stage>& stageList, double sampleRate, int blockSize)
    : impl (std::make_unique<Impl>())
{
    auto& d = *impl;
    d.world = lilv_world_new();
    lilv_world_load_all (d.world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins (d.world);

    d.blockLength = blockSize;
    const auto intType = d.urids (LV2_ATOM__Int);
    d.sequenceType = d.urids (LV2_ATOM__Sequence);
    d.chunkType = d.urids (LV2_ATOM__Chunk);

    for (const char* key : { LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__nominalBlockLength })
        d.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, d.urids (key), sizeof (int32_t), intType, &d.blockLength });

    // A zeroed entry ends the list. The address of the array is taken only after this last
    // push_back, which could still reallocate it.
    d.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    d.mapFeature = { LV2_URID__map, &d.urids.feature };
    d.optionsFeature = { LV2_OPTIONS__options, d.options.data() };
    const LV2_Feature* features[] = { &d.mapFeature, &d.optionsFeature, nullptr };

    LilvNode* audioClass = lilv_new_uri (d.world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (d.world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri (d.world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (d.world, LILV_URI_INPUT_PORT);

    for (const auto& stage : stageList)
    {
        LilvNode* uri = lilv_new_uri (d.world, stage.uri.c_str());
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (plugins, uri);
        lilv_node_free (uri);

        // On a failure the loop stops and the reason makes isUsable() false; stages already added
        // stay in the list for ~Impl to free.
        if (plugin == nullptr)
        {
            problem = "plug-in not installed: " + stage.uri;
            break;
        }

        Impl::Instance s;
        s.instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (s.instance == nullptr)
        {
            problem = "plug-in could not be made: " + stage.uri;
            break;
        }

        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts, 0.0f), minimums (numPorts, 0.0f), maximums (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());
        // Sized once for all ports, since the plug-in keeps the address of its element; growing it
        // later would leave that pointer dangling.
        s.controls.assign (numPorts, 0.0f);
        int audioInputs = 0, audioOutputs = 0;

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                (isInput ? s.audioIn[std::min (audioInputs++, 1)] : s.audioOut[std::min (audioOutputs++, 1)]) = (int) i;
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                auto atom = std::make_unique<AtomBuffer>();
                atom->isOutput = ! isInput;
                atom->reset (d.sequenceType, d.chunkType);
                lilv_instance_connect_port (s.instance, i, atom->bytes);
                s.atoms.push_back (std::move (atom));
            }
            else
            {
                const char* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                const auto chosen = stage.controls.find (symbol);
                // A chosen setting wins over the port's default. lilv reports a missing default as
                // NaN, which becomes 0 here.
                const float value = chosen != stage.controls.end() ? chosen->second
                                  : (std::isnan (defaults[i]) ? 0.0f : defaults[i]);
                s.controls[i] = value;
                lilv_instance_connect_port (s.instance, i, &s.controls[i]);
            }
        }

        // A mono plug-in fills only slot 0, so slot 1 is still -1. The instance is not yet
        // activated or in the list, so it is freed right here without a deactivate.
        if (s.audioIn[1] < 0 || s.audioOut[1] < 0)
        {
            lilv_instance_free (s.instance);
            problem = "plug-in is not stereo: " + stage.uri;
            break;
        }

        lilv_instance_activate (s.instance);
        d.stages.push_back (std::move (s));
    }

    for (auto* node : { audioClass, controlClass, atomClass, inputClass })
        lilv_node_free (node);

    for (auto& channel : d.scratch)
        channel.assign ((size_t) blockSize, 0.0f);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
Lv2PeerChain::~Lv2PeerChain() = default;

void Lv2PeerChain::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    auto& d = *impl;
    // The scratch channels and the length told to the plug-ins are both blockLength, so a longer
    // request is cut to it.
    n = std::min (n, d.blockLength);
    const float* sourceLeft = inLeft;
    const float* sourceRight = inRight;

    for (size_t k = 0; k < d.stages.size(); ++k)
    {
        auto& s = d.stages[k];
        const bool last = k + 1 == d.stages.size();
        // Two scratch pairs alternate so that no stage writes over its own input. With four
        // stages, stage 0 writes channels 0 and 1, stage 1 reads those and writes 2 and 3, stage 2
        // goes back to 0 and 1, and stage 3 writes straight to the caller's output.
        float* destinationLeft = last ? outLeft : d.scratch[(k % 2) * 2].data();
        float* destinationRight = last ? outRight : d.scratch[(k % 2) * 2 + 1].data();

        // Audio ports are connected anew for each block, as the caller's pointers may change. The
        // cast is needed because LV2 takes one non-const pointer type for inputs and outputs
        // alike.
        lilv_instance_connect_port (s.instance, (uint32_t) s.audioIn[0], const_cast<float*> (sourceLeft));
        lilv_instance_connect_port (s.instance, (uint32_t) s.audioIn[1], const_cast<float*> (sourceRight));
        lilv_instance_connect_port (s.instance, (uint32_t) s.audioOut[0], destinationLeft);
        lilv_instance_connect_port (s.instance, (uint32_t) s.audioOut[1], destinationRight);

        for (auto& atom : s.atoms)
            atom->reset (d.sequenceType, d.chunkType);

        lilv_instance_run (s.instance, (uint32_t) n);
        sourceLeft = destinationLeft;
        sourceRight = destinationRight;
    }
}

#else

// Empty, but still needed as a complete type for the destructor.
struct Lv2PeerChain::Impl {};

// The reason is always set, so isUsable() is false and impl stays null.
Lv2PeerChain::Lv2PeerChain (const std::vector<Stage>&, double, int)
    : problem ("built without lilv (install liblilv-dev)")
{
}

Lv2PeerChain::~Lv2PeerChain() = default;

// Leaves the output channels untouched.
void Lv2PeerChain::process (const float*, const float*, float*, float*, int) noexcept {}

#endif

} // namespace tarq::bench
