// The rights of a backup copy that cannot have the old file's owner: a lab
// member who saves a colleague's file rewrites it in place and keeps the
// previous version in a copy of their own. That copy is given, as far as
// the system lets its owner give them, the rights by which the old file
// was read (its group, its mode's group and other rights, its access list
// with the old owner named in it), never more: each right the copy gives
// is one the old file gave the same people. Where the access list cannot
// be given, the mode alone says what it can without widening anyone's
// access; where not even that, the copy is its owner's alone.
#pragma once

#include "kit/system/saving/file_keeping.h"

namespace kit {

// Gives the open copy of a file, owned by the saver because the old
// file's owner could not be given, the rights by which whoever could read
// the old file reads the copy, and no one else: the old file's group where
// the saver may give it (is a member); then an access list in which the
// saver, as the copy's owner, has the old owner's rights, the old owner is
// a named user with those rights, the old list's named users and groups
// keep theirs, the old group has its rights (as a named group where the
// copy could not have it, the copy's own group then getting only what
// everyone who might be in it could do with the old file), and others keep
// theirs. Every right is taken as the old file granted it (a list's
// entries with its mask), so the copy's mask withholds nothing the old one
// did not. Where no named entry is needed (the saver is the old owner, the
// old group given, no old list) the mode alone is given. No set-ID or
// sticky bit is ever given.
//
// `old` is the old file's facts (owner, group, mode); `oldAttributes` its
// attributes as readAttributes read them (the access list among them, in
// the file system's form). The copy's other attributes are the caller's:
// this call removes an access list the copy has (one its folder's default
// gave it) and sets only its own, so call it after giveAttributes(copy,
// ..., false), and give the copy no mode after it (a mode given over a
// list changes the list's mask).
//
// The steps are the group (giveOwner: FileOperation::owner), the removal of
// the copy's list (FileOperation::attributes), the mode (giveMode:
// FileOperation::mode), the list (FileOperation::attributes), each counted
// and made to fail by FileOperationFaults, a step that has nothing to
// change skipped; the mode comes first and is on its own no wider than
// the list, so that the copy is at no moment readable by anyone the old
// file was not. Returns
// - `given` when the copy has the old file's readers (a member of the
//   copy's own group who is in no group of the old file may be refused
//   what others had);
// - `refused` when the system allowed only a narrower form: the file system
//   keeps no access lists, or refused the list (the mode then gives the old
//   group its rights, others theirs, each cut to what every user who may
//   fall in that class could do with the old file; the old owner may then
//   be unable to read the copy), or refused to remove the copy's list, or
//   the old list could not be read (then the copy is its owner's alone, as
//   `old.mode & 0700`). The system's reason is noted;
// - `failed` on any other failure, the system's reason noted
//   (lastFileError): the save fails with it. The copy may then hold the
//   mode without its list.
Given giveReadersOf(int copy, const FileFacts& old, const Attributes& oldAttributes);

}  // namespace kit
