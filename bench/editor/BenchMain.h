#pragma once

// What every window benchmark's main does around its host: reads
// [seconds per case] [case ...], gives the program a scratch home and a bare
// virtual display of its own, measures each case on a host made for it and
// prints the rows. No framework.

#include "EditorCpu.h"

#include <functional>
#include <memory>

namespace editorcpu
{
using HostFactory = std::function<std::unique_ptr<Host>()>;

// `prepare` runs once the display is there and returns what makes a host for
// each case; whatever it holds lives until the last case is measured. The
// exit code: 1 without a display or when a host throws (said on stderr).
int runWindowBench (int argc, char** argv, const char* title, const char* shotPrefix,
                    const std::function<HostFactory()>& prepare);
} // namespace editorcpu
