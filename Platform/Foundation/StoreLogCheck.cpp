/*
 * Judges the SQLite write-ahead log beside a store file from raw bytes alone. readLog walks the
 * log's header and frames with one running Checksum and keeps only what a commit frame sealed: the
 * page size, the committed frame count and the last committed page 1's application id.
 * readMainHeader reads the same facts from the store's 100-byte header, and inspect compares the
 * two to pick a Verdict.
 */
#include "Platform/Foundation/StoreLogCheck.h"

#include <array>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace platform::foundation {

namespace {

constexpr std::size_t walHeaderBytes = 32;
constexpr std::size_t frameHeaderBytes = 24;
constexpr std::uint32_t walMagic = 0x377f0682;  // the low bit tells the checksums' word order
constexpr std::uint32_t walFormatVersion = 3007000;
constexpr std::size_t applicationIdOffset = 68;

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[3]} << 24) | (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[1]} << 8) |
           std::uint32_t{bytes[0]};
}

// The log's running checksum: pairs of 32-bit words, in the byte order the magic number names.
struct Checksum {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    bool bigEndianWords = true;

    // Takes 8 bytes per step as two words, and s1 adds the s0 just updated: from zero, the words 1
    // and 2 give s0 = 1 and s1 = 3. Any tail under 8 bytes is skipped, and every size passed here
    // is a multiple of 8.
    void add(const unsigned char* bytes, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            std::uint32_t first = bigEndianWords ? bigEndian32(bytes + i) : littleEndian32(bytes + i);
            std::uint32_t second = bigEndianWords ? bigEndian32(bytes + i + 4) : littleEndian32(bytes + i + 4);
            s0 += first + s1;
            s1 += second + s0;
        }
    }
};

// The facts of the main file that a log must agree with.
struct MainHeader {
    std::uint32_t pageSize = 0;
    std::uint32_t applicationId = 0;
};

std::optional<MainHeader> readMainHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::nullopt;
    }
    static constexpr char magic[] = "SQLite format 3";
    if (!std::equal(magic, magic + sizeof magic, header.begin())) {  // the terminating NUL included
        return std::nullopt;
    }
    // The 16-bit field cannot hold 65536, so a stored 1 stands for it.
    std::uint32_t pageSize = (std::uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) {
        pageSize = 65536;
    }
    // This is a power-of-two test: 4096 & 4095 is 0, while 3072 & 3071 is 2048.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return std::nullopt;
    }
    return MainHeader{pageSize, bigEndian32(header.data() + applicationIdOffset)};
}

// What the committed part of a log holds.
struct LogContents {
    bool headerValid = false;
    std::uint32_t pageSize = 0;
    std::size_t committedFrames = 0;
    std::optional<std::uint32_t> pageOneApplicationId;  // from the last committed copy of page 1
};

LogContents readLog(const std::filesystem::path& file) {
    LogContents contents;
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, walHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return contents;
    }
    const std::uint32_t magic = bigEndian32(header.data());
    const std::uint32_t pageSize = bigEndian32(header.data() + 8);
    Checksum checksum;
    // The header's first 24 bytes seed the sum, which then runs on through every frame, so each
    // frame's check depends on all earlier bytes.
    checksum.bigEndianWords = (magic & 1) != 0;
    checksum.add(header.data(), 24);
    if ((magic & ~1u) != walMagic || bigEndian32(header.data() + 4) != walFormatVersion || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || checksum.s0 != bigEndian32(header.data() + 24) ||
        checksum.s1 != bigEndian32(header.data() + 28)) {
        return contents;
    }
    contents.headerValid = true;
    contents.pageSize = pageSize;

    // Frames count while their salts are the header's and their checksums follow on; a
    // transaction counts once its commit frame (one that gives the database size) has been read.
    std::vector<unsigned char> frame(frameHeaderBytes + pageSize);
    std::size_t frames = 0;
    std::optional<std::uint32_t> pendingPageOne;
    while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
        // A frame whose salts differ from the header's ends the scan; the header's bytes 16 to 23
        // are compared with the frame's bytes 8 to 15.
        if (!std::equal(header.begin() + 16, header.begin() + 24, frame.begin() + 8)) {
            break;
        }
        checksum.add(frame.data(), 8);
        checksum.add(frame.data() + frameHeaderBytes, pageSize);
        if (checksum.s0 != bigEndian32(frame.data() + 16) || checksum.s1 != bigEndian32(frame.data() + 20)) {
            break;
        }
        ++frames;
        // Page 1 begins with the database header, so the id sits at the same offset in the frame's
        // page. It only counts once a commit frame, this one or a later one, is read.
        if (bigEndian32(frame.data()) == 1) {
            pendingPageOne = bigEndian32(frame.data() + frameHeaderBytes + applicationIdOffset);
        }
        // A nonzero database size marks a commit: if frames 1 to 5 are valid and only frame 3
        // commits, committedFrames is 3.
        if (bigEndian32(frame.data() + 4) != 0) {
            contents.committedFrames = frames;
            if (pendingPageOne) {
                contents.pageOneApplicationId = pendingPageOne;
            }
        }
    }
    return contents;
}

}  // namespace

StoreLogCheck StoreLogCheck::inspect(const std::filesystem::path& storeFile) {
    // A missing, non-regular, empty or unsizable log gives noLog before any byte is read.
    const std::filesystem::path log = storeFile.string() + "-wal";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(log, ec) || std::filesystem::file_size(log, ec) == 0 || ec) {
        return {};
    }
    const LogContents contents = readLog(log);
    const std::optional<MainHeader> main = readMainHeader(storeFile);
    if (!contents.headerValid) {
        if (!main) {
            return {Verdict::damagedStore, "neither the file nor its log can be read"};
        }
        return {Verdict::foreignLog, "the log's header is damaged"};
    }
    if (contents.committedFrames == 0) {
        return {};
    }
    if (!main) {
        return {Verdict::damagedStore, "the file is damaged beside its log"};
    }
    if (contents.pageSize != main->pageSize) {
        return {Verdict::foreignLog, "the log's page size is not the file's"};
    }
    // With a nonzero tag, a log whose committed frames never rewrote page 1 has no
    // pageOneApplicationId. It compares unequal and is called foreign.
    if (main->applicationId != 0 && contents.pageOneApplicationId != main->applicationId) {
        return {Verdict::foreignLog, "the log belongs to another database"};
    }
    return {Verdict::ownLog, {}};
}

}  // namespace platform::foundation
