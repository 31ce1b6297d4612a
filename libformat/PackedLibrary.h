// The packed library file (*.zvl): one library's name, description,
// categories and commands as a GBK XML document, enciphered with RtCrypt under
// the library key.
//
// The readers search the decrypted text line by line as well as parse it, so
// the layout is exact: the declaration <?xml version="1.0" encoding="gb18030"?>,
// each element on a new line (CR LF, one TAB per depth), "/>" for an element
// without text and children, an element's text directly after its start tag,
// texts written as they stand (line breaks included), "&<>\"'" escaped as
// entities, double-byte characters (lead byte 0x81..0xFF) copied whole, and no
// line break after the root's end tag.
//
// LibraryDocument is the small element tree the writer builds, addressed by
// paths: segments joined by "/", the first naming the root (or "@1" exactly), each
// further one the first child of that name or, as "@n", the n-th child; a
// trailing "/" is allowed (see RtXmlPathSegments in RtXml.h). An operation that
// cannot address its element, or gets an empty name or path, changes nothing
// and returns false.
//
// All functions are safe to call from any thread; a LibraryDocument belongs to
// one thread at a time.
#pragma once

#include "CommandEntry.h"
#include "RtText.h"

#include <memory>
#include <string_view>
#include <vector>

struct LibraryElement {
    Text name;
    Text text;
    std::vector<LibraryElement> children;
};

struct LibraryDocument {
    std::unique_ptr<LibraryElement> root;  // null: no document
};

// Starts a new document with an empty root element; false (and no document)
// for an empty name.
bool RtXmlCreate(LibraryDocument& document, std::string_view rootName);
// Replaces the text of the element the path addresses.
bool RtXmlSetText(LibraryDocument& document, std::string_view path, std::string_view text);
// Appends a new last child (name, text) to the element the path addresses.
bool RtXmlAddElement(LibraryDocument& document, std::string_view parentPath, std::string_view name,
                     std::string_view text);
// The document in the exact layout above; empty when there is no document.
Bytes RtXmlGetBytes(const LibraryDocument& document);
void RtXmlDestroy(LibraryDocument& document);

// The plain document of a library (what PackLibrary enciphers). Categories are
// written in order, each followed by the commands whose category equals it;
// commands of no listed category are left out. Empty for an empty name.
Bytes LayOutLibrary(std::string_view name, std::string_view description, const TextArray& categories,
                    const CommandList& commands);

// True when an element of this name, laid out as above, reads back from the
// document under the same name. Names are written even where XML allows
// none, and such a name spoils the whole document for the reader; those it
// accepts begin with an ASCII letter, "_", ":" or a byte of 0x80 or more and
// go on with those, digits, "-" and ".".
bool ElementNameLoads(std::string_view name);

// Whether the library file can hold a library, category or command name
// (GBK), and if not, why. The writer addresses each element by the path of
// names above it, so a name holds no "/" and does not begin with "@"; and it
// must read back as an element name (ElementNameLoads). The one rule of every
// program that takes names for a library file.
enum class LibraryNameFault { None, Empty, Slash, LeadingAt, NotAnElementName };
LibraryNameFault LibraryNameFaultOf(std::string_view name);

// The complete *.zvl file content: LayOutLibrary enciphered under LibraryKey().
// Empty for an empty library name.
Bytes PackLibrary(std::string_view name, std::string_view description, const TextArray& categories,
                  const CommandList& commands);
