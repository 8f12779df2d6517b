// pravix-store-writer DATA_DIR ROUND: opens the user defaults and the favourites of the workload
// bundle in DATA_DIR and writes the workload of StoreWorkload.h until it is killed, acknowledging
// each operation on descriptor 3. The app's console lines go to standard output.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Foundation/UserDefaults.h"
#include "Pravix/Features/FavouritesManager.h"
#include "tests/stores/StoreWorkload.h"

namespace {

void acknowledge(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(pravix::stores::acknowledgementDescriptor, text.data(), text.size()) !=
        static_cast<ssize_t>(text.size())) {
        std::_Exit(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pravix::stores;
    if (argc != 3) {
        return 2;
    }
    const int round = std::atoi(argv[2]);
    platform::foundation::UserDefaults defaults(argv[1], workloadBundle);
    if (defaults.storePath().empty()) {
        return 4;  // no store could be opened: the harness reports it
    }
    pravix::FavouritesManager favourites(defaults);
    acknowledge("open");
    for (std::int64_t op = 0;; ++op) {
        if (favourites.favourites.size() >= favouritesKept) {
            favourites.removeFavourite(favourites.favourites.front()->favImageUrl);
        }
        favourites.addFavourite(favouriteURL(round, op));
        if (!defaults.set(slotValue(round, op), slotKey(op))) {
            return 5;
        }
        acknowledge(std::to_string(op));
    }
}
