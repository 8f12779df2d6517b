/*
 * Implements a local OpenID Connect provider. handle() accepts requests only below the issuer's
 * path, takes the mutex and dispatches by method and endpoint. An authorization checks the client
 * and the loopback redirect, then either shows the page or decides from the scripted mode or the
 * submitted form. An approval stores a Grant under a random one-time code and records the user's
 * credential state by subject. The token endpoint consumes that grant, checks expiry, client,
 * redirect and the PKCE verifier, and returns an ID token signed with the key made or shared at
 * construction.
 */
#include "tools/OpenIDProvider.h"

#include "tools/ProviderPage.h"

#include <cjose/cjose.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>
#include <stdexcept>

namespace tools {

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A code must be exchanged within two minutes on the steady clock. The ID token's exp is iat plus
// 600, and expires_in reports the same 600.
constexpr auto grantLifetime = 120s;
constexpr std::int64_t tokenLifetimeSeconds = 600;

// Decodes with GLib's form rules ('+' as space, percent escapes). Empty text or text GLib rejects
// yields an empty map, so every lookup falls back to an empty value.
std::map<std::string, std::string> parsedForm(const std::string& text) {
    std::map<std::string, std::string> result;
    if (text.empty()) {
        return result;
    }
    GHashTable* table = g_uri_parse_params(text.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
    if (table == nullptr) {
        return result;
    }
    GHashTableIter iter;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, &key, &value)) {
        result[static_cast<const char*>(key)] = static_cast<const char*>(value);
    }
    g_hash_table_unref(table);
    return result;
}

// No reserved characters pass and UTF-8 is not kept, so spaces, '&', '=' and non-ASCII bytes are
// percent-encoded: "a b&c" becomes "a%20b%26c".
std::string escapedQueryValue(const std::string& text) {
    gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = escaped;
    g_free(escaped);
    return result;
}

// Each byte asked for adds two hex digits from the low eight bits of one g_random_int, so
// randomText(16) gives 32 characters and randomText(8) gives 16.
std::string randomText(std::size_t bytes) {
    std::string text;
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes; ++i) {
        const guint32 value = g_random_int();
        text += digits[value & 0xF];
        text += digits[(value >> 4) & 0xF];
    }
    return text;
}

std::string sha256Hex(const std::string& text) {
    gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.c_str(), static_cast<gssize>(text.size()));
    std::string result = hex;
    g_free(hex);
    return result;
}

// Turns standard Base64 into the unpadded URL-safe form: trailing '=' is dropped, '+' becomes '-'
// and '/' becomes '_'. A 32-byte digest gives 44 Base64 characters with one '=', so 43 remain.
std::string base64url(const std::string& bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string text = encoded;
    g_free(encoded);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

// The PKCE S256 transform: the raw 32-byte digest of the verifier, not its hex text, encoded as
// base64url, the form a client sends as code_challenge.
std::string s256(const std::string& verifier) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    return base64url(std::string(reinterpret_cast<const char*>(digest), length));
}

bool isLoopbackRedirect(const std::string& uri) {
    static const std::regex loopback(R"(^http://(127\.0\.0\.1|\[::1\]|localhost):[0-9]{1,5}(/[^?#\s]*)?$)");
    return std::regex_match(uri, loopback);
}

// Compares whole space-separated tokens: "openid email" contains "email" but not "mail". The loop
// runs through start == scope.size(), so the last token, which ends at the string's end, is
// compared too.
bool hasScope(const std::string& scope, const std::string& wanted) {
    std::size_t start = 0;
    while (start <= scope.size()) {
        const std::size_t end = std::min(scope.find(' ', start), scope.size());
        if (scope.compare(start, end - start, wanted) == 0 && end - start == wanted.size()) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

ProviderResponse json(int status, const Json& body) {
    return {status, "application/json", body.dump(), {}};
}

ProviderResponse redirect(const std::string& to) { return {302, "text/plain", "redirecting", to}; }

// Characters pass through unsigned char because std::tolower is undefined for negative values
// other than EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Each provider built this way gets its own 2048-bit RSA key, and failing to make one throws. The
// key id is 16 random hex digits, set on the key itself so the exported key set carries it.
OpenIDProvider::OpenIDProvider(ProviderStyle style, std::string issuer, std::string clientId)
    : style_(style), issuer_(std::move(issuer)), clientId_(std::move(clientId)) {
    static const std::uint8_t exponent[] = {0x01, 0x00, 0x01};
    cjose_err err{};
    key_ = cjose_jwk_create_RSA_random(2048, exponent, sizeof exponent, &err);
    if (key_ == nullptr) {
        throw std::runtime_error(std::string("cannot make a signing key: ") + (err.message ? err.message : "?"));
    }
    keyId_ = randomText(8);
    cjose_jwk_set_kid(key_, keyId_.c_str(), keyId_.size(), &err);
}

// Shares keyOwner's key by taking a new reference, which this object's destructor releases, and
// copies its key id.
OpenIDProvider::OpenIDProvider(ProviderStyle style, std::string issuer, std::string clientId,
                               const OpenIDProvider& keyOwner)
    : style_(style), issuer_(std::move(issuer)), clientId_(std::move(clientId)), keyId_(keyOwner.keyId_) {
    cjose_err err{};
    key_ = cjose_jwk_retain(keyOwner.key_, &err);
}

OpenIDProvider::~OpenIDProvider() { cjose_jwk_release(key_); }

std::string OpenIDProvider::basePath() const {
    const auto scheme = issuer_.find("://");
    const auto slash = issuer_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : issuer_.substr(slash);
}

void OpenIDProvider::approveAutomatically(ProviderUser user) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::approve;
    scriptedUser_ = std::move(user);
}

void OpenIDProvider::cancelAutomatically() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::cancel;
}

