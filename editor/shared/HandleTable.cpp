#include "editor/shared/HandleTable.h"

namespace reverb::params
{
const std::array<const char*, 13> HandleTable::ids { "lowcut",   "cutslope", "lpf",     "lpfslope", "monoon",
                                                     "monobass", "deesson",  "deesslo", "deesshi",  "deessthr",
                                                     "cuton",    "lpfon",    "width" };

Handle& HandleTable::operator[] (std::size_t i)
{
    Handle* const rows[] = { &lowcut,  &cutslope, &lpf,      &lpfslope, &monoon, &monobass, &deesson,
                             &deesslo, &deesshi,  &deessthr, &cuton,    &lpfon,  &width };
    jassert (i < ids.size());
    return *rows[i];
}

HandleTable fillHandleTable (const std::function<Handle (const juce::String& id)>& handleFor)
{
    HandleTable table;
    for (std::size_t i = 0; i < HandleTable::ids.size(); ++i)
        table[i] = handleFor (HandleTable::ids[i]);
    return table;
}

} // namespace reverb::params
