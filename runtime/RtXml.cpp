#include "RtXml.h"

#include <pugixml.hpp>

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// The element children of one element, for direct lookup by position and by
// name (the first child of each name).
struct ChildIndex {
    std::vector<pugi::xml_node> elements;
    std::unordered_map<std::string_view, pugi::xml_node> firstByName;
};

// A lookup looks at no more than this many element children one by one;
// a search that goes further indexes the element for every later lookup.
constexpr int kIndexFrom = 16;

}  // namespace

struct RtXmlDocumentData {
    pugi::xml_document doc;
    // Built as paths are followed, so that reading every element of a large
    // document by path stays linear in its size.
    std::unordered_map<pugi::xml_node_struct*, ChildIndex> children;
    std::vector<std::string_view> segments;  // of the path being followed
};

RtXmlDocument::RtXmlDocument() = default;
RtXmlDocument::~RtXmlDocument() = default;
RtXmlDocument::RtXmlDocument(RtXmlDocument&&) noexcept = default;
RtXmlDocument& RtXmlDocument::operator=(RtXmlDocument&&) noexcept = default;

bool RtXmlPathSegments(std::string_view path, std::vector<std::string_view>& segments) {
    segments.clear();
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < path.size()) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (b >= 0x81) {
            i += 2;  // a double-byte character never holds a separator
            continue;
        }
        if (b == '/') {
            if (i == start) {
                return false;  // empty segment
            }
            segments.push_back(path.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    if (start < path.size()) {
        segments.push_back(path.substr(start));
    }
    return !segments.empty();
}

int RtXmlFirstSegmentPosition(std::string_view segment) {
    if (segment.empty() || segment[0] != '@') {
        return 0;
    }
    return segment == "@1" ? 1 : -1;
}

int RtXmlSegmentPosition(std::string_view segment) {
    if (segment.empty() || segment[0] != '@') {
        return 0;
    }
    if (segment.size() < 2) {
        return -1;
    }
    long long value = 0;
    for (std::size_t i = 1; i < segment.size(); ++i) {
        const char c = segment[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF) {
            return -1;
        }
    }
    return value >= 1 ? static_cast<int>(value) : -1;
}

namespace {

// The parser reads the GBK bytes as they are, and a byte below 0x80 ends an
// element name, so the trail byte of a double-byte character in 0x40..0x7F
// ("@", "[", "|", "~" ...) would cut the name and spoil the document. Before
// parsing, such a trail byte t becomes the two bytes 0xFF, t + 0x40 (a trail
// byte 0xFF becomes 0xFF, 0xFF); every name and text handed out is restored.
constexpr unsigned char kShifted = 0xFF;

std::string Protect(const unsigned char* p, std::size_t n) {
    std::string out;
    out.reserve(n + n / 16);
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && p[run] < 0x81) {
            ++run;  // single bytes pass in one piece
        }
        out.append(reinterpret_cast<const char*>(p + i), run - i);
        if (run >= n) {
            break;
        }
        out.push_back(static_cast<char>(p[run]));
        if (run + 1 >= n) {
            break;
        }
        const unsigned char t = p[run + 1];
        if (t >= 0x40 && t <= 0x7F) {
            out.push_back(static_cast<char>(kShifted));
            out.push_back(static_cast<char>(t + 0x40));
        } else if (t == kShifted) {
            out.push_back(static_cast<char>(kShifted));
            out.push_back(static_cast<char>(kShifted));
        } else {
            out.push_back(static_cast<char>(t));
        }
        i = run + 2;
    }
    return out;
}

std::string Protect(std::string_view s) {
    return Protect(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// The protected form of s: s itself when protecting changes nothing (no
// double-byte character with a trail byte to shift), else its copy in scratch.
std::string_view Protected(std::string_view s, std::string& scratch) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) < 0x81) {
            continue;
        }
        const auto t = static_cast<unsigned char>(s[++i]);
        if ((t >= 0x40 && t <= 0x7F) || t == kShifted) {
            scratch = Protect(s);
            return scratch;
        }
    }
    return s;
}

Text Restore(std::string_view s) {
    Text out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        out.push_back(static_cast<char>(b));
        if (b < 0x81 || i + 1 >= s.size()) {
            continue;
        }
        auto t = static_cast<unsigned char>(s[++i]);
        if (t == kShifted && i + 1 < s.size()) {
            const auto x = static_cast<unsigned char>(s[i + 1]);
            if (x == kShifted) {
                ++i;
            } else if (x >= 0x80 && x <= 0xBF) {
                t = static_cast<unsigned char>(x - 0x40);
                ++i;
            }
        }
        out.push_back(static_cast<char>(t));
    }
    return out;
}

