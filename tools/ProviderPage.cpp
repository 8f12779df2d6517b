/*
 * Builds the local sign-in provider's two HTML pages as single strings. authorizationPage renders
 * a form that posts back to the given action, with the request's parameters as hidden fields, the
 * typed identity fields, an optional picture choice and approve or cancel buttons. errorPage
 * renders only a title and a sentence. Both pages embed the same inline style sheet, and every
 * value the caller supplies passes through htmlEscaped before it reaches the markup.
 */
#include "tools/ProviderPage.h"

#include "tools/HtmlText.h"

namespace tools {

namespace {

// One inline style sheet is shared by both pages, so they look alike and neither needs a separate
// stylesheet request.
constexpr const char* style =
    "body{font:15px/1.4 system-ui,sans-serif;background:#f4f4f6;color:#1d1d1f;margin:0}"
    "main{max-width:420px;margin:40px auto;background:#fff;border-radius:14px;padding:22px;"
    "box-shadow:0 2px 8px rgba(0,0,0,.1)}h1{font-size:20px;margin:0 0 4px}p{color:#6e6e73;margin:0 0 14px}"
    "label{display:block;font-size:13px;color:#6e6e73;margin:10px 0 3px}"
    ".hint{font-size:12px;color:#6e6e73;margin:3px 0 0}"
    "input[type=text],input[type=email]{width:100%;box-sizing:border-box;font:inherit;padding:8px;"
    "border:1px solid #d8d8dc;border-radius:8px}.pictures{display:flex;flex-wrap:wrap;gap:8px}"
    ".pictures label{margin:0;color:inherit}.pictures img{width:48px;height:48px;border-radius:50%;"
    "vertical-align:middle}.buttons{display:flex;gap:10px;margin-top:18px}"
    "button{font:inherit;padding:8px 16px;border-radius:18px;border:1px solid #0a66d8;cursor:pointer}"
    "button.approve{background:#0a66d8;color:#fff}button.cancel{background:#fff;color:#0a66d8}";

}  // namespace

std::string authorizationPage(const std::string& providerName, const std::string& action,
                              const std::map<std::string, std::string>& parameters,
                              const std::vector<std::string>& pictures) {
    std::string html = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Sign in with " + htmlEscaped(providerName) + "</title><style>" + style +
                       "</style></head><body><main><h1>Sign in with " + htmlEscaped(providerName) +
                       "</h1><p>This machine's stand-in for the sign-in service: type who you are, then approve or "
                       "cancel.</p>"
                       "<form method=\"post\" action=\"" + htmlEscaped(action) + "\">";
    // Only these eight names are carried over, always in this order, and any other entry of
    // parameters is dropped; a missing name is still emitted with an empty value, so the form
    // always posts the same set of fields.
    for (const char* name : {"response_type", "client_id", "redirect_uri", "scope", "state", "nonce",
                             "code_challenge", "code_challenge_method"}) {
        const auto found = parameters.find(name);
        html += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
                htmlEscaped(found == parameters.end() ? std::string() : found->second) + "\">";
    }
    html += "<label for=\"name\">Name</label><input type=\"text\" id=\"name\" name=\"name\" autocomplete=\"off\">"
            "<label for=\"email\">E-mail</label><input type=\"email\" id=\"email\" name=\"email\" "
            "autocomplete=\"off\">"
            "<label for=\"account\">Account (optional)</label><input type=\"text\" id=\"account\" "
            "name=\"account\" autocomplete=\"off\"><div class=\"hint\">The same account always gets the same user "
            "id. Empty: the e-mail is the account, else the name. To come back as a user without sharing a name or an "
            "e-mail, type only their account or e-mail here.</div>";
    // With no pictures the whole group is left out, and the posted form then has no picture field
    // at all.
    if (!pictures.empty()) {
        // The empty-valued "none" choice comes first and is checked, so submitting without
        // choosing an image posts an empty picture value.
        html += "<label>Profile image</label><div class=\"pictures\"><label><input type=\"radio\" name=\"picture\" "
                "value=\"\" checked> none</label>";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // Ids start one past the vector index, so three pictures get picture1, picture2 and
            // picture3; each radio's value is the same URL that its img shows.
            html += "<label><input type=\"radio\" name=\"picture\" id=\"picture" + std::to_string(i + 1) +
                    "\" value=\"" + htmlEscaped(pictures[i]) + "\"> <img alt=\"\" src=\"" + htmlEscaped(pictures[i]) +
                    "\"></label>";
        }
        html += "</div>";
    }
    // Both buttons share the name decision, so the submitted form carries the value of whichever
    // button was pressed.
    html += "<div class=\"buttons\"><button class=\"approve\" id=\"approve\" name=\"decision\" value=\"approve\">"
            "Approve</button><button class=\"cancel\" id=\"cancel\" name=\"decision\" value=\"cancel\">Cancel"
            "</button></div></form></main></body></html>";
    return html;
}

// Unlike the authorization page, this page has no viewport meta tag, and the title appears in both
// the head and the heading.
std::string errorPage(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + htmlEscaped(title) +
           "</title><style>" + style + "</style></head><body><main><h1>" + htmlEscaped(title) + "</h1><p>" +
           htmlEscaped(text) + "</p></main></body></html>";
}

}  // namespace tools
