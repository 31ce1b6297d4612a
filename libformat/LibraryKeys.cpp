/*
 * Turns the two build-time key macros into Text constants, each built on first call and then
 * returned by reference.
 */
#include "LibraryKeys.h"

#ifndef ZAV_LIBRARY_KEY
#error "ZAV_LIBRARY_KEY must be defined by the build"
#endif
#ifndef ZAV_PROJECT_KEY
#error "ZAV_PROJECT_KEY must be defined by the build"
#endif

const Text& LibraryKey() {
    static const Text key = ZAV_LIBRARY_KEY;
    return key;
}

const Text& ProjectKey() {
    static const Text key = ZAV_PROJECT_KEY;
    return key;
}
