// pravix-store-writer DATA_DIR ROUND: opens the user defaults and the favourites of the workload
// bundle and the document store in DATA_DIR, and writes the workload of StoreWorkload.h until it
// is killed, acknowledging each operation on descriptor 3. The app's console lines go to standard
// output.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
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
    // The engine itself, called as the database's queue calls it: each call returns once written.
    platform::firebase::SqliteDocumentStore documents(platform::firebase::Firestore::embeddedFile(argv[1]));
    if (documents.read({documentCollection, slotKey(0)}).error) {
        return 6;  // the document store does not open
    }
    acknowledge("open");
    for (std::int64_t op = 0;; ++op) {
        if (favourites.favourites.size() >= favouritesKept) {
            favourites.removeFavourite(favourites.favourites.front()->favImageUrl);
        }
        favourites.addFavourite(favouriteURL(round, op));
        if (!defaults.set(slotValue(round, op), slotKey(op))) {
            return 5;
        }
        if (documents.set({documentCollection, slotKey(op)}, slotDocument(round, op))) {
            return 7;
        }
        acknowledge(std::to_string(op));
    }
}
