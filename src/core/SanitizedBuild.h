#pragma once
// Which sanitizer this build runs under. GCC says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORATELLE_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORATELLE_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define ORATELLE_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORATELLE_THREAD_SANITIZED 1
#endif
#endif
