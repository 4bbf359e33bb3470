/*
 * Builds the support link from a base address and up to three query values. makeSupportUrl turns
 * the product name into a slug, adds the platform chosen at compile time and then the format, each
 * step extending the URL the previous one returned.
 */
#include "appkit/SupportLink.h"

namespace quorvane::appkit
{

juce::String slugOf (const juce::String& name)
{
    const auto lower = name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");
    juce::String slug;
    for (const auto c : lower)
    {
        // Dropped characters can leave hyphens side by side: "-My -- App-" is first cut to
        // "-my--app-" and comes out as "my-app".
        if (c == '-' && (slug.isEmpty() || slug.getLastCharacter() == '-'))
            continue;
        slug += juce::String::charToString (c);
    }
    if (slug.endsWithChar ('-'))
        slug = slug.dropLastCharacters (1);
    return slug;
}

const char* platformName()
{
#if JUCE_WINDOWS
    return "windows";
#elif JUCE_MAC
    return "macos";
#else
    return "linux";
#endif
}

juce::URL makeSupportUrl (const juce::String& baseLink, const juce::String& name, const juce::String& format)
{
    juce::URL url (baseLink);
    const auto slug = slugOf (name);
    if (slug.isNotEmpty())
        url = url.withParameter ("from", slug);
    url = url.withParameter ("platform", platformName());

    const auto f = format.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
    if (f.isNotEmpty())
        url = url.withParameter ("format", f);
    return url;
}

} // namespace quorvane::appkit
