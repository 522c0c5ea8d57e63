#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/asm_support.h"
#include "interp/module/module.h"
#include "interp/module/verifier.h"

namespace {

// The rich program that also seeds the fuzzer: an imported module, every
// procedure kind, globals, shared globals, routes, library names and
// expressions, so most bytes of the file belong to some count, tag, name or
// op.
std::string richProgram() {
    std::ifstream in(std::string(PELMOR_FUZZ_SEEDS) + "/rich.lst");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << "the rich program's listing is missing";
    return text;
}

// Opens a file as the program window would and prepares a run. Whatever
// the bytes, this must come back (the sanitizers watch the rest); it
// answers whether the whole program with its import was accepted.
bool openAndLink(const std::string& path) {
    asmtest::Opened o(path);
    if (!o.headerRead || !o.bodyRead) return false;
    qString message;
    bool linked = o.tree.linkForRun(message);
    bool complete = o.tree.code() && !o.tree.rootList().modules.empty() &&
                    o.tree.rootList().modules[0]->exModule() != nullptr;
    // Whatever was accepted passes the verifier.
    qString problem;
    if (o.tree.code()) {
        EXPECT_TRUE(verifyModule(*o.tree.code(), problem)) << problem;
    }
    return linked && complete;
}

TEST(AsmDamage, TheIntactFileOpensAndLinks) {
    std::string path = asmtest::tempPath("intact.cvx");
    asmtest::writeFile(path, asmtest::assemble(richProgram()));
    EXPECT_TRUE(openAndLink(path));
}

TEST(AsmDamage, EveryPrefixIsRefusedCleanly) {
    tools::Bytes bytes = asmtest::assemble(richProgram());
    ASSERT_GT(bytes.size(), 300u);
    std::string path = asmtest::tempPath("prefix.cvx");
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        asmtest::writeFile(path, tools::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(openAndLink(path)) << "a prefix of " << n << " bytes was taken for the whole program";
    }
}

TEST(AsmDamage, SingleByteMutationsAreRefusedOrFullyUnderstood) {
    tools::Bytes bytes = asmtest::assemble(richProgram());
    std::string path = asmtest::tempPath("mutant.cvx");
    // The document bodies lie before the module list and are passed over.
    std::uint32_t listOffset = 0;
    std::memcpy(&listOffset, bytes.data() + 52, 4);
    int refused = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t original = bytes[i];
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t(original ^ 0x01),
                                   std::uint8_t(original ^ 0x80)}) {
            if (value == original) continue;
            tools::Bytes mutant = bytes;
            mutant[i] = value;
            asmtest::writeFile(path, mutant);
            if (!openAndLink(path)) {
                ++refused;
                continue;
            }
            if (i < listOffset) continue;
            // A mutant that is taken is taken whole: its listing assembles
            // back to the same bytes, except that the reader may have
            // normalised the changed byte itself (table flags of a
            // variable, a has-code byte above 1).
            std::string error;
            auto listing = tools::disassembleFile(path, error);
            ASSERT_TRUE(listing) << error;
            tools::Bytes again = asmtest::assemble(*listing);
            ASSERT_EQ(again.size(), mutant.size()) << "byte " << i << " set to " << int(value);
            again[i] = mutant[i];
            EXPECT_TRUE(again == mutant) << "byte " << i << " set to " << int(value);
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
