#include "RtXml.h"

#include <pugixml.hpp>

#include <cstring>
#include <new>

struct RtXmlDocumentData {
    pugi::xml_document doc;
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

pugi::xml_node Find(const RtXmlDocument& document, std::string_view path) {
    if (!document.data) {
        return {};
    }
    std::vector<std::string_view> segments;
    if (!RtXmlPathSegments(path, segments)) {
        return {};
    }
    pugi::xml_node node = document.data->doc.document_element();
    if (!node) {
        return {};
    }
    const int first = RtXmlSegmentPosition(segments[0]);
    if (first == 0 ? segments[0] != node.name() : first != 1) {
        return {};
    }
    for (std::size_t s = 1; s < segments.size(); ++s) {
        const int position = RtXmlSegmentPosition(segments[s]);
        if (position < 0) {
            return {};
        }
        pugi::xml_node next;
        int count = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            ++count;
            if (position == 0 ? segments[s] == child.name() : count == position) {
                next = child;
                break;
            }
        }
        if (!next) {
            return {};
        }
        node = next;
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
    return text;
}

}  // namespace

bool RtXmlLoad(RtXmlDocument& document, const Bytes& bytes) {
    document.data.reset();
    try {
        auto data = std::make_unique<RtXmlDocumentData>();
        std::size_t size = bytes.size();
        if (const void* zero = std::memchr(bytes.data(), 0, size)) {
            size = static_cast<const std::uint8_t*>(zero) - bytes.data();
        }
        // Bytes are kept as they are (GBK); CR LF stays, whitespace-only text
        // is kept so that the layout can be told from the text.
        const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
        const pugi::xml_parse_result result =
            data->doc.load_buffer(bytes.data(), size, options, pugi::encoding_utf8);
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
    return document.data->doc.document_element().name();
}

Text RtXmlNodeName(const RtXmlDocument& document) {
    return RtXmlRootName(document);
}

int RtXmlChildNames(const RtXmlDocument& document, std::string_view path, TextArray& names) {
    names.clear();
    const pugi::xml_node node = Find(document, path);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            names.emplace_back(child.name());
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
