// What differs between the compilers that build Morvane.
#ifndef MORVANE_PLATFORM_COMPILER_H_
#define MORVANE_PLATFORM_COMPILER_H_

// Lets the compiler check the arguments of a printf-like function against
// its format: `text` is the position of the format, `arguments` that of
// the first argument (positions count from 1).
#if defined(__MINGW32__)
// mingw-w64's own printf family (the build asks for it) formats as C99.
#define MORVANE_PRINTF_FORMAT(text, arguments) __attribute__((format(gnu_printf, text, arguments)))
#elif defined(__GNUC__)
#define MORVANE_PRINTF_FORMAT(text, arguments) __attribute__((format(printf, text, arguments)))
#else
#define MORVANE_PRINTF_FORMAT(text, arguments)
#endif

#endif  // MORVANE_PLATFORM_COMPILER_H_
