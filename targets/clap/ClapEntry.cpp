// The module's one exported symbol, clap_entry, and its plug-in factory. The descriptor is made
// from the plug-in settings of the build; the plug-in id comes from KELVARO_CLAP_ID.

#include "targets/clap/ClapPlugin.h"

#include <cstring>

#ifndef KELVARO_CLAP_ID
 #error "KELVARO_CLAP_ID must name the plug-in's reverse-domain id"
#endif

namespace clapwrap
{
namespace
{
constexpr const char* features[] {
   #if JucePlugin_IsSynth
    CLAP_PLUGIN_FEATURE_INSTRUMENT,
   #elif JucePlugin_IsMidiEffect
    CLAP_PLUGIN_FEATURE_NOTE_EFFECT,
   #else
    CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
   #endif
    nullptr
};

const clap_plugin_descriptor descriptor {
    CLAP_VERSION,
    KELVARO_CLAP_ID,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    "",
    JucePlugin_VersionString,
    JucePlugin_Desc,
    features,
};

const clap_plugin* createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
        || std::strcmp (pluginId, descriptor.id) != 0)
        return nullptr;

    // Nothing may unwind into the host.
    try
    {
        return (new ClapPlugin (*host, descriptor))->getClapPlugin();
    }
    catch (...)
    {
        return nullptr;
    }
}

const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    createPlugin,
};
} // namespace
} // namespace clapwrap

extern "C" {

// Nothing to set up at entry: the framework starts with the first instance, so scanning the
// descriptor stays cheap, and stops with the last.
__attribute__ ((visibility ("default"))) extern const clap_plugin_entry clap_entry;

const clap_plugin_entry clap_entry {
    CLAP_VERSION,
    [] (const char*) { return true; },
    [] {},
    [] (const char* factoryId) -> const void*
    {
        if (factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
            return &clapwrap::factory;

        return nullptr;
    },
};

} // extern "C"
