// One attempt at a save (app/files/safesave.h): from the new content
// written to a file of the save's own to the names in place. The file
// that is saved over is held by a descriptor from the first look at its
// name (kit/system/saving/held_file.h): the attempt decides from what that
// descriptor shows, copies and rewrites through descriptors, and before it
// puts the new file under the name it checks that the name still leads to
// the file it looked at. A failed step undoes the steps before it, newest
// first.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/files/safesave.h"
#include "kit/system/filenames.h"
#include "kit/system/saving/file_keeping.h"
#include "kit/system/saving/held_file.h"

namespace safesave {

// What a failed attempt leaves for the next one: where the old content is
// when the file no longer holds it (its rewrite failed, and so did putting
// its old bytes back), and where the backup before that one went. A later
// attempt never parks, replaces or removes the file that holds the old
// content.
struct Kept {
    qString oldContentIn;
    qString olderBackupIn;
};

enum class Ended {
    saved,     // the file holds the new content
    failed,    // a step failed and the steps before it were undone
    refused,   // the file cannot be saved so (no new file can be made, a read-only file): Retry cannot help
    declined,  // the user chose not to save without keeping the previous version
};

using Writer = std::function<bool(qFileStream&)>;

// A reason below a message's first line ("\nPermission denied"), and the
// system's reason for the last failed file operation so; empty when there
// is none.
qString onALineOfItsOwn(const std::string& reason);
qString reasonLine();

class Attempt {
public:
    // `shown`: the file's name as the boxes show it (the name the user
    // chose); `caption`: the boxes' caption.
    Attempt(const Names& names, const kit::HeldFile& held, Kept& kept, const char* caption, const qString& shown);
    ~Attempt();
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    Ended run(char mode, const Writer& write);

    // Why the attempt failed, or the whole text of a refusal.
    const qString& reason() const { return reason_; }
    // The boxes a save that succeeded still owes the user (a file it could
    // not remove), and the lines a failure's box adds (a temporary file
    // that stayed).
    const std::vector<qString>& notes() const { return notes_; }

private:
    enum class Parked { done, inTheWay, failed };

    Ended withoutTemporary(kit::NewFile made, char mode, const Writer& write);
    bool writeNew(std::FILE* file, char mode, const Writer& write);
    Ended finishNew();
    Ended replace();
    Ended replaceNew();
    Ended rewriteInPlace();
    bool keepOldBytesForPuttingBack(int from);
    bool copyToBackup();
    std::optional<Ended> parkOrAsk();
    Parked parkBackup();
    void unpark();
    bool askWithoutBackup(const qString& inTheWay);
    bool namesStillHold();
    bool heldStillNamed();
    bool isStill(const qString& name, const kit::FileFacts& facts);
    bool hasOtherNames(bool& others);
    void removeTemporary(bool saved);
    void removeParked();
    void removeBackupMade();
    // Ends the attempt as failed after the undo, keeping the failure's
    // reason (the one told) whatever the undo noted.
    template <class Undo>
    Ended failed(Undo undo);
    Ended failed();
    Ended refused(const qString& text);
    void changed(const qString& name);

    const Names n_;
    const kit::HeldFile& held_;
    Kept& kept_;
    const char* caption_;
    const qString shown_;

    qString temporary_;       // the new content's file; empty where it lives in memory
    int new_ = -1;            // a descriptor of it
    kit::FileFacts newFacts_;
    qString parked_;          // where the old backup waits while the names move
    bool backupMade_ = false;  // the backup's name is this attempt's (a second name or a copy)
    bool noBackup_ = false;   // the user chose to save without one
    int oldBytes_ = -1;       // a copy of the old bytes to put back from
    kit::Attributes attributes_;
    qString reason_;
    std::vector<qString> notes_;
};

}  // namespace safesave
