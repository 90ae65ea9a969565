#pragma once
// The locales installed on the system, found where the C library finds
// them, and read without loading them: loading a locale maps and touches far
// more of its tables than the one name needed.

#include <optional>
#include <string>

namespace question {

// Where the C library looks for a locale: the directories of LOCPATH when
// it is set (and then only there), else its locale archive and then its
// locale directory.
struct LocalePlaces {
    std::string localePath;  // LOCPATH: directories separated by colons
    std::string archive = "/usr/lib/locale/locale-archive";
    std::string directory = "/usr/lib/locale";
};

// The places of this system and this run's environment.
LocalePlaces systemLocalePlaces();

// The codeset of the locale installed under exactly this name (its LC_CTYPE
// category's codeset name), or nothing when no such locale is installed or
// its data cannot be read.
std::optional<std::string> installedCodeset(const std::string& locale, const LocalePlaces& places);
std::optional<std::string> installedCodeset(const std::string& locale);

}  // namespace question
