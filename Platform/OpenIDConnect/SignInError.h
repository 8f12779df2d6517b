#pragma once

#include <string>

namespace platform::openidconnect {

// Why a sign-in did not give a user: the person cancelled it (or refused access in the provider's
// page), the app has no settings for the provider, or something failed on the way (the provider
// could not be reached, answered something unusable, or its ID token was refused).
struct SignInError {
    enum class Kind { cancelled, notConfigured, failed };

    Kind kind = Kind::failed;
    // Readable, for a console line; for notConfigured only the reason, which the service that
    // signs in puts after its own name.
    std::string description;
};

}  // namespace platform::openidconnect
