#include "editor/shared/HandleTable.h"

namespace reverb::params
{
namespace
{
struct Row
{
    const char* id;
    Handle HandleTable::*member;
};

// Each handle is named after the parameter it moves.
constexpr Row rows[] = {
    { "lowcut", &HandleTable::lowcut },   { "cutslope", &HandleTable::cutslope },
    { "lpf", &HandleTable::lpf },         { "lpfslope", &HandleTable::lpfslope },
    { "monoon", &HandleTable::monoon },   { "monobass", &HandleTable::monobass },
    { "deesson", &HandleTable::deesson }, { "deesslo", &HandleTable::deesslo },
    { "deesshi", &HandleTable::deesshi }, { "deessthr", &HandleTable::deessthr },
    { "cuton", &HandleTable::cuton },     { "lpfon", &HandleTable::lpfon },
    { "width", &HandleTable::width },
};
static_assert (std::size (rows) == 13, "one row per member");
} // namespace

const std::array<const char*, 13> HandleTable::ids = [] {
    std::array<const char*, 13> result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = rows[i].id;
    return result;
}();

Handle& HandleTable::operator[] (std::size_t i)
{
    jassert (i < ids.size());
    return this->*rows[i].member;
}

HandleTable fillHandleTable (const std::function<Handle (const juce::String& id)>& handleFor)
{
    HandleTable table;
    for (std::size_t i = 0; i < HandleTable::ids.size(); ++i)
        table[i] = handleFor (HandleTable::ids[i]);
    return table;
}

} // namespace reverb::params
