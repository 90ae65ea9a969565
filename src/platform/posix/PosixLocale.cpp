#include "platform/posix/PosixLocale.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// ------------------------------------------------------------ resolving a name

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The alias file: lines of a name and the locale it stands for, blanks
// between; # begins a comment. Names are matched in any case; the first
// line that has it wins. A file larger than any alias file is not read.
std::optional<std::string> aliasOf(const std::string& aliases, std::string_view name) {
    constexpr std::uint64_t largestAliasFile = 1 << 20;
    const File file(aliases);
    const std::uint64_t size = file.size();
    if (size == 0 || size > largestAliasFile) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!file.read(0, text.data(), text.size())) return std::nullopt;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        line = line.substr(0, line.find('#'));
        auto word = [&line]() {
            while (!line.empty() && isAsciiSpace(line.front())) line.remove_prefix(1);
            std::size_t length = 0;
            while (length < line.size() && !isAsciiSpace(line[length])) ++length;
            const std::string_view found = line.substr(0, length);
            line.remove_prefix(length);
            return found;
        };
        const std::string_view alias = word();
        const std::string_view value = word();
        if (!alias.empty() && !value.empty() && equalIgnoringCase(alias, name)) return std::string(value);
    }
    return std::nullopt;
}

// A codeset's name as the library compares and stores it: its letters in
// small case and its digits, nothing else; digits alone are an ISO set's.
std::string normalisedCodeset(std::string_view codeset) {
    std::string normalised;
    bool onlyDigits = true;
    for (const char c : codeset) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            normalised.push_back(asciiLower(c));
            onlyDigits = false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            normalised.push_back(c);
        }
    }
    return onlyDigits ? "iso" + normalised : normalised;
}

// A name's parts: language[_territory][.codeset][@modifier].
struct LocaleName {
    std::string_view language, territory, codeset, modifier;
    bool hasTerritory = false, hasCodeset = false, hasModifier = false;
};

LocaleName explode(std::string_view name) {
    LocaleName parts;
    const std::size_t at = name.find('@');
    if (at != std::string_view::npos) {
        parts.modifier = name.substr(at + 1);
        parts.hasModifier = true;
        name = name.substr(0, at);
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        parts.codeset = name.substr(dot + 1);
        parts.hasCodeset = !parts.codeset.empty();
        name = name.substr(0, dot);
    }
    const std::size_t underscore = name.find('_');
    if (underscore != std::string_view::npos) {
        parts.territory = name.substr(underscore + 1);
        parts.hasTerritory = true;
        name = name.substr(0, underscore);
    }
    parts.language = name;
    return parts;
}

// The names tried in the directories, in the library's order: each part
// present is kept or left off, the modifier kept longest and the codeset
// dropped first, the codeset as given before its normalised form.
std::vector<std::string> fallbackNames(std::string_view name) {
    const LocaleName parts = explode(name);
    const std::string normalised = parts.hasCodeset ? normalisedCodeset(parts.codeset) : std::string();
    enum : unsigned { normalisedBit = 1, codesetBit = 2, territoryBit = 4, modifierBit = 8 };
    unsigned mask = 0;
    if (parts.hasTerritory) mask |= territoryBit;
    if (parts.hasCodeset) mask |= codesetBit;
    if (parts.hasCodeset && normalised != parts.codeset) mask |= normalisedBit;
    if (parts.hasModifier) mask |= modifierBit;
    std::vector<std::string> names;
    for (unsigned kept = mask + 1; kept-- > 0;) {
        if ((kept & ~mask) != 0 || ((kept & codesetBit) != 0 && (kept & normalisedBit) != 0)) continue;
        std::string candidate(parts.language);
        if (kept & territoryBit) candidate.append("_").append(parts.territory);
        if (kept & codesetBit) candidate.append(".").append(parts.codeset);
        if (kept & normalisedBit) candidate.append(".").append(normalised);
        if (kept & modifierBit) candidate.append("@").append(parts.modifier);
        names.push_back(std::move(candidate));
    }
    return names;
}

// The archive holds a name with its codeset normalised.
std::string archiveName(std::string_view name) {
    const LocaleName parts = explode(name);
    if (!parts.hasCodeset) return std::string(name);
    std::string stored(parts.language);
    if (parts.hasTerritory) stored.append("_").append(parts.territory);
    stored.append(".").append(normalisedCodeset(parts.codeset));
    if (parts.hasModifier) stored.append("@").append(parts.modifier);
    return stored;
}

std::optional<std::string> codesetInDirectories(std::string_view directories, std::string_view name) {
    for (const std::string& candidate : fallbackNames(name)) {
        std::string_view path = directories;
        for (;;) {
            const std::size_t colon = path.find(':');
            const std::string_view directory = path.substr(0, colon);
            if (!directory.empty())
                if (auto codeset = codesetInDirectory(std::string(directory), candidate)) return codeset;
            if (colon == std::string_view::npos) break;
            path.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

// The locale found for a name that asks for a codeset must have that one.
std::optional<std::string> ifCodesetFits(std::optional<std::string> found, std::string_view name) {
    const LocaleName parts = explode(name);
    if (found && parts.hasCodeset && normalisedCodeset(*found) != normalisedCodeset(parts.codeset)) return std::nullopt;
    return found;
}

}  // namespace

LocalePlaces systemLocalePlaces() {
    LocalePlaces places;
    if (const char* path = std::getenv("LOCPATH")) places.localePath = path;
    return places;
}

std::optional<std::string> installedCodeset(const std::string& locale, const LocalePlaces& places) {
    // A name is a name, never a path.
    auto usable = [](std::string_view name) {
        return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos;
    };
    if (!usable(locale)) return std::nullopt;
    if (places.localePath.empty()) {
        if (auto codeset = codesetInArchive(places.archive, archiveName(locale))) return ifCodesetFits(codeset, locale);
    }
    const std::optional<std::string> alias = aliasOf(places.aliases, locale);
    const std::string name = alias && usable(*alias) ? *alias : locale;
    if (places.localePath.empty()) {
        if (alias)
            if (auto codeset = codesetInArchive(places.archive, archiveName(name))) return ifCodesetFits(codeset, name);
        return ifCodesetFits(codesetInDirectories(places.directory, name), name);
    }
    return ifCodesetFits(codesetInDirectories(places.localePath, name), name);
}

std::optional<std::string> installedCodeset(const std::string& locale) {
    return installedCodeset(locale, systemLocalePlaces());
}

}  // namespace question
