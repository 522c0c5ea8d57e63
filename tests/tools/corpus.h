// The listings that the listing-language tests assemble, kept for the
// verifier's property check: while PELMOR_LISTING_CORPUS names a folder,
// every listing a test assembles is also written there, one file each.
// Every process keeps them in memory as well, and runs them on both of the
// interpreter's paths once its tests are over (corpus_paths_test.cpp).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace corpus {

inline constexpr const char* folderVariable = "PELMOR_LISTING_CORPUS";

// The listings kept in this process, in the order the tests assembled them.
inline std::vector<std::string>& keptListings() {
    static std::vector<std::string> kept;
    return kept;
}

// While one lives, the listings assembled are not kept for the comparison
// at the end: a test whose programs run until a budget of its own stops
// them compares the paths itself (with the default budget the comparison
// would run them until its clock stops them).
struct NotKept {
    std::size_t before = keptListings().size();
    ~NotKept() { keptListings().resize(before); }
};

inline void keepListing(const std::string& listing) {
    keptListings().push_back(listing);
    const char* folder = std::getenv(folderVariable);
    if (!folder || !*folder) return;
    static int count = 0;
    std::ofstream(std::string(folder) + "/" + std::to_string(::getpid()) + "_" + std::to_string(count++) + ".lst",
                  std::ios::binary)
        << listing;
}

}  // namespace corpus
