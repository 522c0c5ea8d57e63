// The listings that the listing-language tests assemble, kept for the
// verifier's property check: while PELMOR_LISTING_CORPUS names a folder,
// every listing a test assembles is also written there, one file each.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace corpus {

inline constexpr const char* folderVariable = "PELMOR_LISTING_CORPUS";

inline void keepListing(const std::string& listing) {
    const char* folder = std::getenv(folderVariable);
    if (!folder || !*folder) return;
    static int count = 0;
    std::ofstream(std::string(folder) + "/" + std::to_string(::getpid()) + "_" + std::to_string(count++) + ".lst",
                  std::ios::binary)
        << listing;
}

}  // namespace corpus
