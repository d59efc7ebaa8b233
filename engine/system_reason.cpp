/*
 * Turns an errno value handed in by the caller into message text through one switch; errno itself
 * is not read here, so the caller must save it before another call overwrites it.
 */
#include "engine/system_reason.h"

#include <cerrno>
#include <cstring>

namespace quorlin {

std::string SystemReason(int error) {
  switch (error) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES:
    case EPERM: return "permesso negato";
    case EROFS: return "file system di sola lettura";
    case ENOSPC: return "disco pieno";
    case EDQUOT: return "quota del disco esaurita";
    case EFBIG: return "file troppo grande per il file system";
    case EPIPE: return "chi leggeva ha chiuso il canale";
    // 0x8A is "è" in CP437; the space after it ends the hex escape, which would swallow a
    // following hex digit.
    case EISDIR: return "\x8A una cartella";
    case ENOTDIR: return "una parte del percorso non \x8A una cartella";
    case ENAMETOOLONG: return "nome troppo lungo";
    case ELOOP: return "ciclo di collegamenti simbolici";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case EIO: return "errore di lettura o scrittura del disco";
    // The concatenation copies strerror's text, whose buffer a later call may overwrite.
    default: return "errore di sistema " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

}  // namespace quorlin
