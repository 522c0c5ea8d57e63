// Helpers of the assembler tests: listings assembled into files of a
// private folder, and read back with the system's readers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/files/progfileheader.h"
#include "tests/tools/corpus.h"
#include "core/streams/stream.h"
#include "interp/module/moduletree.h"
#include "tools/listing/listing.h"
#include "app/files/progfile.h"
#include "document/embed/factories.h"
#include "objects/registry.h"

namespace asmtest {

inline std::string tempPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pelmor_asm_tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline tools::Bytes assemble(const std::string& listing) {
    corpus::keepListing(listing);
    tools::ListingError error;
    auto image = tools::parseListing(listing, error);
    EXPECT_TRUE(image) << error.text();
    if (!image) return {};
    std::string why;
    auto bytes = tools::programFileBytes(*image, why);
    EXPECT_TRUE(bytes) << why;
    return bytes ? *bytes : tools::Bytes{};
}

inline void writeFile(const std::string& path, const tools::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An opened program: the header read and the module side of the body.
struct Opened {
    explicit Opened(const std::string& path, bool verify = true) : tree(path) {
        tree.verify = verify;
        progfile::OpenedFile opened = progfile::readProgramFile(tree);
        header = opened.header;
        headerRead = opened.headerRead;
        bodyRead = opened.bodyRead;
    }
    qProgFileHeader header;
    qProgramTree tree;
    bool headerRead = false;
    bool bodyRead = false;
};

}  // namespace asmtest

namespace asmtest {

// The object classes in place for one test: the other tests of this program
// read documents with the kept records.
struct ScopedObjectClasses {
    ScopedObjectClasses() { registerObjectClasses(); }
    ~ScopedObjectClasses() {
        setObjectMaker('G', nullptr);
        setProgramGraphHook(nullptr);
        setObjectMaker('T', nullptr);
        setObjectMaker('X', nullptr);
        setProgramTableHook(nullptr);
        setObjectMaker('P', nullptr);
        setObjectMaker('I', nullptr);
        setProgramImageHook(nullptr);
    }
};

// The kept records in place for one test, whatever an earlier test of the
// program registered (the tools' own mains register for good); the makers
// found are put back after.
struct ScopedKeptObjects {
    static constexpr char kLetters[6] = {'X', 'T', 'G', 'I', 'P', 'E'};
    qObjectMaker found[6] = {};
    ScopedKeptObjects() {
        for (int i = 0; i < 6; ++i) {
            found[i] = objectMaker(kLetters[i]);
            setObjectMaker(kLetters[i], nullptr);
        }
    }
    ~ScopedKeptObjects() {
        for (int i = 0; i < 6; ++i) setObjectMaker(kLetters[i], found[i]);
    }
};

}  // namespace asmtest
