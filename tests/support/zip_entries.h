// An archive's entries by name with their contents, read back with libzip (tests that check
// what the program zipped: crash archives, workbooks). Empty when the archive can't be opened.
#pragma once

#include <zip.h>

#include <boost/filesystem/path.hpp>

#include <map>
#include <string>

namespace test {

inline std::map<std::string, std::string> zip_entries(const boost::filesystem::path& archive)
{
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        std::string data(static_cast<std::size_t>(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out[st.name] = data;
    }
    zip_close(za);
    return out;
}

} // namespace test
