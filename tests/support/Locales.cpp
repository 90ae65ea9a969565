/*
 * Generates the tests' locales with localedef on the first call and returns the same directory on
 * later ones. The static pointer keeps the ScratchDirectory alive as long as the process uses the
 * path. If one locale cannot be written the whole set counts as missing, and callers get an empty
 * string.
 */
#include "support/Locales.h"

#include <memory>

#include "support/ProgramRun.h"
#include "support/Shell.h"

namespace question::test {

const std::string& generatedLocales() {
    static const std::unique_ptr<ScratchDirectory> directory = [] {
        auto made = std::make_unique<ScratchDirectory>();
        struct Locale {
            std::string source, charmap, name;
        };
        const Locale locales[] = {
            {"en_US", "ISO-8859-1", "en_US"},
            {"de_DE@euro", "ISO-8859-15", "de_DE@euro"},
            {"ru_RU", "KOI8-R", "ru_RU.KOI8-R"},
        };
        for (const Locale& locale : locales) {
            // -c: the sources' warnings do not stop the locale being written.
            runShell("localedef -c -i " + shellQuoted(locale.source) + " -f " + shellQuoted(locale.charmap) + " " +
                     shellQuoted(made->file(locale.name)));
            // Success is judged by the written file; the command's status is not looked at.
            if (!fileExists(made->file(locale.name + "/LC_CTYPE"))) return std::unique_ptr<ScratchDirectory>();
        }
        return made;
    }();
    static const std::string none;
    return directory ? directory->path() : none;
}

}  // namespace question::test
