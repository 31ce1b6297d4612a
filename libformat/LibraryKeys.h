// The key texts of the two ciphered file kinds.
//
// Both are build settings (the CMake cache variables ZAV_LIBRARY_KEY and
// ZAV_PROJECT_KEY), defined once here. They keep files from casual reading and
// prove nothing about who wrote a file. Thread-safe (constants).
#pragma once

#include "RtText.h"

// Key of packed library files (*.zvl): three ASCII capital letters, the same in
// the library tool and the environment.
const Text& LibraryKey();

// Key of the environment's project files: three ASCII lower-case letters.
const Text& ProjectKey();
