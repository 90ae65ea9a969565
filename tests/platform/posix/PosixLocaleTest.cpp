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

// What `locale charmap` says for a name with LOCPATH set: the C library's
// own answer, ANSI_X3.4-1968 where it loads no locale for the name.
std::string charmapOf(const std::string& locale, const std::string& localePath) {
    std::string charmap = test::shellOutput("LC_ALL=" + test::shellQuoted(locale) + " LOCPATH=" +
                                            test::shellQuoted(localePath) + " locale charmap 2>/dev/null");
    while (!charmap.empty() && (charmap.back() == '\n' || charmap.back() == ' ')) charmap.pop_back();
    return charmap;
}

// Names that are aliases, names that fall back to shorter ones, and names
// whose codeset the locale found has not: each against `locale charmap`, in
// a LOCPATH of the test's own, with the system's alias file.
TEST(PosixLocale, NamesResolveAsTheLibraryResolvesThem) {
    const std::string& locales = test::generatedLocales();
    if (locales.empty()) GTEST_SKIP() << "localedef or the locale sources are missing";
    LocalePlaces places;
    if (!test::fileExists(places.aliases)) GTEST_SKIP() << "no alias file at " << places.aliases;
    // Only de_DE, without @euro, for the modifier's fallback.
    test::ScratchDirectory german;
    test::runShell("localedef -c -i de_DE -f ISO-8859-1 " + test::shellQuoted(german.file("de_DE")));
    if (!test::fileExists(german.file("de_DE/LC_CTYPE"))) GTEST_SKIP() << "localedef could not make de_DE";

    struct Case {
        std::string locale;
        const std::string* localePath;
        std::optional<std::string> codeset;
    };
    const Case cases[] = {
        {"russian", &locales, "KOI8-R"},  // locale.alias: ru_RU.KOI8-R
        {"RUSSIAN", &locales, "KOI8-R"},  // aliases in any case
        {"ru_RU.KOI8-R", &locales, "KOI8-R"},
        {"ru_RU.KOI8R", &locales, std::nullopt},  // only ru_RU.KOI8-R is there, by that name
        {"ru_RU", &locales, std::nullopt},        // a codeset is never added
        {"de_DE@euro", &locales, "ISO-8859-15"},
        {"en_US.ISO-8859-1", &locales, "ISO-8859-1"},  // falls back to en_US, whose codeset it is
        {"en_US.iso88591", &locales, "ISO-8859-1"},
        {"en_US@nothing", &locales, "ISO-8859-1"},
        {"en_US.UTF-8", &locales, std::nullopt},  // en_US is there, but not in UTF-8
        {"de_DE@euro", &german.path(), "ISO-8859-1"},  // the modifier left off
        {"german", &german.path(), "ISO-8859-1"},      // de_DE.ISO-8859-1, then de_DE
        {"de_AT", &german.path(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + " in " + *c.localePath);
        places.localePath = *c.localePath;
        EXPECT_EQ(installedCodeset(c.locale, places), c.codeset);
        EXPECT_EQ(charmapOf(c.locale, *c.localePath), c.codeset.value_or("ANSI_X3.4-1968"));
    }

    // The set a terminal of that locale shows.
    setenv("LOCPATH", locales.c_str(), 1);
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "russian", installedCodeset), Charset::koi8r);
    // Not installed: the codeset the name says, as before.
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "en_US.UTF-8", installedCodeset), Charset::utf8);
    EXPECT_EQ(charsetOfLocale(nullptr, nullptr, "ru_RU.KOI8R", installedCodeset), Charset::koi8r);
    unsetenv("LOCPATH");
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
