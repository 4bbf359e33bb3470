/*
 * Joins literals at compile time, so the macro must be a string literal.
 */
#include "plugin/ProductIdentity.h"

namespace reverb
{
const char versionNumber[] = TARNWICK_VERSION;
const char versionText[] = "v" TARNWICK_VERSION;
} // namespace reverb
