/*
 * Builds the element tree of a library, writes it out as GBK XML in one exact layout and enciphers
 * the result. LayOutLibrary drives the tree operations: each finds its element by path from the
 * root, so a parent has to be added before its children. The writer then walks the finished tree
 * once and PackLibrary passes the bytes to the cipher. The name check uses the same writer and
 * gives its output to the XML reader, so the rule for names follows from what really reads back.
 */
#include "PackedLibrary.h"

#include "LibraryKeys.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <new>

namespace {

// It has no line break of its own: Write starts the root element, like every other, with CR LF.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"gb18030\"?>";

// Returns a pointer into the tree, or null when a segment matches nothing. The pointer is good
// only until the children list that holds the element grows.
LibraryElement* Find(LibraryDocument& document, std::string_view path) {
    if (!document.root) {
        return nullptr;
    }
    std::vector<std::string_view> segments;
    if (!RtXmlPathSegments(path, segments)) {
        return nullptr;
    }
    LibraryElement* node = document.root.get();
    // A negative position refuses the path, 0 means the segment is a name to compare with the
    // root's, and a positive one addresses the root without looking at its name.
    const int first = RtXmlFirstSegmentPosition(segments[0]);
    if (first < 0 || (first == 0 && segments[0] != node->name)) {
        return nullptr;
    }
    for (std::size_t s = 1; s < segments.size(); ++s) {
        const int position = RtXmlSegmentPosition(segments[s]);
        if (position < 0) {
            return nullptr;
        }
        LibraryElement* next = nullptr;
        // Positions count from 1: "@2" is children[1]. With only one child, "@2" leaves next null
        // and the path fails below.
        if (position > 0) {
            if (static_cast<std::size_t>(position) <= node->children.size()) {
                next = &node->children[static_cast<std::size_t>(position) - 1];
            }
        } else {
            for (auto& child : node->children) {
                if (child.name == segments[s]) {
                    next = &child;
                    break;
                }
            }
        }
        if (!next) {
            return nullptr;
        }
        node = next;
    }
    return node;
}

// Steps over a double-byte character as a pair, so its second byte is never tested as markup. A
// lead byte that ends the text is copied alone.
void AppendEscaped(Bytes& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x81) {
            out.push_back(b);
            if (i + 1 < text.size()) {
                out.push_back(static_cast<unsigned char>(text[++i]));
            }
            continue;
        }
        std::string_view entity;
        switch (b) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            // This continue belongs to the for loop, so the insert below is reached only with an
            // entity chosen.
            default:
                out.push_back(b);
                continue;
        }
        out.insert(out.end(), entity.begin(), entity.end());
    }
}

void AppendRaw(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void AppendLineStart(Bytes& out, int depth) {
    out.push_back('\r');
    out.push_back('\n');
    out.insert(out.end(), static_cast<std::size_t>(depth), '\t');
}

// Written iteratively: the depth of a tree built through paths is unbounded.
void Write(Bytes& out, const LibraryElement& root) {
    struct Frame {
        const LibraryElement* element;
        std::size_t next;  // index of the next child to write
    };
    // Holds the elements whose start tag is written and whose end tag is still due, so its size is
    // the depth of the next element to open.
    std::vector<Frame> stack;
    auto open = [&](const LibraryElement& e) {
        AppendLineStart(out, static_cast<int>(stack.size()));
        out.push_back('<');
        AppendEscaped(out, e.name);
        // Such an element is complete here and is not pushed, so no end tag follows.
        if (e.text.empty() && e.children.empty()) {
            AppendRaw(out, "/>");
            return;
        }
        out.push_back('>');
        AppendEscaped(out, e.text);
        stack.push_back({&e, 0});
    };
    open(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.element->children.size()) {
            // The index moves on before open runs, because open may push a frame and so invalidate
            // top. The loop takes a new reference each time round.
            open(top.element->children[top.next++]);
            continue;
        }
        // Refers to the element in the tree, not to the frame, so it outlives the pop. The pop
        // comes first to make the stack size this element's own depth again.
        const LibraryElement& e = *top.element;
        stack.pop_back();
        // With text only, the end tag follows directly, as in <F1>help</F1>; after children it
        // gets a line of its own.
        if (!e.children.empty()) {
            AppendLineStart(out, static_cast<int>(stack.size()));
        }
        AppendRaw(out, "</");
        AppendEscaped(out, e.name);
        out.push_back('>');
    }
}

