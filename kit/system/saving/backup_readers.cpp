// A backup copy owned by its saver, given the readers of the old file.
// The old file's rights are read as the system grants them (each list
// entry taken with the mask), then written again for a file with another
// owner and perhaps another group: the old owner becomes a named user, and
// what a class of the copy's mode holds is cut to what every user who may
// fall into that class could do with the old file. The system grants a
// user in several groups of a list what any one of their entries grants,
// so an entry the copy adds for its own group is cut to what each group
// entry and the others' rights give: nobody gains by it.
#include "backup_readers.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "kit/system/filenames.h"

namespace kit {

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The tags of an access list's entries, as the file system stores them.
enum Tag : unsigned {
    userObj = 0x01, namedUser = 0x02, groupObj = 0x04, namedGroup = 0x08, maskTag = 0x10, otherTag = 0x20
};
constexpr std::uint32_t kListVersion = 2;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr unsigned kAll = 7;

// Who may do what with a file (each a set of read 4, write 2, run 1), as
// the system grants it.
struct Rights {
    unsigned owner = 0, group = 0, other = 0;
    std::map<unsigned, unsigned> users, groups;  // named ones, by id
};

unsigned littleEndian(const std::string& bytes, std::size_t at, int size) {
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void putLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The rights the old file granted: its mode's, or its access list's with
// the mask applied. None where the list is not one the system could hold.
std::optional<Rights> rightsOf(const FileFacts& old, const Attributes& attributes) {
    Rights rights{(old.mode >> 6) & kAll, (old.mode >> 3) & kAll, old.mode & kAll, {}, {}};
    const std::string* list = nullptr;
    for (const auto& [name, value] : attributes.list)
        if (name == kAccessList) list = &value;
    if (!list) return rights;
    if (list->size() < 4 || (list->size() - 4) % 8 != 0 || littleEndian(*list, 0, 4) != kListVersion)
        return std::nullopt;
    unsigned mask = kAll;
    for (std::size_t at = 4; at < list->size(); at += 8) {
        const unsigned tag = littleEndian(*list, at, 2);
        const unsigned granted = littleEndian(*list, at + 2, 2);
        const unsigned id = littleEndian(*list, at + 4, 4);
        if (granted > kAll) return std::nullopt;
        switch (tag) {
            case userObj: rights.owner = granted; break;
            case namedUser: rights.users[id] = granted; break;
            case groupObj: rights.group = granted; break;
            case namedGroup: rights.groups[id] = granted; break;
            case maskTag: mask = granted; break;
            case otherTag: rights.other = granted; break;
            default: return std::nullopt;
        }
    }
    // A list without a mask has no named entries: its group's rights hold.
    rights.group &= mask;
    for (auto& [id, granted] : rights.users) granted &= mask;
    for (auto& [id, granted] : rights.groups) granted &= mask;
    return rights;
}

unsigned commonTo(const std::map<unsigned, unsigned>& entries) {
    unsigned common = kAll;
    for (const auto& [id, granted] : entries) common &= granted;
    return common;
}

// One entry for two that gave the same users rights (a user given what
// either grants): the larger where one holds the other, else what both
// grant.
unsigned oneEntryFor(unsigned a, unsigned b) { return (a | b) == a ? a : (a | b) == b ? b : a & b; }

// What the copy is to be: its mode, which alone widens no one's access
// (the old file's readers or fewer), and the access list that gives the
// old file's readers exactly; no list where the mode says it all.
struct Plan {
    unsigned mode = 0;
    std::string list;
};

Plan planFor(const Rights& old, unsigned saver, unsigned oldOwner, unsigned oldGroup, bool withGroup) {
    // The old file's named users, the saver now the owner, the old owner
    // one of them.
    std::map<unsigned, unsigned> users = old.users;
    users.erase(saver);
    users.erase(oldOwner);
    // What every user other than the saver got at least, whichever the
    // old file's user entry they matched.
    const unsigned anyUser = (oldOwner == saver ? kAll : old.owner) & commonTo(users);
    if (oldOwner != saver) users[oldOwner] = old.owner;

    Plan plan;
    std::map<unsigned, unsigned> groups = old.groups;
    unsigned group = old.group;
    if (withGroup) {
        // Without a list the copy's group holds the old group and any user
        // the old file named; others hold everyone else.
        plan.mode = old.owner << 6 | (old.group & anyUser) << 3 | (old.other & commonTo(old.groups) & anyUser);
    } else {
        // The copy's own group may hold anyone: a member of no group of the
        // old file had its others' rights, a member of some of them what
        // one of those grants. Its entry is cut to what all of them grant;
        // the old group is named.
        group = old.group & old.other & commonTo(old.groups);
        const auto named = groups.find(oldGroup);
        groups[oldGroup] = named == groups.end() ? old.group : oneEntryFor(old.group, named->second);
        plan.mode = old.owner << 6 | (group & anyUser) << 3 | (group & anyUser);
    }
    if (users.empty() && groups.empty()) return plan;

    unsigned mask = group;
    putLittleEndian(plan.list, kListVersion, 4);
    const auto put = [&](unsigned tag, unsigned granted, std::uint32_t id) {
        putLittleEndian(plan.list, tag, 2);
        putLittleEndian(plan.list, granted, 2);
        putLittleEndian(plan.list, id, 4);
    };
    put(userObj, old.owner, kNoId);
    for (const auto& [id, granted] : users) {
        put(namedUser, granted, id);
        mask |= granted;
    }
    put(groupObj, group, kNoId);
    for (const auto& [id, granted] : groups) {
        put(namedGroup, granted, id);
        mask |= granted;
    }
    put(maskTag, mask, kNoId);
    put(otherTag, old.other, kNoId);
    return plan;
}

// Calls an attribute step, counted as one; the error number it failed
// with (noted), 0 when it did.
template <class Step>
int attributeStep(Step step) {
    errno = 0;
    if (!failsForTesting(FileOperation::attributes) && step() == 0) return 0;
    const int error = errno != 0 ? errno : EIO;
    noteFileError(error);
    return error;
}

// The copy its owner's alone, as a copy that is given nothing of the old
// file's readers.
Given ownersAlone(int copy, const FileFacts& old) {
    return giveMode(copy, old.mode & 0700u) ? Given::refused : Given::failed;
}

}  // namespace

Given giveReadersOf(int copy, const FileFacts& old, const Attributes& oldAttributes) {
    errno = 0;
    const FileFacts now = factsOf(copy);
    if (!now.exists) {
        noteFileError(errno != 0 ? errno : EBADF);
        return Given::failed;
    }
    const std::optional<Rights> rights = rightsOf(old, oldAttributes);
    if (!rights) {
        noteFileError(EINVAL);
        return ownersAlone(copy, old);
    }
    const Given group = giveOwner(copy, now.owner, old.group);
    if (group == Given::failed) return Given::failed;
    const Plan plan = planFor(*rights, now.owner, old.owner, old.group, group == Given::given);

    // A list the copy has (its folder's default) would widen what the mode
    // gives: it goes first.
    bool lists = true;
    if (const int error =
            attributeStep([&] { return ::fremovexattr(copy, kAccessList) == 0 || errno == ENODATA ? 0 : -1; })) {
        if (notKept(error)) lists = false;
        else if (notAllowed(error)) return ownersAlone(copy, old);
        else return Given::failed;
    }
    if (!giveMode(copy, plan.mode)) return Given::failed;
    if (plan.list.empty()) return Given::given;
    if (!lists) return Given::refused;
    const int error =
        attributeStep([&] { return ::fsetxattr(copy, kAccessList, plan.list.data(), plan.list.size(), 0); });
    if (error == 0) return Given::given;
    return notAllowed(error) ? Given::refused : Given::failed;
}

}  // namespace kit
