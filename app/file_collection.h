// The files a run over many names formats in place: plain files as named,
// directories expanded to the Pascal sources below them, each file once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// One entry of the run, in the order it is reported: a file to format, or a
// name that could not be taken (its error line is due at that place).
struct BatchItem {
  std::string Name;   // the parameter, or it joined with the path below it
  std::string Error;  // the reason, as it is written out (UTF-8); empty for a file to format
};

// .pas, .pp, .inc, .dpr and .lpr, in any letter case.
bool IsPascalSourceName(std::string_view name);

// Names are taken in the order given; a directory stands for every Pascal
// source below it, in byte order of the names at each level, hidden
// directories left out. Symbolic links are followed; a file reached twice
// (by any names) is taken at its first name only.
std::vector<BatchItem> CollectFiles(const std::vector<std::string>& names);

// The reason for a system error code, CP437.
std::string SystemErrorReason(int error);

}  // namespace quorlin