void OpenIDProvider::showPage() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::page;
}

void OpenIDProvider::setPictureChoices(std::vector<std::string> pictures) {
    std::lock_guard lock(mutex_);
    pictures_ = std::move(pictures);
}

std::size_t OpenIDProvider::decisions() const {
    std::lock_guard lock(mutex_);
    return decisions_;
}

// The prefix includes the trailing "/", so "/oidc/apple2" is not claimed for base "/oidc/apple".
// Every claimed path gets an answer, a 404 for an unknown endpoint, and the mutex is held while
// that answer is built.
std::optional<ProviderResponse> OpenIDProvider::handle(const ProviderRequest& request) {
    const std::string base = basePath();
    if (request.path.rfind(base + "/", 0) != 0) {
        return std::nullopt;
    }
    const std::string endpoint = request.path.substr(base.size());
    std::lock_guard lock(mutex_);
    if (request.method == "GET" && endpoint == "/.well-known/openid-configuration") {
        return discovery();
    }
    if (request.method == "GET" && endpoint == "/jwks") {
        return ProviderResponse{200, "application/json", keySetJson(), {}};
    }
    if (request.method == "GET" && endpoint == "/authorize") {
        return authorize(parsedForm(request.query), false);
    }
    // The page's form posts the parameters back in the body together with a decision, which marks
    // the request as submitted.
    if (request.method == "POST" && endpoint == "/authorize") {
        return authorize(parsedForm(request.body), true);
    }
    if (request.method == "POST" && endpoint == "/token") {
        return token(parsedForm(request.body));
    }
    // Only the Apple style has this endpoint; a Google-style provider answers it with the 404
    // below.
    if (request.method == "GET" && endpoint == "/credential-state" && style_ == ProviderStyle::apple) {
        return credentialState(parsedForm(request.query));
    }
    return ProviderResponse{404, "text/plain", "not found", {}};
}

ProviderResponse OpenIDProvider::discovery() const {
    Json document = {{"issuer", issuer_},
                     {"authorization_endpoint", issuer_ + "/authorize"},
                     {"token_endpoint", issuer_ + "/token"},
                     {"jwks_uri", issuer_ + "/jwks"},
                     {"response_types_supported", {"code"}},
                     {"subject_types_supported", {"public"}},
                     {"id_token_signing_alg_values_supported", {"RS256"}},
                     {"code_challenge_methods_supported", {"S256"}},
                     {"token_endpoint_auth_methods_supported", {"none"}}};
    document["scopes_supported"] = style_ == ProviderStyle::apple ? Json{"openid", "name", "email"}
                                                                  : Json{"openid", "profile", "email"};
    if (style_ == ProviderStyle::apple) {
        document["credential_state_endpoint"] = issuer_ + "/credential-state";
    }
    return json(200, document);
}

