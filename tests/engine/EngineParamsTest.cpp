/*
 * Checks that the parameter record replaces non-finite fields by their defaults, leaves finite
 * ones alone even out of range, and can be indexed by slot in field order.
 */
#include "engine/EngineParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvane::space::engines::EngineParams;

TEST (EngineParams, DefaultsSurviveSanitising)
{
    const EngineParams p;
    const auto s = EngineParams::sanitised (p);
    // A NaN default would fail here too, since NaN never equals itself.
    for (int i = 0; i < EngineParams::numFields; ++i)
        EXPECT_EQ (p[i], s[i]) << "slot " << i;
    EXPECT_EQ (s.deessrange, 12.0f);
    EXPECT_EQ (s.variant, 3.0f);
}

TEST (EngineParams, NonFiniteFieldsTakeTheirDefaultAndNothingElseChanges)
{
    EngineParams p;
    p.decay = std::numeric_limits<float>::quiet_NaN();
    p.lpf = std::numeric_limits<float>::infinity();
    p.mode = -std::numeric_limits<float>::infinity();
    p.mix = 250.0f; // finite: passes unchanged, the engine clamps it
    p.width = 37.0f;

    const auto s = EngineParams::sanitised (p);
    EXPECT_EQ (s.decay, 2.0f);
    EXPECT_EQ (s.lpf, 8000.0f);
    EXPECT_EQ (s.mode, 0.0f);
    EXPECT_EQ (s.mix, 250.0f);
    EXPECT_EQ (s.width, 37.0f);
}

TEST (EngineParams, SlotsFollowTheRecordOrder)
{
    EngineParams p;
    // Compares addresses, since fields with equal values could hide a changed order.
    EXPECT_EQ (&p[0], &p.mode);
    EXPECT_EQ (&p[12], &p.bass);
    EXPECT_EQ (&p[18], &p.monobass);
    EXPECT_EQ (&p[24], &p.duckon);
}
