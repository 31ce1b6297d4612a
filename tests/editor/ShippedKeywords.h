// The keywords of the shipped catalogue (the default library and the SDKs of
// the build's program folder), joined as the environment's editor set-up
// gives them to the lexer: the command names and the SDK functions, a blank,
// the English names, ASCII letters lowered (GBK).
#pragma once

#include "Catalogue.h"
#include "RtText.h"
#include "RtTree.h"
#include "SdkLoader.h"

#include <string>

struct ShippedKeywords {
    Text keywords;
    std::size_t commands = 0;
    std::size_t sdkFunctions = 0;
};

// Loads the catalogue, takes its keywords and empties it again.
inline ShippedKeywords LoadShippedKeywords() {
    RtTreeBox tree;
    LoadLibrariesFrom(std::string(ZAV_BIN_DIR) + "/zav/", nullptr, tree);
    LoadSdkFrom(std::string(ZAV_BIN_DIR) + "/zav/SDK/", nullptr, tree);
    Text chinese;
    for (std::size_t i = 0; i < gCommandNames.size(); ++i) {
        chinese += (i == 0 ? "" : " ") + gCommandNames[i];
    }
    for (const Text& name : gSdkFunctionNames) {
        chinese += " " + name;
    }
    Text english;
    for (std::size_t i = 0; i < gEnglishNames.size(); ++i) {
        english += (i == 0 ? "" : " ") + gEnglishNames[i];
    }
    ShippedKeywords shipped{RtToLower(chinese + " " + english), gCommandNames.size(),
                            gSdkFunctionNames.size()};
    ResetCatalogue();
    return shipped;
}
