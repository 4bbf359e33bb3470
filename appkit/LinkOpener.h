#pragma once

// The one way the kit opens a link in the web browser. Links come from the
// network (release replies) and from the settings file, so they are checked
// again here: https only, a plain host name, and only the characters a
// well-formed address needs. The browser is started without a shell.

#include <juce_core/juce_core.h>

#include <functional>

namespace quorvane::appkit
{

// Opens a link; true when it was accepted and the browser was started.
using LinkOpener = std::function<bool (const juce::URL&)>;

// "https://", a host of letters, digits, "-" and "." (no user, no port),
// then only letters, digits and #%&+,-./:=?@_~; at most 2048 bytes.
bool isSafeLink (const juce::String& address);

// Checks the link and hands it to the desktop's opener (xdg-open) as a
// single argument, without a shell; refused links open nothing.
bool openLink (const juce::URL& url);

// Opens an existing folder in the desktop's file browser, the same way: its
// absolute path is xdg-open's single argument. False for anything else.
bool openFolder (const juce::File& folder);

} // namespace quorvane::appkit
