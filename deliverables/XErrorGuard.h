#pragma once

typedef struct _XDisplay Display;

namespace reverb::xerrors
{
/** Keeps X errors of the plug-in's own from ending the host.

    Xlib has one error handler for the whole process, and inside a plug-in
    the framework installs none: the first error on any connection goes to
    Xlib's default handler, which exits. A host that destroys its window
    under the plug-in's makes the framework's next drawing fail that way.

    From the first call of `guard` until the framework shuts down, the
    module's handler takes the errors raised on the module's own connections
    (the framework's display and those handed to `own`) and passes every
    other error on to the handler that was there before: the host's own, or
    Xlib's default. At shutdown the earlier handler is put back when the
    module's is still the one in force; when another was installed over it,
    the module's stays, passing everything on, and the module stays loaded
    for it. Message thread only, like the framework's windows. */
void guard();

/** Errors on this connection count as the module's own until `disown`. */
void own (Display* display);
void disown (Display* display);
} // namespace reverb::xerrors
