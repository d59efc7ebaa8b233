// Temporary files that an ending signal must not leave behind: the in-place
// run's output and the settings save's copy; and outputs being written over
// their old contents, which a signal must cut where the writes reached. The
// slots are fixed, so the signal handler walks plain memory and calls
// nothing but unlinkat, lseek and ftruncate.
#pragma once

namespace quorlin {

// Keeps a copy of the name, which lies in the open directory `directory`
// (AT_FDCWD for a name from the current directory); the descriptor stays open
// while the slot is held. Returns the slot, or -1 when every slot is taken or
// the name is too long (the file is then simply not removed on a signal).
int HoldPendingFile(int directory, const char* name);
// The file was renamed into place or removed: forget it.
void ReleasePendingFile(int slot);
// An open file being written from its start over old contents that are cut
// off only once the writing ends: an ending signal cuts it at the position
// the writes reached, so no old bytes stay behind the new ones. Returns the
// slot, or -1 when every slot is taken.
int HoldReplacedFile(int fd);
// Called before the descriptor is closed.
void ReleaseReplacedFile(int slot);
// Removes every held temporary file and cuts every held replaced file. Safe
// in a signal handler and from any thread.
void RemovePendingFiles();
// For runs without the full-screen terminal: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the held files, then take their default course. The
// terminal's own handlers call RemovePendingFiles themselves.
void InstallPendingFileHandlers();

}  // namespace quorlin
