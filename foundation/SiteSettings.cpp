/*
 * Returns two build-time strings; compilation stops with an error when either macro is undefined.
 */
#include "SiteSettings.h"

#ifndef ZAV_SITE_URL
#error "ZAV_SITE_URL must be defined by the build"
#endif
#ifndef ZAV_DATA_PUBLIC_KEY
#error "ZAV_DATA_PUBLIC_KEY must be defined by the build"
#endif

Text SiteUrl() {
    return ZAV_SITE_URL;
}

Text SiteDataPublicKey() {
    return ZAV_DATA_PUBLIC_KEY;
}
