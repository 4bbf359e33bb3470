#pragma once

// The shared look of the kit and the editor: the palette, the colour rules,
// the two typefaces and the text helpers.

#include "appkit/Apostrophes.h"
#include "appkit/ColourRules.h"
#include "appkit/Palette.h"
#include "appkit/TrackedText.h"
#include "appkit/Typefaces.h"
