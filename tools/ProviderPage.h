#pragma once

#include <map>
#include <string>
#include <vector>

namespace tools {

// The local provider's authorization page: the request's parameters carried in hidden fields, the
// account, name and e-mail the person types, an optional profile image to pick, and the two
// answers, posted back to `action`.
std::string authorizationPage(const std::string& providerName, const std::string& action,
                              const std::map<std::string, std::string>& parameters,
                              const std::vector<std::string>& pictures);
// A page that says what is wrong with a request that cannot be answered by a redirect.
std::string errorPage(const std::string& title, const std::string& text);

}  // namespace tools
