// Build-time generator of the GBK pronunciation table.
//
// Usage: zav_pinyin_gen <Unihan_Readings.txt.bz2> <output.cpp>
//
// Reads the Unihan readings, maps every double-byte GBK code (code page 936,
// through iconv) that gives a CJK ideograph to its readings and writes a C++
// source with the table behind RtPinyinReadings. The readings of a character
// come from kMandarin first, then kHanyuPinlu (ordered by frequency),
// kTGHZ2013, kXHC1983 and kHanyuPinyin; tone marks are removed, u with
// diaeresis is written as v and repeats are dropped.
#include <bzlib.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool ReadBz2(const char* path, std::string* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    int err = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&err, f, 0, 0, nullptr, 0);
    if (err != BZ_OK) {
        std::fclose(f);
        return false;
    }
    char buf[1 << 16];
    while (err == BZ_OK) {
        int n = BZ2_bzRead(&err, bz, buf, sizeof buf);
        if (err == BZ_OK || err == BZ_STREAM_END)
            out->append(buf, static_cast<size_t>(n));
    }
    bool ok = err == BZ_STREAM_END;
    BZ2_bzReadClose(&err, bz);
    std::fclose(f);
    return ok;
}

// Decodes UTF-8; invalid sequences give U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& s) {
    std::vector<char32_t> cps;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            cps.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : (c & (0x7F >> len));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        cps.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return cps;
}

// Plain ASCII form of one reading: tone marks removed, ü as v. Returns ""
// when the reading holds anything that is no pinyin letter.
std::string ToAscii(const std::string& reading) {
    static const std::map<char32_t, char> kLetters = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'},
        {U'è', 'e'}, {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'},
        {U'ì', 'i'}, {U'ō', 'o'}, {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'},
        {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'},
        {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {U'ḿ', 'm'},
    };
    std::string out;
    for (char32_t cp : DecodeUtf8(reading)) {
        if (cp >= 'a' && cp <= 'z') {
            out.push_back(static_cast<char>(cp));
        } else if (cp >= 'A' && cp <= 'Z') {
            out.push_back(static_cast<char>(cp + 32));
        } else if (cp >= 0x300 && cp <= 0x36F) {
            // combining tone mark
        } else if (auto it = kLetters.find(cp); it != kLetters.end()) {
            out.push_back(it->second);
        } else {
            return {};
        }
    }
    return out;
}

bool IsIdeograph(char32_t cp) {
    return cp == 0x3007 || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Readings of one field value, in the order given.
std::vector<std::string> FieldReadings(const std::string& value) {
    std::vector<std::string> readings;
    std::istringstream tokens(value);
    std::string token;
    while (tokens >> token) {
        size_t colon = token.rfind(':');
        if (colon != std::string::npos)
            token = token.substr(colon + 1);
        size_t paren = token.find('(');
        if (paren != std::string::npos)
            token.resize(paren);
        size_t from = 0;
        for (;;) {
            size_t comma = token.find(',', from);
            std::string piece =
                token.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            std::string ascii = ToAscii(piece);
            if (!ascii.empty())
                readings.push_back(ascii);
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    return readings;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Unihan_Readings.txt.bz2> <output.cpp>\n", argv[0]);
        return 2;
    }
    std::string data;
    if (!ReadBz2(argv[1], &data)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    static const char* const kFields[] = {"kMandarin", "kHanyuPinlu", "kTGHZ2013", "kXHC1983",
                                          "kHanyuPinyin"};
    constexpr int kFieldCount = 5;
    std::unordered_map<char32_t, std::array<std::vector<std::string>, kFieldCount>> fields;
    std::istringstream lines(data);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 3 || line[0] != 'U' || line[1] != '+')
            continue;
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
        for (int k = 0; k < kFieldCount; ++k) {
            if (field == kFields[k]) {
                char32_t cp = static_cast<char32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
                fields[cp][k] = FieldReadings(line.substr(tab2 + 1));
            }
        }
    }

    iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "iconv cannot convert from CP936\n");
        return 1;
    }
    constexpr unsigned kTrails = 0xFF - 0x40;  // trail bytes 0x40..0xFE
    std::vector<std::uint32_t> index(126 * kTrails, 0);
    std::string pool = " ";  // offset 0 means "no reading"
    std::map<std::string, std::uint32_t> offsets;
    int ideographs = 0, withReadings = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[16];
            char* inp = in;
            char* outp = out;
            size_t inLeft = 2, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) ||
                outLeft != sizeof out - 4) {
                continue;
            }
            char32_t cp = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                          static_cast<unsigned char>(out[2]) << 16 |
                          static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
            if (!IsIdeograph(cp))
                continue;
            ++ideographs;
            auto it = fields.find(cp);
            if (it == fields.end())
                continue;
            std::vector<std::string> all;
            for (const auto& list : it->second) {
                for (const auto& r : list) {
                    bool seen = false;
                    for (const auto& a : all) seen = seen || a == r;
                    if (!seen)
                        all.push_back(r);
                }
            }
            if (all.empty())
                continue;
            std::string joined;
            for (const auto& r : all) joined += (joined.empty() ? "" : " ") + r;
            auto [pos, fresh] = offsets.emplace(joined, static_cast<std::uint32_t>(pool.size()));
            if (fresh) {
                pool += joined;
                pool.push_back('\0');
            }
            index[(lead - 0x81) * kTrails + (trail - 0x40)] = pos->second;
            ++withReadings;
        }
    }
    iconv_close(cd);

    FILE* f = std::fopen(argv[2], "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(f, "// Generated by zav_pinyin_gen from Unihan_Readings.txt. Do not edit.\n");
    std::fprintf(f, "#include \"PinyinTable.h\"\n\n#include <cstdint>\n\nnamespace {\n\n");
    std::fprintf(f, "// Reading lists, each ended by a zero byte.\nconst char kPool[] =\n    \"");
    size_t column = 0;
    for (char c : pool) {
        if (c == '\0') {
            std::fputs("\\0", f);
        } else {
            std::fputc(c, f);
        }
        if (++column >= 100) {
            std::fputs("\"\n    \"", f);
            column = 0;
        }
    }
    std::fprintf(f, "\";\n\n// Offset into kPool per (lead - 0x81) * %u + (trail - 0x40); 0: none.\n",
                 kTrails);
    std::fprintf(f, "const std::uint32_t kIndex[%zu] = {", index.size());
    for (size_t i = 0; i < index.size(); ++i) {
        std::fprintf(f, "%s%u,", i % 16 == 0 ? "\n    " : "", index[i]);
    }
    std::fprintf(f, "\n};\n\n}  // namespace\n\n");
    std::fprintf(f,
                 "const char* RtPinyinReadings(unsigned lead, unsigned trail) {\n"
                 "    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return nullptr;\n"
                 "    std::uint32_t offset = kIndex[(lead - 0x81) * %uu + (trail - 0x40)];\n"
                 "    return offset == 0 ? nullptr : kPool + offset;\n"
                 "}\n",
                 kTrails);
    bool ok = std::fclose(f) == 0;
    std::printf("pinyin table: %d GBK ideographs, %d with readings, %zu bytes of readings\n", ideographs,
                withReadings, pool.size());
    return ok ? 0 : 1;
}