// An estimate for reserving memory, not a limit. The name counts twice for its two tags, and 16
// stands for brackets, line breaks and tabs: name "ab" with text "xyz" gives 4 + 3 + 16 = 23.
std::size_t SizeOf(const LibraryElement& e) {
    std::size_t size = 0;
    std::vector<const LibraryElement*> pending{&e};
    while (!pending.empty()) {
        const LibraryElement* n = pending.back();
        pending.pop_back();
        size += 2 * n->name.size() + n->text.size() + 16;
        for (const auto& c : n->children) {
            pending.push_back(&c);
        }
    }
    return size;
}

}  // namespace

bool RtXmlCreate(LibraryDocument& document, std::string_view rootName) {
    // The old tree goes before the name is looked at, so a refused name leaves no document.
    // rootName must therefore not point into that tree.
    document.root.reset();
    if (rootName.empty()) {
        return false;
    }
    document.root = std::make_unique<LibraryElement>();
    document.root->name = Text(rootName);
    return true;
}

bool RtXmlSetText(LibraryDocument& document, std::string_view path, std::string_view text) {
    LibraryElement* element = Find(document, path);
    if (!element) {
        return false;
    }
    element->text = Text(text);
    return true;
}

bool RtXmlAddElement(LibraryDocument& document, std::string_view parentPath, std::string_view name,
                     std::string_view text) {
    if (name.empty()) {
        return false;
    }
    LibraryElement* parent = Find(document, parentPath);
    if (!parent) {
        return false;
    }
    // May move the siblings in memory, which is why each operation finds its element anew instead
    // of keeping pointers.
    parent->children.push_back(LibraryElement{Text(name), Text(text), {}});
    return true;
}

Bytes RtXmlGetBytes(const LibraryDocument& document) {
    if (!document.root) {
        return {};
    }
    Bytes out;
    // The extra fifth leaves room for entities; a text with more of them just makes the buffer
    // grow.
    out.reserve(kDeclaration.size() + SizeOf(*document.root) * 6 / 5);
    AppendRaw(out, kDeclaration);
    Write(out, *document.root);
    return out;
}

void RtXmlDestroy(LibraryDocument& document) {
    document.root.reset();
}

Bytes LayOutLibrary(std::string_view name, std::string_view description, const TextArray& categories,
                    const CommandList& commands) {
    // An empty name needs no test here: no root is created, the later calls find nothing and
    // RtXmlGetBytes returns no bytes. Lack of memory gives the same empty result.
    try {
        LibraryDocument document;
        RtXmlCreate(document, name);
        const Text root(name);
        // The leading line break puts the description on its own line, and keeps the root from
        // being written as "/>" even without a description.
        RtXmlSetText(document, root, "\r\n" + Text(description));
        for (const Text& category : categories) {
            RtXmlAddElement(document, root, category, {});
            const Text categoryPath = root + "/" + category;
            for (const CommandEntry& command : commands) {
                if (command.category != category) {
                    continue;
                }
                // The command's element carries the English name as its text and the help text in
                // a child F1, for example <n>if, then <F1>help</F1> one level deeper, then </n>.
                // The call format is not written as a field of its own.
                RtXmlAddElement(document, categoryPath, command.name, command.englishName);
                RtXmlAddElement(document, categoryPath + "/" + command.name, "F1", command.comment);
            }
        }
        Bytes bytes = RtXmlGetBytes(document);
        RtXmlDestroy(document);
        return bytes;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool ElementNameLoads(std::string_view name) {
    RtXmlDocument document;
    // The name is tried as the root of a document without categories. Comparing the root name also
    // refuses one that loads but reads back differently.
    return !name.empty() && RtXmlLoad(document, LayOutLibrary(name, {}, {}, {})) &&
           RtXmlRootName(document) == name;
}

// The order matters: the empty test guards name[0], and the two path rules come before the more
// costly trial through the reader.
LibraryNameFault LibraryNameFaultOf(std::string_view name) {
    if (name.empty()) {
        return LibraryNameFault::Empty;
    }
    // A GBK trail byte is never "/"; "@" at the start is a lead byte's place.
    if (name.find('/') != std::string_view::npos) {
        return LibraryNameFault::Slash;
    }
    if (name[0] == '@') {
        return LibraryNameFault::LeadingAt;
    }
    return ElementNameLoads(name) ? LibraryNameFault::None : LibraryNameFault::NotAnElementName;
}

Bytes PackLibrary(std::string_view name, std::string_view description, const TextArray& categories,
                  const CommandList& commands) {
    // An empty layout passes through as empty, since the cipher returns no bytes for no data.
    return RtCryptEncrypt(LayOutLibrary(name, description, categories, commands), LibraryKey(), 1);
}
