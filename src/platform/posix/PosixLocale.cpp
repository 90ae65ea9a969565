#include "platform/posix/PosixLocale.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace question {

namespace {

// ------------------------------------------------------ the C library's files
//
// A category's data, in a file of its own or inside the archive: a magic
// number, the count of items, the offset of each item from the data's
// start, and the items. The codeset's name is a string item of LC_CTYPE, at
// the index the C library's own header gives it.
constexpr std::uint32_t ctypeMagic = 0x20090720 ^ LC_CTYPE;
constexpr std::uint32_t codesetItem = _NL_ITEM_INDEX(CODESET);

// The archive: a header, then a hash table of the names, each naming a
// record of where each category's data stands in the archive.
constexpr std::uint32_t archiveMagic = 0xde020109;
struct ArchiveHeader {
    std::uint32_t magic, serial;
    std::uint32_t namehashOffset, namehashUsed, namehashSize;
    std::uint32_t stringOffset, stringUsed, stringSize;
    std::uint32_t recordsOffset, recordsUsed, recordsSize;
    std::uint32_t sumhashOffset, sumhashUsed, sumhashSize;
};
struct NameHashEntry {
    std::uint32_t hashValue, nameOffset, recordOffset;
};
struct CategoryPlace {
    std::uint32_t offset, length;
};
// A record: a count of references, then each category's place.
constexpr std::size_t categoryPlaceAt = sizeof(std::uint32_t);

// The archive's hash of a name.
std::uint32_t nameHash(std::string_view name) {
    auto hash = static_cast<std::uint32_t>(name.size());
    for (const char c : name) {
        hash = (hash << 9) | (hash >> (32 - 9));
        hash += static_cast<unsigned char>(c);
    }
    return hash != 0 ? hash : ~std::uint32_t{0};
}

// A file open for the look-up, read with pread only: no mapping.
class File {
public:
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t size() const {
        struct stat status {};
        return fd_ >= 0 && fstat(fd_, &status) == 0 && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size)
                                                                          : 0;
    }

    // Exactly `count` bytes at offset, or false.
    bool read(std::uint64_t offset, void* into, std::size_t count) const {
        auto* bytes = static_cast<char*>(into);
        while (count > 0) {
            const ssize_t got = pread(fd_, bytes, count, static_cast<off_t>(offset));
            if (got <= 0) return false;
            bytes += got;
            count -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    // The text of the string that begins at offset and ends within limit bytes.
    std::optional<std::string> string(std::uint64_t offset, std::uint64_t limit) const {
        std::string text;
        char piece[64];
        while (text.size() < limit) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, limit - text.size()));
            if (!read(offset + text.size(), piece, want)) return std::nullopt;
            const void* end = std::memchr(piece, '\0', want);
            if (end != nullptr)
                return text.append(piece, static_cast<std::size_t>(static_cast<const char*>(end) - piece));
            text.append(piece, want);
        }
        return std::nullopt;
    }

private:
    int fd_;
};

// The codeset named by the LC_CTYPE data of `length` bytes at `start`.
std::optional<std::string> codesetOfData(const File& file, std::uint64_t start, std::uint64_t length) {
    std::uint32_t head[2];
    if (length < sizeof head || !file.read(start, head, sizeof head)) return std::nullopt;
    if (head[0] != ctypeMagic || head[1] <= codesetItem) return std::nullopt;
    std::uint32_t offset = 0;
    if (!file.read(start + sizeof head + codesetItem * sizeof offset, &offset, sizeof offset)) return std::nullopt;
    if (offset >= length) return std::nullopt;
    return file.string(start + offset, length - offset);
}

std::optional<std::string> codesetInDirectory(const std::string& directory, const std::string& locale) {
    const File file(directory + "/" + locale + "/LC_CTYPE");
    return codesetOfData(file, 0, file.size());
}

std::optional<std::string> codesetInArchive(const std::string& archive, const std::string& locale) {
    const File file(archive);
    const std::uint64_t size = file.size();
    ArchiveHeader header{};
    if (size < sizeof header || !file.read(0, &header, sizeof header) || header.magic != archiveMagic ||
        header.namehashSize < 3)
        return std::nullopt;
    const std::uint32_t hash = nameHash(locale);
    std::uint32_t index = hash % header.namehashSize;
    const std::uint32_t step = 1 + hash % (header.namehashSize - 2);
    for (std::uint32_t probe = 0; probe < header.namehashSize; ++probe) {
        NameHashEntry entry{};
        if (!file.read(header.namehashOffset + std::uint64_t{index} * sizeof entry, &entry, sizeof entry))
            return std::nullopt;
        if (entry.nameOffset == 0) return std::nullopt;  // an empty slot ends the search
        if (entry.hashValue == hash && file.string(entry.nameOffset, locale.size() + 1) == locale) {
            CategoryPlace place{};
            if (!file.read(std::uint64_t{entry.recordOffset} + categoryPlaceAt + LC_CTYPE * sizeof place, &place,
                           sizeof place) ||
                std::uint64_t{place.offset} + place.length > size)
                return std::nullopt;
            return codesetOfData(file, place.offset, place.length);
        }
        index += step;
        if (index >= header.namehashSize) index -= header.namehashSize;
    }
    return std::nullopt;
}

}  // namespace

LocalePlaces systemLocalePlaces() {
    LocalePlaces places;
    if (const char* path = std::getenv("LOCPATH")) places.localePath = path;
    return places;
}

std::optional<std::string> installedCodeset(const std::string& locale, const LocalePlaces& places) {
    // A name is a name, never a path.
    if (locale.empty() || locale.front() == '.' || locale.find('/') != std::string::npos) return std::nullopt;
    if (!places.localePath.empty()) {
        std::string_view path = places.localePath;
        for (;;) {
            const std::size_t colon = path.find(':');
            const std::string_view directory = path.substr(0, colon);
            if (!directory.empty())
                if (auto codeset = codesetInDirectory(std::string(directory), locale)) return codeset;
            if (colon == std::string_view::npos) return std::nullopt;
            path.remove_prefix(colon + 1);
        }
    }
    if (auto codeset = codesetInArchive(places.archive, locale)) return codeset;
    return codesetInDirectory(places.directory, locale);
}

std::optional<std::string> installedCodeset(const std::string& locale) {
    return installedCodeset(locale, systemLocalePlaces());
}

}  // namespace question
