#pragma once

// Libraries loaded when first used rather than when the program starts (LateLibraries.cpp,
// LateFileLibraries.cpp). Each function the program calls is defined with the library's own
// declaration and passes the call on to the library, loaded at the first call (dlopen); a
// program without the library stops with a message, as the loader would have.

namespace LateLibraries {

// The library of that file name, loaded for the program's life (loading it again gives the
// same library).
void *loaded(const char *library);
// The library's own function of that name.
void *function(void *library, const char *name);

} // namespace LateLibraries

// The body of a function defined in place of the library's (given by its file name): the
// library's own, looked up once, called with the same arguments.
#define LATE_CALL(library, name, ...)                                                              \
    static auto *const real = reinterpret_cast<decltype(name) *>(                                  \
        LateLibraries::function(LateLibraries::loaded(library), #name));                           \
    return real(__VA_ARGS__)
