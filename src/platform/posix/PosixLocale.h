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
    std::string aliases = "/usr/share/locale/locale.alias";  // names that stand for others (russian, german)
};

// The places of this system and this run's environment.
LocalePlaces systemLocalePlaces();

// The codeset of the locale a name gives (its LC_CTYPE category's codeset
// name), found as the C library finds it: the name itself in the archive,
// then the name the alias file gives for it, then in the directories the
// name and the shorter names it falls back to, codeset, normalised codeset
// (utf8 for UTF-8), territory and modifier left off in that order
// (de_DE@euro, de@euro, de_DE, de). Nothing when none is installed, its
// data cannot be read, or the one found has another codeset than the name
// asks for (the C locale, then).
std::optional<std::string> installedCodeset(const std::string& locale, const LocalePlaces& places);
std::optional<std::string> installedCodeset(const std::string& locale);

}  // namespace question
