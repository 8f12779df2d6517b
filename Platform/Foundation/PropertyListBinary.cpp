/*
 * Writes a PropertyList in the tagged byte form the header lays out, and reads it back strictly.
 * encodeInto walks the value recursively, appending a one-byte tag and then its payload. Reader
 * consumes the input through one offset that every primitive read advances. A failing step returns
 * empty all the way up the recursion, and the reader keeps only the first error message. decode
 * also requires the reader to stop exactly at the end, and withinDepthLimit lets a writer check
 * beforehand that decode will accept a value's nesting.
 */
#include "Platform/Foundation/PropertyListBinary.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::foundation {

namespace {

// Least significant byte first: 0x0102 is written as 02 01 00 00 00 00 00 00.
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A length prefix and then the raw bytes, shared by strings, data and dictionary keys, so
// Reader::chunk reads all three.
void putBytes(std::string& out, const void* bytes, std::size_t size) {
    putU64(out, size);
    out.append(static_cast<const char*>(bytes), size);
}

void encodeInto(std::string& out, const PropertyList& value) {
    switch (value.kind()) {
    case PropertyList::Kind::String: {
        const std::string& text = *value.stringIf();
        out.push_back('s');
        putBytes(out, text.data(), text.size());
        break;
    }
    case PropertyList::Kind::Integer:
        out.push_back('i');
        // A negative integer is stored as its two's-complement bit pattern and cast back on
        // reading, so -1 round-trips as eight 0xFF bytes.
        putU64(out, static_cast<std::uint64_t>(*value.asInteger()));
        break;
    case PropertyList::Kind::Double:
        out.push_back('d');
        // The raw bit pattern, so -0.0 and NaN payloads come back unchanged.
        putU64(out, std::bit_cast<std::uint64_t>(*value.asDouble()));
        break;
    case PropertyList::Kind::Bool:
        out.push_back('b');
        out.push_back(*value.asBool() ? '\1' : '\0');
        break;
    case PropertyList::Kind::Data: {
        const PropertyList::Data& bytes = *value.dataIf();
        out.push_back('D');
        putBytes(out, bytes.data(), bytes.size());
        break;
    }
    case PropertyList::Kind::Array:
        out.push_back('a');
        putU64(out, value.arrayIf()->size());
        for (const PropertyList& item : *value.arrayIf()) {
            encodeInto(out, item);
        }
        break;
    case PropertyList::Kind::Dictionary:
        out.push_back('m');
        putU64(out, value.dictionaryIf()->size());
        // Entries come out in std::map key order, so equal dictionaries always encode to equal
        // bytes.
        for (const auto& [key, item] : *value.dictionaryIf()) {
            putBytes(out, key.data(), key.size());
            encodeInto(out, item);
        }
        break;
    }
}

// Holds a reference to the input, which must outlive the reader; decode keeps both on its stack.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}

    // `depth`: how many arrays and dictionaries hold the value.
    std::optional<PropertyList> value(int depth) {
        // Kept so that an unknown-tag message names the tag's own position rather than the one
        // after it.
        std::size_t tagAt = offset_;
        auto tag = byte();
        if (!tag) {
            return std::nullopt;
        }
        // Checked before any count is read. With a maxDepth of 2, an outer array (depth 0) and an
        // inner one (depth 1) pass, while a third array inside them (depth 2) is refused.
        if ((*tag == 'a' || *tag == 'm') && depth >= PropertyListBinary::maxDepth) {
            return fail("nesting deeper than " + std::to_string(PropertyListBinary::maxDepth));
        }
        switch (*tag) {
        case 's': {
            auto text = chunk();
            return text ? std::optional<PropertyList>(std::move(*text)) : std::nullopt;
        }
        case 'i': {
            auto raw = u64();
            return raw ? std::optional<PropertyList>(static_cast<std::int64_t>(*raw)) : std::nullopt;
        }
        case 'd': {
            auto raw = u64();
            return raw ? std::optional<PropertyList>(std::bit_cast<double>(*raw)) : std::nullopt;
        }
        case 'b': {
            auto flag = byte();
            if (!flag) {
                return std::nullopt;
            }
            // Only 0 and 1 are accepted, so each bool has exactly one encoding; tagAt + 1 is the
            // position of this byte.
            if (*flag > 1) {
                return fail("bool byte " + std::to_string(*flag) + " at " + std::to_string(tagAt + 1));
            }
            return PropertyList(*flag == 1);
        }
        case 'D': {
            auto bytes = chunk();
            if (!bytes) {
                return std::nullopt;
            }
            return PropertyList(PropertyList::Data(bytes->begin(), bytes->end()));
        }
        case 'a': {
            auto count = count64();
            if (!count) {
                return std::nullopt;
            }
            PropertyList::Array items;
            // count64 has already bounded the count by the bytes left, and each item takes at
            // least one byte, so a corrupt count fails soon instead of looping long.
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto item = value(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                items.push_back(std::move(*item));
            }
            return PropertyList(std::move(items));
        }
        case 'm': {
            auto count = count64();
            if (!count) {
                return std::nullopt;
            }
            PropertyList::Dictionary entries;
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto key = chunk();
                if (!key) {
                    return std::nullopt;
                }
                auto item = value(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                // The encoder never writes a key twice because map keys are unique, so a repeat
                // means bad input. offset_ here points just past the repeated entry's value.
                if (!entries.emplace(std::move(*key), std::move(*item)).second) {
                    return fail("repeated dictionary key before " + std::to_string(offset_));
                }
            }
            return PropertyList(std::move(entries));
        }
        default:
            return fail("unknown tag " + std::to_string(*tag) + " at " + std::to_string(tagAt));
        }
    }