ProviderResponse OpenIDProvider::authorize(const std::map<std::string, std::string>& parameters, bool submitted) {
    const auto value = [&](const char* name) {
        const auto found = parameters.find(name);
        return found == parameters.end() ? std::string() : found->second;
    };
    const std::string redirectURI = value("redirect_uri");
    // Nothing is sent to an address that is not one of this machine's loopback listeners.
    if (value("client_id") != clientId_ || !isLoopbackRedirect(redirectURI)) {
        return {400, "text/html; charset=utf-8",
                errorPage("This sign-in request is not valid", "Unknown client, or a redirect that is not a loopback "
                                                               "address of this machine."),
                {}};
    }
    const std::string separator = redirectURI.find('?') == std::string::npos ? "?" : "&";
    const std::string state = "&state=" + escapedQueryValue(value("state"));
    // Requires the code flow, a non-empty S256 challenge and the openid scope. The state is echoed
    // even when empty, as "&state=".
    if (value("response_type") != "code" || value("code_challenge_method") != "S256" ||
        value("code_challenge").empty() || !hasScope(value("scope"), "openid")) {
        return redirect(redirectURI + separator + "error=invalid_request" + state);
    }
    // Copies are taken so a submitted form overrides the scripted mode and user for this request
    // only.
    Mode mode = mode_;
    ProviderUser user = scriptedUser_;
    if (submitted) {
        mode = value("decision") == "approve" ? Mode::approve : Mode::cancel;
        user = ProviderUser{trimmed(value("account")), trimmed(value("name")), trimmed(value("email")),
                            value("picture"), {}};
    }
    // Showing the page is not a decision, so decisions_ counts only approvals and cancellations.
    if (mode == Mode::page) {
        return page(parameters);
    }
    ++decisions_;
    if (mode == Mode::cancel) {
        return redirect(redirectURI + separator + "error=access_denied" + state);
    }
    // The grant keeps everything the token request must repeat, plus an expiry two minutes from
    // now.
    const std::string code = randomText(16);
    grants_[code] = Grant{clientId_, redirectURI, value("code_challenge"), value("nonce"), value("scope"), user,
                          std::chrono::steady_clock::now() + grantLifetime};
    const std::string subject = subjectFor(user);
    // The state is recorded by subject, so a later approval of the same account overwrites it.
    states_[subject] = user.credentialState.empty() ? "authorized" : user.credentialState;
    return redirect(redirectURI + separator + "code=" + code + state);
}

// Checks grant type, then finds the code's grant, then expiry, client id and redirect, and finally
// the PKCE verifier against the stored challenge.
ProviderResponse OpenIDProvider::token(const std::map<std::string, std::string>& form) {
    const auto value = [&](const char* name) {
        const auto found = form.find(name);
        return found == form.end() ? std::string() : found->second;
    };
    if (value("grant_type") != "authorization_code") {
        return json(400, {{"error", "unsupported_grant_type"}});
    }
    const auto found = grants_.find(value("code"));
    if (found == grants_.end()) {
        return json(400, {{"error", "invalid_grant"}, {"error_description", "unknown or used code"}});
    }
    // Copied before erasing, since erase invalidates found. The grant is removed before the
    // remaining checks, so a failed exchange cannot be retried with the same code.
    const Grant grant = found->second;
    grants_.erase(found);  // a code is good for one exchange, right or wrong
    if (std::chrono::steady_clock::now() > grant.expires) {
        return json(400, {{"error", "invalid_grant"}, {"error_description", "the code has expired"}});
    }
    if (value("client_id") != grant.clientId || value("redirect_uri") != grant.redirectURI) {
        return json(400, {{"error", "invalid_grant"}, {"error_description", "another client or redirect"}});
    }
    if (s256(value("code_verifier")) != grant.challenge) {
        return json(400, {{"error", "invalid_grant"}, {"error_description", "the code verifier does not match"}});
    }
    return json(200, {{"access_token", randomText(16)},
                      {"token_type", "Bearer"},
                      {"expires_in", tokenLifetimeSeconds},
                      {"id_token", idToken(grant)}});
}

// Answers the state recorded by the latest approval for user_id, or "notFound" when that subject
// was never approved.
ProviderResponse OpenIDProvider::credentialState(const std::map<std::string, std::string>& query) const {
    const auto client = query.find("client_id");
    const auto user = query.find("user_id");
    if (client == query.end() || client->second != clientId_ || user == query.end()) {
        return json(400, {{"error", "invalid_request"}});
    }
    const auto state = states_.find(user->second);
    return json(200, {{"state", state == states_.end() ? "notFound" : state->second}});
}

ProviderResponse OpenIDProvider::page(const std::map<std::string, std::string>& parameters) const {
    return {200, "text/html; charset=utf-8",
            authorizationPage(style_ == ProviderStyle::apple ? "Apple" : "Google", issuer_ + "/authorize", parameters,
                              style_ == ProviderStyle::google ? pictures_ : std::vector<std::string>{}),
            {}};
}

std::string OpenIDProvider::issuerPath(const std::string& issuer) {
    const auto scheme = issuer.find("://");
    const auto path = issuer.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? std::string("/") : issuer.substr(path);
}

