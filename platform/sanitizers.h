#pragma once
// Whether this build runs under AddressSanitizer or ThreadSanitizer (GCC says so with its own
// macros, Clang through __has_feature). Pools and arenas step aside under them, so that a leak
// or a use after a free is reported as it would be without them; the pools are tested on their
// own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVIK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVIK_SANITIZED 1
#endif
#endif

#ifdef MORVIK_SANITIZED
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
