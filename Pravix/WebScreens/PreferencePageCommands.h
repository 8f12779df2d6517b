#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the preference pages' navigations read as commands. The pages speak plain "http" to the
// bridge host (and to the sign-up, second privacy and stories hosts of the app configuration):
//   http://<bridge>/changePref/<answer>          answers, stored, then the "changePref" path command
//   http://<bridge>/changePrefFromChat/<answer>  answers from the chat, stored, screen closed
//   fixed URLs (fixedCommand)                    matched on the whole text, always cancelled
//   <any>/<command>/<argument>[/...]             path commands: changePref, plan, goals, onboarding,
//                                                skip, follow; any other third part loads in place
//   links with at most one path segment          shown in a browser view
// Main queue only (the hosts come from the app configuration).
namespace pravix::preferencePageCommands {

// The pieces of a URL's absolute text between "/" characters, empty pieces left out: the scheme
// with its colon first, then the host, then the path segments (queries and fragments stay glued to
// the piece they end).
std::vector<std::string> urlParts(std::string_view absoluteText);

// When `absoluteText` contains "http://" + the bridge host + "/" + `command` + "/", the text after
// the last occurrence of `command` + "/", still percent-encoded.
std::optional<std::string> answerText(std::string_view absoluteText, std::string_view command);

enum class FixedCommand {
    ignored,       // the stories page, rate-the-app, refresh, about:blank
    vibrate,       // haptic feedback
    termsPage,     // the terms legal page
    privacyPage,   // the privacy legal page (three URLs ask for it)
    appleSignup,
    googleSignup,
};

// The fixed URL that the whole text equals exactly, if any.
std::optional<FixedCommand> fixedCommand(std::string_view absoluteText);

// Legal-page paths on the bridge host, followed by the common page query.
inline constexpr const char* termsPagePath = "/wellness/terms.php?";
inline constexpr const char* privacyPagePath = "/wellness/privacy.php?";

}  // namespace pravix::preferencePageCommands