const ChildIndex& IndexOf(RtXmlDocumentData& data, pugi::xml_node node) {
    auto [it, added] = data.children.try_emplace(node.internal_object());
    if (added) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                it->second.elements.push_back(child);
                it->second.firstByName.try_emplace(child.name(), child);
            }
        }
    }
    return it->second;
}

// The child that a segment selects: the position-th element child (position
// >= 1), or the first element child named name (position 0, name protected).
pugi::xml_node Child(RtXmlDocumentData& data, pugi::xml_node node, int position, std::string_view name) {
    if (data.children.find(node.internal_object()) == data.children.end()) {
        int count = 0;
        pugi::xml_node child = node.first_child();
        for (; child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (++count > kIndexFrom) {
                break;  // a long list: index it
            }
            if (position == 0 ? name == child.name() : count == position) {
                return child;
            }
        }
        if (!child) {
            return {};
        }
    }
    const ChildIndex& index = IndexOf(data, node);
    if (position > 0) {
        return static_cast<std::size_t>(position) <= index.elements.size() ? index.elements[position - 1]
                                                                           : pugi::xml_node();
    }
    const auto found = index.firstByName.find(name);
    return found == index.firstByName.end() ? pugi::xml_node() : found->second;
}

pugi::xml_node Find(const RtXmlDocument& document, std::string_view path) {
    if (!document.data) {
        return {};
    }
    RtXmlDocumentData& data = *document.data;  // reads build the index
    std::vector<std::string_view>& segments = data.segments;
    if (!RtXmlPathSegments(path, segments)) {
        return {};
    }
    pugi::xml_node node = data.doc.document_element();
    if (!node) {
        return {};
    }
    std::string scratch;
    const int first = RtXmlFirstSegmentPosition(segments[0]);
    if (first < 0 || (first == 0 && Protected(segments[0], scratch) != node.name())) {
        return {};
    }
    for (std::size_t s = 1; s < segments.size(); ++s) {
        const int position = RtXmlSegmentPosition(segments[s]);
        if (position < 0) {
            return {};
        }
        const std::string_view name = position == 0 ? Protected(segments[s], scratch) : std::string_view();
        node = Child(data, node, position, name);
        if (!node) {
            return {};
        }
    }
    return node;
}

// The character data before the first child element. When a child element
// follows, the line break and TABs that indent it are layout, not text.
Text TextOf(pugi::xml_node node) {
    Text text;
    pugi::xml_node child = node.first_child();
    for (; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            break;
        }
    }
    if (child) {
        std::size_t end = text.size();
        while (end > 0 && text[end - 1] == '\t') {
            --end;
        }
        if (end > 0 && text[end - 1] == '\n') {
            --end;
            if (end > 0 && text[end - 1] == '\r') {
                --end;
            }
            text.resize(end);
        }
    }
    return Restore(text);
}

}  // namespace

bool RtXmlLoad(RtXmlDocument& document, const Bytes& bytes) {
    document.data.reset();
    try {
        auto data = std::make_unique<RtXmlDocumentData>();
        std::size_t size = bytes.size();
        // An empty Bytes may have no storage at all; memchr must not see null.
        if (const void* zero = size > 0 ? std::memchr(bytes.data(), 0, size) : nullptr) {
            size = static_cast<const std::uint8_t*>(zero) - bytes.data();
        }
        // Bytes are kept as they are (GBK); CR LF stays, whitespace-only text
        // is kept so that the layout can be told from the text.
        const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
        const std::string protectedBytes = Protect(bytes.data(), size);
        const pugi::xml_parse_result result =
            data->doc.load_buffer(protectedBytes.data(), protectedBytes.size(), options, pugi::encoding_utf8);
        if (!result || !data->doc.document_element()) {
            return false;
        }
        document.data = std::move(data);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Text RtXmlRootName(const RtXmlDocument& document) {
    if (!document.data) {
        return {};
    }
    return Restore(document.data->doc.document_element().name());
}

Text RtXmlNodeName(const RtXmlDocument& document) {
    return RtXmlRootName(document);
}

int RtXmlChildNames(const RtXmlDocument& document, std::string_view path, TextArray& names) {
    names.clear();
    const pugi::xml_node node = Find(document, path);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            names.push_back(Restore(child.name()));
        }
    }
    return static_cast<int>(names.size());
}

bool RtXmlNodeText(const RtXmlDocument& document, std::string_view path, Text& text) {
    text.clear();
    const pugi::xml_node node = Find(document, path);
    if (!node) {
        return false;
    }
    text = TextOf(node);
    return true;
}

Text RtXmlNodeText(const RtXmlDocument& document, std::string_view path) {
    Text text;
    RtXmlNodeText(document, path, text);
    return text;
}

void RtXmlFree(RtXmlDocument& document) {
    document.data.reset();
}
