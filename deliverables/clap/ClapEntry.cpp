// The module's entry point: one plug-in, the product's reverb.

#include "deliverables/clap/ClapAbi.h"
#include "deliverables/clap/ClapPlugin.h"
#include "plugin/PluginFormat.h"
#include "plugin/ProductIdentity.h"

#include <cstring>
#include <mutex>

namespace
{
constexpr const char* features[] = {
    CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
    CLAP_PLUGIN_FEATURE_REVERB,
    CLAP_PLUGIN_FEATURE_STEREO,
    nullptr,
};

constexpr clap_plugin_descriptor descriptor {
    CLAP_VERSION,
    "com.tarnwick.reverb", // id
    "Reverb",              // name
    "Tarnwick",            // vendor
    "",                    // url
    "",                    // manual url
    "",                    // support url
    reverb::versionNumber, // version
    "Stereo reverb",       // description
    features,
};

std::mutex entryLock;
int initCount = 0;

bool isInitialised()
{
    std::lock_guard<std::mutex> lock (entryLock);
    return initCount > 0;
}

const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) -> const clap_plugin_descriptor* {
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin* {
        if (! isInitialised() || host == nullptr || id == nullptr ||
            ! clap_version_is_compatible (host->clap_version) || std::strcmp (id, descriptor.id) != 0)
            return nullptr;

        return reverb::clap::ClapPlugin::create (*host, descriptor);
    },
};

// Hosts may call init and deinit more than once (a wrapper loading us beside
// its host): only the first init and the last deinit count.
bool entryInit (const char*)
{
    std::lock_guard<std::mutex> lock (entryLock);

    if (initCount++ == 0)
        reverb::setWrapperFormatName ("CLAP");

    return true;
}

void entryDeinit()
{
    std::lock_guard<std::mutex> lock (entryLock);

    if (initCount > 0)
        --initCount;
}

const void* entryFactory (const char* id)
{
    if (id == nullptr || ! isInitialised())
        return nullptr;

    return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry clap_entry {
    CLAP_VERSION,
    entryInit,
    entryDeinit,
    entryFactory,
};
