// zavpack: packs a library source table (data/README.md) into a *.zvl file.
//
//   zavpack <table.zvt> <output.zvl>
//
// A malformed table is reported as "<table>:<line>: <message>" and nothing is
// written; the output appears only complete (written beside it, then renamed).
#include "LibraryTable.h"
#include "PackedLibrary.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zavpack <table.zvt> <output.zvl>\n";
        return 2;
    }
    const std::string tablePath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream in(tablePath, std::ios::binary);
    if (!in) {
        std::cerr << tablePath << ": cannot be read\n";
        return 1;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << tablePath << ": cannot be read\n";
        return 1;
    }

    LibraryTable table;
    LibraryTableError error;
    if (!ReadLibraryTable(content, table, error)) {
        std::cerr << tablePath << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }

    const Bytes packed = PackLibrary(table.name, table.description, table.categories, table.commands);
    if (packed.empty()) {
        std::cerr << tablePath << ": the library could not be packed\n";
        return 1;
    }

    const std::string temporary = outputPath + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            std::cerr << outputPath << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), outputPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << outputPath << ": cannot be written\n";
        return 1;
    }
    return 0;
}