    bool atEnd() const { return offset_ == bytes_.size(); }
    std::size_t offset() const { return offset_; }
    const std::string& error() const { return error_; }

private:
    // Returns nullopt_t so that it converts into whichever optional the caller returns; a later
    // message never replaces the first.
    std::nullopt_t fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return std::nullopt;
    }

    std::optional<std::uint8_t> byte() {
        if (offset_ >= bytes_.size()) {
            return fail("unexpected end at " + std::to_string(offset_));
        }
        return static_cast<std::uint8_t>(bytes_[offset_++]);
    }

    std::optional<std::uint64_t> u64() {
        // Compares against the bytes remaining instead of adding 8 to the offset, which cannot
        // overflow. offset_ never passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - offset_ < 8) {
            return fail("unexpected end at " + std::to_string(offset_));
        }
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[offset_ + static_cast<std::size_t>(i)]))
                     << (8 * i);
        }
        offset_ += 8;
        return value;
    }

    // A count of items: each item takes at least one byte, which bounds what a corrupt count can
    // make us reserve or loop over.
    std::optional<std::uint64_t> count64() {
        std::size_t at = offset_;
        auto count = u64();
        // Example: with 10 bytes left, a count of 11 fails here before any loop begins.
        if (count && *count > bytes_.size() - offset_) {
            return fail("count " + std::to_string(*count) + " at " + std::to_string(at) + " past the end");
        }
        return count;
    }

    std::optional<std::string> chunk() {
        std::size_t at = offset_;
        auto size = u64();
        if (!size) {
            return std::nullopt;
        }
        // Checked before the size is narrowed to size_t, so a huge length is refused rather than
        // truncated.
        if (*size > bytes_.size() - offset_) {
            return fail("length " + std::to_string(*size) + " at " + std::to_string(at) + " past the end");
        }
        std::string result = bytes_.substr(offset_, static_cast<std::size_t>(*size));
        offset_ += static_cast<std::size_t>(*size);
        return result;
    }

    const std::string& bytes_;
    std::size_t offset_ = 0;
    std::string error_;
};

// Containers below `value`, which is `depth` deep itself; stops once past the limit.
bool withinDepth(const PropertyList& value, int depth) {
    // `depth` is the level of `value` itself when it is a container: the limit admits maxDepth
    // levels, the same ones Reader::value accepts.
    if (const auto* items = value.arrayIf()) {
        if (depth > PropertyListBinary::maxDepth) {
            return false;
        }
        return std::all_of(items->begin(), items->end(),
                           [depth](const PropertyList& item) { return withinDepth(item, depth + 1); });
    }
    if (const auto* entries = value.dictionaryIf()) {
        if (depth > PropertyListBinary::maxDepth) {
            return false;
        }
        return std::all_of(entries->begin(), entries->end(),
                           [depth](const auto& entry) { return withinDepth(entry.second, depth + 1); });
    }
    return true;
}

}  // namespace

// Starts at 1 because a top-level container is the first level. This matches decode, which starts
// at 0 because it counts the containers around a value.
bool PropertyListBinary::withinDepthLimit(const PropertyList& value) { return withinDepth(value, 1); }

std::string PropertyListBinary::encode(const PropertyList& value) {
    std::string out;
    encodeInto(out, value);
    return out;
}

void PropertyListBinary::encode(const PropertyList& value, std::string& out) {
    out.clear();
    encodeInto(out, value);
}

std::optional<PropertyList> PropertyListBinary::decode(const std::string& bytes, std::string* error) {
    Reader reader(bytes);
    // 0: the top-level value sits in no container.
    std::optional<PropertyList> value = reader.value(0);
    // A complete value followed by more bytes is refused. The reader recorded no error in this
    // case, so the message is built here.
    if (value && !reader.atEnd()) {
        value.reset();
        if (error != nullptr) {
            *error = "trailing bytes at " + std::to_string(reader.offset());
        }
        return value;
    }
    // Reader::error is set by whichever step failed first, so it names what went wrong and where.
    if (!value && error != nullptr) {
        *error = reader.error();
    }
    return value;
}

}  // namespace platform::foundation
