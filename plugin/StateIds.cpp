/*
 * Builds the identifiers on first use and returns that same set.
 */
#include "plugin/StateIds.h"

namespace reverb
{
const StateIds& stateIds()
{
    static const StateIds ids;
    return ids;
}
} // namespace reverb
