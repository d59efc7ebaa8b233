// Descriptors whose close may take long, closed on a thread of their own:
// the last descriptor of a replaced file frees its blocks, and a file
// system mounted with discard trims them before the close returns, so a
// worker that closed it itself would wait for the disk.
#pragma once

namespace quorlin {

// While one lives, CloseDeferred hands its descriptors to this object's
// thread; at its end every one is closed.
class DeferredCloses {
 public:
  DeferredCloses();
  ~DeferredCloses();
  DeferredCloses(const DeferredCloses&) = delete;
  DeferredCloses& operator=(const DeferredCloses&) = delete;
};

// Closes fd: later, on the thread of the DeferredCloses alive, else now.
void CloseDeferred(int fd);

}  // namespace quorlin
