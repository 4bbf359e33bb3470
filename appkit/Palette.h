#pragma once

// The product's colours, shared by the kit's widgets and the editor's. One
// constant per value: where two roles would hold the same colour, one serves.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui::palette
{

inline const juce::Colour accent { 0xFF9778FF };
inline const juce::Colour accentLight { 0xFFB9A6FF };
inline const juce::Colour warn { 0xFFFF8A3D };
inline const juce::Colour markLilac { 0xFFAC93FF };

inline const juce::Colour bgDeep { 0xFF0B0B11 };
inline const juce::Colour bgPanel { 0xFF111119 };
inline const juce::Colour bgRaised { 0xFF191926 };
inline const juce::Colour bgWell { 0xFF08080D };

inline const juce::Colour accentWash { 0x1F9778FF }; // accent at alpha 0.12
inline const juce::Colour accentEdge { 0x3D9778FF }; // accent at alpha 0.24

inline const juce::Colour text { 0xFFDEDDE8 };
inline const juce::Colour textDim { 0x99FFFFFF };
inline const juce::Colour textFaint { 0x5CFFFFFF };

inline const juce::Colour greyLilac { 0xFFB8B4C8 };
inline const juce::Colour cyan { 0xFF4DD0E1 };
inline const juce::Colour pink { 0xFFF06292 };
inline const juce::Colour green { 0xFF62D2A2 };
inline const juce::Colour clipRed { 0xFFFF6B6B };

} // namespace reverb::ui::palette
