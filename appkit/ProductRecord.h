#pragma once

// The identity of a product, shared by the brand mark, the update checker and
// the version badge. The product hands its own record to the kit.

#include <cstdint>
#include <string_view>

namespace quorvane::appkit
{

struct ProductRecord
{
    std::string_view makerName;
    std::string_view productName;
    std::string_view productId;
    std::string_view productPage; // the product's web page
    std::string_view releaseId;   // the product's id at the update service
    std::string_view sourceId;    // sent by the update checker; "from" of the support link
    std::uint32_t accentColour = 0xFF9778FF;
    std::string_view makerSite; // "https://" and the host; the update service answers there
};

} // namespace quorvane::appkit
