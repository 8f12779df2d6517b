#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JsonReader.h"
#include "Platform/Foundation/JsonWriter.h"

#include <memory>
#include <string>

namespace pravix {

// One favourite image. Entries are shared: the grid's copy of the list points at the store's
// entries, and none is changed after it was made.
struct FavouritesEntity {
    std::string favId;
    std::string favImageUrl;
    platform::foundation::Date createdDate{0.0};

    // {"favId", "favImageUrl", "createdDate"}: the date as seconds since 2001-01-01 UTC.
    void encode(platform::foundation::JsonWriter& writer) const;
    // Every member is required; other members are ignored.
    void decode(platform::foundation::JsonReader& reader);
};

using FavouritesEntityPtr = std::shared_ptr<FavouritesEntity>;

}  // namespace pravix
