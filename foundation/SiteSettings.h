// The product's web site and the key that signs its data archive, as the
// build sets them (the CMake cache variables ZAV_SITE_URL and
// ZAV_DATA_PUBLIC_KEY). A build made without them has no site: both give "".
#pragma once

#include "RtText.h"

// "https://host[:port][/path]", without a trailing "/"; "" for none.
Text SiteUrl();
// 64 hexadecimal digits of the Ed25519 public key; "" for none.
Text SiteDataPublicKey();
