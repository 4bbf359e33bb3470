#pragma once

namespace quorvane::space::engines
{
/** x limited to [lo, hi], where a not-a-number gives lo: safe to truncate to
    an integer afterwards.
*/
template <typename T>
constexpr T clampToRange (T x, T lo, T hi) noexcept
{
    return x > hi ? hi : (x >= lo ? x : lo);
}

} // namespace quorvane::space::engines
