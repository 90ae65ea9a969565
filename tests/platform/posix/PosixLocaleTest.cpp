// The codeset of an installed locale, read from locales generated for the
// test: into a private LOCPATH, and into a locale archive of the test's own.

#include "platform/posix/PosixLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/vt/Charset.h"
#include "support/Locales.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question {
namespace {

// What the C library itself gives the locale of that name in the places of
// LOCPATH: nothing when it cannot load it. The test's own locale is left C.
std::optional<std::string> libraryCodeset(const std::string& locale, const std::string& localePath) {
    setenv("LOCPATH", localePath.c_str(), 1);
    std::optional<std::string> codeset;
    if (std::setlocale(LC_CTYPE, locale.c_str()) != nullptr) codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    unsetenv("LOCPATH");
    return codeset;
}

struct Named {
    std::string locale;
    std::optional<std::string> codeset;
};

const std::vector<Named> generated = {
    {"en_US", "ISO-8859-1"},
    {"de_DE@euro", "ISO-8859-15"},
    {"ru_RU.KOI8-R", "KOI8-R"},
    {"fr_FR", std::nullopt},  // not generated
    {"en", std::nullopt},
    {"", std::nullopt},
    {"../en_US", std::nullopt},  // a path is no locale's name
};

TEST(PosixLocale, LocalePathDirectoriesGiveWhatTheLibraryGives) {
    const std::string& locales = test::generatedLocales();
    if (locales.empty()) GTEST_SKIP() << "localedef or the locale sources are missing";
    test::ScratchDirectory empty;
    LocalePlaces places;
    places.localePath = empty.path() + "::" + locales;  // searched in turn; an empty entry is skipped
    places.archive = empty.file("no-archive");
    places.directory = empty.path();
    for (const Named& named : generated) {
        SCOPED_TRACE(named.locale);
        EXPECT_EQ(installedCodeset(named.locale, places), named.codeset);
        if (!named.locale.empty() && named.locale.find('/') == std::string::npos) {
            EXPECT_EQ(libraryCodeset(named.locale, locales), named.codeset);
        }
    }
    // With LOCPATH set, the archive and the default directory are not searched.
    places.localePath = empty.path();
    places.directory = locales;
    EXPECT_EQ(installedCodeset("en_US", places), std::nullopt);
    places.localePath.clear();
    EXPECT_EQ(installedCodeset("en_US", places), "ISO-8859-1");
}

TEST(PosixLocale, ArchiveGivesTheCodesetOfEachName) {
    test::ScratchDirectory prefix;
    const std::string archiveDirectory = prefix.path() + "/usr/lib/locale";
    // localedef --prefix writes the archive under the prefix, as locale-gen writes the system's.
    const std::pair<std::string, std::string> sources[] = {
        {"en_US", "ISO-8859-1"}, {"de_DE@euro", "ISO-8859-15"}, {"ru_RU", "KOI8-R"}};
    test::runShell("mkdir -p " + test::shellQuoted(archiveDirectory));
    for (const auto& [source, charmap] : sources)
        test::runShell("localedef -c --prefix=" + test::shellQuoted(prefix.path()) + " -i " + test::shellQuoted(source) +
                       " -f " + charmap + " " + test::shellQuoted(source));
    LocalePlaces places;
    places.archive = archiveDirectory + "/locale-archive";
    places.directory = prefix.path();
    if (!test::fileExists(places.archive)) GTEST_SKIP() << "localedef or the locale sources are missing";
    // Names without a codeset, as the program asks for them; an archive
    // holds a name with one in the C library's own spelling.
    const std::vector<Named> archived = {
        {"en_US", "ISO-8859-1"}, {"de_DE@euro", "ISO-8859-15"}, {"ru_RU", "KOI8-R"},
        {"de_DE", std::nullopt}, {"fr_FR", std::nullopt},       {"en", std::nullopt},
    };
    for (const Named& named : archived) {
        SCOPED_TRACE(named.locale);
        EXPECT_EQ(installedCodeset(named.locale, places), named.codeset);
    }
    // The rule as the program applies it to the environment.
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "en_US", nullptr), Charset::utf8);
}

// The whole rule with this run's own places: LOCPATH from the environment.
TEST(PosixLocale, EnvironmentNamesThePlaces) {
    const std::string& locales = test::generatedLocales();
    if (locales.empty()) GTEST_SKIP() << "localedef or the locale sources are missing";
    setenv("LOCPATH", locales.c_str(), 1);
    EXPECT_EQ(systemLocalePlaces().localePath, locales);
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "en_US", installedCodeset), Charset::latin1);
    EXPECT_EQ(charsetOfLocale(nullptr, "de_DE@euro", "en_US", installedCodeset), Charset::latin9);
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "fr_FR", installedCodeset), Charset::utf8);
    unsetenv("LOCPATH");
    EXPECT_EQ(systemLocalePlaces().localePath, "");
}

}  // namespace
}  // namespace question
