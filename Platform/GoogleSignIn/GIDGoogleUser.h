#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform::googlesignin {

// The profile a Google sign-in shares when the e-mail was granted.
class GIDProfileData {
public:
    GIDProfileData(std::string name, std::string email, std::optional<std::string> imageURL)
        : name_(std::move(name)), email_(std::move(email)), imageURL_(std::move(imageURL)) {}

    const std::string& name() const { return name_; }
    const std::string& email() const { return email_; }
    bool hasImage() const { return imageURL_.has_value(); }
    // The profile image at `dimension` pixels on each side ("sz" in the query), or nothing when
    // the profile has no image.
    std::optional<std::string> imageURL(unsigned dimension) const;

private:
    std::string name_;
    std::string email_;
    std::optional<std::string> imageURL_;
};

// The signed-in Google user, from the provider's verified ID token.
struct GIDGoogleUser {
    std::optional<std::string> userID;
    std::optional<GIDProfileData> profile;
};

struct GIDSignInResult {
    std::shared_ptr<GIDGoogleUser> user;
};

// Why a Google sign-in did not give a user.
struct GIDSignInError {
    enum class Code { unknown = -1, keychain = -2, hasNoAuthInKeychain = -4, canceled = -5 };

    Code code = Code::unknown;
    std::string message;

    const std::string& localizedDescription() const { return message; }
};

}  // namespace platform::googlesignin
