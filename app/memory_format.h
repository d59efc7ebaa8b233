// One source formatted in memory, as the forms beyond the classic run do
// it (files in place, the standard streams, the check mode): the word
// tables loaded once, the engine's memory entry, then the safety check of
// the tokens before anything may be written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "engine/buffered_file.h"
#include "engine/word_table.h"

namespace quorlin {

class Formatter;
class ParentDirectory;

// The largest source the engine takes: 512 KB.
constexpr int64_t MaxSourceBytes = 524288;

// Loads both dictionaries of the settings (names resolved as for any run).
// 0, or the error code (1 or 2) with the line for it in `reason`: the
// dictionary's name and what went wrong, UTF-8.
uint8_t LoadSharedTables(const FormatSettings& settings, WordTables& tables, std::string& reason);

struct MemoryFormat {
  std::string Text;
  // Empty when the text was formatted (and, if asked, checked); else why
  // not, for the line "NAME: reason" (UTF-8).
  std::string Failure;
  // The dialect the text was read in (--dialect=auto decided).
  uint8_t Dialect = 0;
};

// Formats with the tables and the choices of the settings; with verify, a
// text whose tokens are not the source's is refused. `name` is the source's
// path, from which --dialect=auto may take the dialect. `places`, when
// given, gets where each word went (ranges, cursors).
MemoryFormat FormatInMemory(std::string_view source, const WordTables& tables, const FormatSettings& settings,
                            bool verify, std::string_view name = {}, std::vector<WordPlace>* places = nullptr);
// The same for a source an engine read into its store (ReadSourceFile with
// an engine); the source stays there, readable as engine.StoredText().
MemoryFormat FormatStored(Formatter& engine, const WordTables& tables, const FormatSettings& settings, bool verify,
                          std::string_view name = {}, std::vector<WordPlace>* places = nullptr);

// The check of FormatInMemory on its own: empty when the text has the
// source's tokens as the settings' layout keeps them (comments counting when
// they are kept), else the reason (UTF-8).
// The tokens are read in the dialect the text was formatted in.
std::string TokenCheckFailure(std::string_view source, std::string_view text, const FormatSettings& settings,
                              uint8_t dialect = DialectTp);

// Reads a named source whole, up to one byte past the limit, so that a
// larger one can be told. False, with the reason (UTF-8), when it cannot be
// opened. A read the system refuses throws FatalFileError.
bool ReadSourceFile(const std::string& name, std::string& text, FileIdentity& identity, std::string& reason);
// The same read straight into the engine's store; a source over the limit
// leaves error 101 in the engine and the byte past the store in `excess`
// (the first bytes are then the store's and that one).
bool ReadSourceFile(const std::string& name, Formatter& engine, FileIdentity& identity, std::string& reason,
                    std::string& excess);
// The same for the leaf of a directory held open, read straight into the
// engine's store (a source over the limit leaves error 101 in the engine,
// for FormatStored to tell); `reader` is then the descriptor it was read
// through, the caller's to close.
bool ReadSourceFile(const ParentDirectory& dir, Formatter& engine, FileIdentity& identity, std::string& reason,
                    int& reader);

// The one-line reason for an engine error code, UTF-8.
std::string EngineErrorReason(uint8_t code);

}  // namespace quorlin
