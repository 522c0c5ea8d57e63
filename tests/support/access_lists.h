// Test support for files with access lists and extended attributes: an
// access list in the bytes the file system keeps it as, the list of a lab's
// file that one other user may read and its group may not, and an
// attribute of a file read back as text.
#pragma once

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

namespace testsupport {

// The attribute that holds a file's access list.
inline constexpr const char* kAccessList = "system.posix_acl_access";

// An access list as the file system stores it: a version, then entries of
// a tag, permissions and an id.
inline std::string accessList(std::initializer_list<std::array<unsigned, 3>> entries) {
    std::string bytes;
    const auto put = [&](unsigned value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return bytes;
}

inline constexpr unsigned userObj = 0x01, namedUser = 0x02, groupObj = 0x04, namedGroup = 0x08, maskTag = 0x10,
                          otherTag = 0x20;
inline constexpr unsigned anyId = 0xFFFFFFFF;

// user::rw-, user:1003:r--, group::---, mask::r--, other::--- (shown 640).
inline std::string labList() {
    return accessList(
        {{userObj, 6, anyId}, {namedUser, 4, 1003}, {groupObj, 0, anyId}, {maskTag, 4, anyId}, {otherTag, 0, anyId}});
}

// The attribute's value, or "(none: REASON)".
inline std::string attributeOf(const std::string& path, const char* name) {
    char value[4096];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(value, static_cast<std::size_t>(n));
}

inline std::string noAttribute() { return std::string("(none: ") + std::strerror(ENODATA) + ")"; }

}  // namespace testsupport
