// A file's extended attributes, its access ACL among them
// (system.posix_acl_access), copied to the file that will replace it, so
// that the replacement grants exactly what the original did.
#pragma once

namespace quorlin {

// Makes `to`'s attributes those of `from`: each one copied where it differs,
// each one `to` has beyond them removed (an ACL inherited from the
// directory's default). False, with errno, when one cannot be read, set or
// removed: the copy would not grant what the original does.
bool CopyExtendedAttributes(int from, int to);

}  // namespace quorlin
