#pragma once
// Locales of the tests' own, generated with localedef into a private
// directory (for LOCPATH), so that a run sees a locale installed with the
// codeset chosen here whatever the machine has installed.

#include <string>

namespace question::test {

// The directory holding en_US (ISO-8859-1), de_DE@euro (ISO-8859-15) and
// ru_RU.KOI8-R, generated once per test process; empty when localedef or
// the locale sources (Debian's locales package) are missing.
const std::string& generatedLocales();

}  // namespace question::test
