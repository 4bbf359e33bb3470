#include "engine/TankQuad.h"

#include "engine/Tank.h"

namespace quorvane::space::engines
{
bool TankQuad::available() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Also checks that the system saves the vector registers.
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

} // namespace quorvane::space::engines
