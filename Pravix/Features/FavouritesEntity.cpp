/*
 * Converts one favourite to and from its JSON object, with the date carried as a plain number of
 * seconds since the reference date.
 */
#include "Pravix/Features/FavouritesEntity.h"

namespace pravix {

void FavouritesEntity::encode(platform::foundation::JsonWriter& writer) const {
    writer.field("favId", favId);
    writer.field("favImageUrl", favImageUrl);
    // Written as a double so that decode can rebuild the same Date from it.
    writer.field("createdDate", createdDate.timeIntervalSinceReferenceDate());
}

void FavouritesEntity::decode(platform::foundation::JsonReader& reader) {
    reader.required("favId", favId);
    reader.required("favImageUrl", favImageUrl);
    double seconds = 0;
    reader.required("createdDate", seconds);
    createdDate = platform::foundation::Date(seconds);
}

}  // namespace pravix