std::string OpenIDProvider::subjectFor(const ProviderUser& user) const {
    std::string account = lower(trimmed(user.account));
    if (account.empty()) {
        account = lower(trimmed(user.email));
    }
    if (account.empty()) {
        account = lower(trimmed(user.name));
    }
    // The issuer's path names the provider; its host and port are where this run happens to serve,
    // and the same account keeps its id wherever that is.
    const std::string hash = sha256Hex(issuerPath(issuer_) + "\n" + (account.empty() ? "anonymous" : account));
    if (style_ == ProviderStyle::apple) {
        // The form of an Apple user identifier: six digits, 32 hexadecimal digits, four digits.
        const auto digits = [&](std::size_t from, std::size_t count) {
            std::string out;
            for (std::size_t i = 0; i < count; ++i) {
                out += static_cast<char>('0' + std::stoi(hash.substr(from + i, 1), nullptr, 16) % 10);
            }
            return out;
        };
        return "000" + digits(0, 3) + "." + hash.substr(8, 32) + "." + digits(40, 4);
    }
    // "1" followed by digits from the first 20 hash characters: 21 digits in all.
    std::string number = "1";
    for (std::size_t i = 0; number.size() < 21; ++i) {
        number += static_cast<char>('0' + std::stoi(hash.substr(i, 1), nullptr, 16) % 10);
    }
    return number;
}

// iat, auth_time and exp are wall-clock seconds, unlike the grant's steady-clock expiry.
std::string OpenIDProvider::idToken(const Grant& grant) const {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    Json claims = {{"iss", issuer_},     {"aud", grant.clientId},   {"sub", subjectFor(grant.user)},
                   {"iat", now},         {"exp", now + tokenLifetimeSeconds}, {"auth_time", now}};
    if (!grant.nonce.empty()) {
        claims["nonce"] = grant.nonce;
    }
    const auto& user = grant.user;
    // Splits at the first space: "Ada King Lovelace" gives "Ada" and "King Lovelace". A name
    // without a space has no family part.
    const std::string given = user.name.substr(0, user.name.find(' '));
    const std::string family =
        user.name.find(' ') == std::string::npos ? std::string() : trimmed(user.name.substr(user.name.find(' ')));
    // The Apple style sends email_verified as the string "true"; the Google style sends a JSON
    // boolean.
    if (hasScope(grant.scope, "email") && !user.email.empty()) {
        claims["email"] = user.email;
        if (style_ == ProviderStyle::apple) {
            claims["email_verified"] = "true";
        } else {
            claims["email_verified"] = true;
        }
    }
    if (style_ == ProviderStyle::apple && hasScope(grant.scope, "name") && !user.name.empty()) {
        claims["given_name"] = given;
        if (!family.empty()) {
            claims["family_name"] = family;
        }
    }
    // azp is always sent for this style. The name and picture claims need the profile scope and a
    // non-empty value.
    if (style_ == ProviderStyle::google) {
        claims["azp"] = grant.clientId;
        if (hasScope(grant.scope, "profile")) {
            if (!user.name.empty()) {
                claims["name"] = user.name;
                claims["given_name"] = given;
                if (!family.empty()) {
                    claims["family_name"] = family;
                }
            }
            if (!user.picture.empty()) {
                claims["picture"] = user.picture;
            }
        }
    }
    return sign(claims.dump());
}

// Any cjose failure leaves compact empty, so the caller gets an empty string. The exported text is
// copied before the JWS is released.
std::string OpenIDProvider::sign(const std::string& claimsJson, const std::optional<std::string>& kid) const {
    cjose_err err{};
    cjose_header_t* header = cjose_header_new(&err);
    cjose_header_set(header, CJOSE_HDR_ALG, CJOSE_HDR_ALG_RS256, &err);
    cjose_header_set(header, CJOSE_HDR_KID, kid.value_or(keyId_).c_str(), &err);
    cjose_header_set(header, "typ", "JWT", &err);
    cjose_jws_t* jws = cjose_jws_sign(key_, header, reinterpret_cast<const std::uint8_t*>(claimsJson.data()),
                                      claimsJson.size(), &err);
    cjose_header_release(header);
    std::string compact;
    const char* serialized = nullptr;
    if (jws != nullptr && cjose_jws_export(jws, &serialized, &err)) {
        compact = serialized;
    }
    cjose_jws_release(jws);
    return compact;
}

// Only the public key is exported. If export fails, the single "keys" entry holds just use and
// alg.
std::string OpenIDProvider::keySetJson() const {
    cjose_err err{};
    char* text = cjose_jwk_to_json(key_, /*priv=*/false, &err);
    Json key = Json::parse(text != nullptr ? text : "{}", nullptr, false);
    cjose_get_dealloc()(text);
    key["use"] = "sig";
    key["alg"] = "RS256";
    return Json{{"keys", Json::array({key})}}.dump();
}

}  // namespace tools
