#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A state block in the framework's layout around any text, as another writer
// might frame it: "VC2!", the length, the text, a zero byte.
inline juce::MemoryBlock rawBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int)text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
