// Builds zip archives in memory for tests, entry by entry, with any name,
// link and device entries included.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zipmaker {

struct Entry {
    std::string name;         // raw bytes as stored
    std::string content;      // a link's target for links
    unsigned type = S_IFREG;  // S_IFREG, S_IFDIR, S_IFLNK, S_IFCHR, S_IFIFO ...
    bool utf8Flag = false;    // mark the name as UTF-8
    bool store = false;       // no compression
};

inline std::vector<std::uint8_t> Make(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const Entry& e : entries) {
        zip_int64_t index;
        const zip_flags_t encoding = e.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
        if (e.type == S_IFDIR) {
            index = zip_dir_add(archive, e.name.c_str(), encoding);
        } else {
            zip_source_t* data = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
            index = zip_file_add(archive, e.name.c_str(), data, encoding | ZIP_FL_OVERWRITE);
            if (e.store)
                zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        }
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (e.type | 0644u) << 16);
    }
    zip_close(archive);
    std::vector<std::uint8_t> bytes;
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    bytes.resize(st.size);
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace zipmaker
