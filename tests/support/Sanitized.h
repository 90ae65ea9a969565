#pragma once
// Whether this build runs under AddressSanitizer: its runtime needs spare
// descriptors and more address space than some limits a test sets leave.

namespace question::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

}  // namespace question::test
