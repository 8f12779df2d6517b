/*
 * Converts keys between camel case and snake case. Letter tests cover only ASCII A–Z and a–z, so
 * digits, punctuation and UTF-8 bytes pass through unchanged and never count as either case.
 */
#include "Platform/Foundation/JsonKeyConversion.h"

#include <cstddef>
#include <vector>

namespace platform::foundation {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLower(c);
    return out;
}

}  // namespace

std::string convertToSnakeCase(std::string_view key) {
    // The platform's scan: "_" before an upper-case letter that follows a lower-case letter, a
    // digit or anything else, and before the last capital of a run when a lower-case letter follows.
    enum class Status { Uppercase, Lowercase, Number };
    // Starting as Lowercase would put "_" before a leading capital; the i != 0 check prevents
    // that, so "URLProperty" begins "url".
    Status status = Status::Lowercase;
    std::string out;
    out.reserve(key.size() + 4);
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (isUpper(c)) {
            if (status == Status::Uppercase) {
                // Inside a capital run, "_" goes only before the capital a lower-case letter
                // follows. In "myURLProperty", "U" follows "y" and gets "_"; "R" and "L" get none;
                // "P" is followed by "r" and gets "_", giving "my_url_property". In "ABC" no
                // capital is followed by a lower-case letter, giving "abc".
                if (i + 1 < key.size() && isLower(key[i + 1])) {
                    out += '_';
                }
            } else if (i != 0) {
                out += '_';
            }
            status = Status::Uppercase;
            out += toLower(c);
        } else {
            // A digit sets Number, not Uppercase, so a capital after it gets "_": "version2Name"
            // becomes "version2_name".
            status = (c >= '0' && c <= '9') ? Status::Number : Status::Lowercase;
            out += c;
        }
    }
    return out;
}

std::string convertFromSnakeCase(std::string_view key) {
    if (key.empty()) {
        return {};
    }
    std::size_t first = key.find_first_not_of('_');
    // A key made only of "_" has no core and is returned unchanged.
    if (first == std::string_view::npos) {
        return std::string(key);
    }
    std::size_t last = key.find_last_not_of('_');
    // The core excludes leading and trailing "_"; those are put back unchanged when the result is
    // joined.
    std::string_view core = key.substr(first, last - first + 1);

    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    // The <= lets the piece after the last "_" be taken; next > pos drops the empty pieces that
    // doubled "_" leave, so "a__b" yields "a" and "b".
    while (pos <= core.size()) {
        std::size_t next = core.find('_', pos);
        if (next == std::string_view::npos) next = core.size();
        if (next > pos) pieces.push_back(core.substr(pos, next - pos));
        pos = next + 1;
    }

    std::string joined;
    // Without an inner "_" the core keeps its case, so "deviceId" stays "deviceId" rather than
    // being lower-cased.
    if (pieces.size() == 1) {
        joined = std::string(core);
    } else {
        joined = lowered(pieces[0]);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            std::string piece = lowered(pieces[i]);
            // Every piece is non-empty, so piece[0] exists.
            piece[0] = toUpper(piece[0]);
            joined += piece;
        }
    }
    return std::string(key.substr(0, first)) + joined + std::string(key.substr(last + 1));
}

}  // namespace platform::foundation
