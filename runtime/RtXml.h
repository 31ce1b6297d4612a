// Reading XML documents (the decrypted library files) with path addressing.
//
// A path is segments joined by "/"; a trailing "/" is allowed, any other empty
// segment addresses nothing. The first segment is the root's name or "@1"
// exactly (any other first segment beginning with "@" addresses nothing); each
// further segment selects the first child element of that name, or "@n"
// (decimal n >= 1) the n-th child element; any other segment beginning with "@"
// addresses nothing. A byte 0x81..0xFF and the byte after it stay together and
// are never taken for a separator. A segment costs the same however many
// children its element has, so reading every element of a document by path
// takes time linear in its size.
//
// Texts are returned as the document's bytes (GBK in, GBK out; no encoding
// conversion). The entities are decoded; CR LF stays as written. An element's
// text is the character data before its first child element, without the
// line break and TABs that indent that child.
//
// A document object belongs to one thread at a time, for reads too (following
// a path indexes the elements it passes); separate objects may be used on
// different threads at once.
#pragma once

#include "RtText.h"

#include <memory>
#include <string_view>
#include <vector>

struct RtXmlDocumentData;

struct RtXmlDocument {
    RtXmlDocument();
    ~RtXmlDocument();
    RtXmlDocument(RtXmlDocument&&) noexcept;
    RtXmlDocument& operator=(RtXmlDocument&&) noexcept;
    std::unique_ptr<RtXmlDocumentData> data;  // null: no document
};

// Replaces the document by the parse of bytes; false, and no document, when
// they do not parse (a zero byte ends the input).
bool RtXmlLoad(RtXmlDocument& document, const Bytes& bytes);
// The root element's name; "" without a document.
Text RtXmlRootName(const RtXmlDocument& document);
Text RtXmlNodeName(const RtXmlDocument& document);  // same as RtXmlRootName
// Replaces names by the names of the child elements of the element at path, in
// document order; returns their number (0 when the path addresses nothing).
int RtXmlChildNames(const RtXmlDocument& document, std::string_view path, TextArray& names);
// The text of the element at path; "" when there is none.
Text RtXmlNodeText(const RtXmlDocument& document, std::string_view path);
// Same, into text; false when the path addresses nothing.
bool RtXmlNodeText(const RtXmlDocument& document, std::string_view path, Text& text);
void RtXmlFree(RtXmlDocument& document);

// --- path addressing, shared with the library writer ---

// Splits a path into its segments; false for an empty path or an empty segment
// anywhere but after a final "/".
bool RtXmlPathSegments(std::string_view path, std::vector<std::string_view>& segments);
// What a first segment selects: 0 for a name (compared with the root's), 1
// for "@1" (the root), -1 for any other segment beginning with "@".
int RtXmlFirstSegmentPosition(std::string_view segment);
// What a further segment selects: 0 for a name, n >= 1 for "@n", -1 for a segment that
// addresses nothing (any other "@..."). Values beyond int range give -1.
int RtXmlSegmentPosition(std::string_view segment);
