// One attempt at a save (app/files/safesave.h): from the new content
// written to a file of the save's own to the names in place. The file that
// is saved over, and the folder it lies in, are held by descriptors from
// the first look at the name (kit/system/saving/): every name the attempt
// makes, moves, links or removes is one in the held folder, and before the
// new file takes the name the attempt checks that the name still leads to
// the file it looked at. A step that fails undoes the steps before it,
// newest first; whatever cannot be undone is named, and nothing is renamed
// over a name that holds the file's old content.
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

// A file in the held folder: its name there (empty for none), and what it
// was when the attempt last looked at it or made it.
struct Named {
    qString name;
    kit::FileFacts facts;
    bool empty() const { return name.empty(); }
};

// What a failed attempt leaves for the next one (Retry), and what its box
// says of it. A later attempt never parks, replaces or removes a file kept
// here until it has saved.
struct Kept {
    Kept() = default;
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    // The file was rewritten in place, and putting its old bytes back
    // failed: it is damaged until a save succeeds or they are put back.
    qString damaged;
    // The backup that holds the file's old content in that case.
    qString oldContentIn;
    Named oldContent;
    // The backup that was there before the save, where it waits.
    qString previousBackupIn;
    Named previousBackup;
    kit::FileFacts folder;  // the folder those two lie in
    // The old bytes held in memory where no backup was kept, and the file
    // they go back to: the next attempt puts them back first.
    int heldBytes = -1;
    int heldFor = -1;

    // The lines a box adds about what is kept.
    std::vector<qString> lines() const;
    void forgetHeldBytes();
};

enum class Ended {
    saved,     // the file holds the new content
    unsynced,  // it does, but a sync after the new file took the name failed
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
    Attempt(const kit::HeldFile& held, Kept& kept, const char* caption, const qString& shown);
    ~Attempt();
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    Ended run(char mode, const Writer& write);
    // After `unsynced`: the folder synced again.
    Ended syncAgain();

    // The file's full name as the boxes name it.
    const qString& file() const { return n_.file; }
    // Why the attempt failed (the system's reason, or which name changed),
    // or the whole text of a refusal.
    const qString& reason() const { return reason_; }
    // The lines a failure's box adds: what is kept, and every file the
    // attempt made that stays.
    std::vector<qString> lines() const;
    // The boxes a save that succeeded still owes the user (a file it could
    // not remove).
    const std::vector<qString>& notes() const { return notes_; }

private:
    enum class Copied { done, unreadable, failed };

    const kit::HeldFolder& folder() const { return held_.folder(); }
    qString shownName(const qString& name) const;
    bool putBackHeldBytes();
    kit::NewFile makeOwnFile(const qString& first, unsigned mode, Named& made, int& descriptor);
    Ended withoutTemporary(kit::NewFile made, char mode, const Writer& write);
    bool writeNew(std::FILE* file, char mode, const Writer& write);
    Ended finishNew();
    bool hasOtherNames(bool& others);
    Ended replaceNew();
    Ended replace();
    Ended rewriteInPlace();
    Ended syncAndFinish();
    Ended rewriteFailed();
    bool readable(bool& can);
    bool keepOldBytesInMemory();
    Copied copyToBackup();
    std::optional<Ended> parkOrAsk();
    bool askWithoutBackup(const qString& why);
    bool oldContentKept() const { return !kept_.oldContent.empty(); }
    bool namesStillHold();
    bool heldStillNamed();
    bool stillOurs(const Named& own);
    void changed(const qString& name);
    void removeOwn(Named& own, bool saved);
    void removeTemporary(bool saved);
    void removeBackupMade();
    void unpark();
    void undoAll();
    void finishSaved();
    // Ends the attempt as failed after the undo, keeping the failure's
    // reason (the one told) whatever the undo noted.
    template <class Undo>
    Ended failed(Undo undo);
    Ended failed();
    Ended refused(const qString& text);
    Ended declined();

    const kit::HeldFile& held_;
    const Names n_;      // full names, as the boxes name them
    const Names leaves_;  // the same names in the held folder
    Kept& kept_;
    const char* caption_;
    const qString shown_;

    int file_ = -1;          // the held file opened for writing (a rewrite in place)
    int reader_ = -1;        // the held file opened for reading
    std::string unreadable_;  // why it cannot be read, where it cannot
    Named temporary_;        // the new content's file; empty where it lives in memory
    int new_ = -1;           // a descriptor of the new content
    unsigned newMode_ = 0;   // what a new file of the folder is given
    Named parked_;           // where the old backup waits while the names move
    Named backup_;           // the backup this attempt made (a second name or a copy)
    bool parkedOnce_ = false;  // the old backup was parked, or found absent
    bool noBackup_ = false;  // the user chose to save without one
    bool toldCannotPutBack_ = false;  // and was told that the file could not be put back
    bool inPlace_ = false;
    int oldBytes_ = -1;      // a copy of the old bytes to put back from
    kit::Attributes attributes_;
    qString reason_;
    std::vector<qString> leftovers_;
    std::vector<qString> notes_;
};

}  // namespace safesave
