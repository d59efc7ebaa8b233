/*
 * Turns one source into formatted text held in memory, or into a one-line UTF-8 reason why not.
 * The word tables are loaded once and passed to each format; a source comes either as a string or
 * already read into an engine's store. Both ways meet in FormatStored, which sets up the engine,
 * runs it and, when asked, compares the tokens before and after. An empty Failure is the mark of
 * success, so callers test it before using Text.
 */
#include "app/memory_format.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "app/app_formatter.h"
#include "app/file_collection.h"
#include "engine/formatter.h"
#include "engine/token_check.h"
#include "platform/cp437.h"
#include "platform/parent_directory.h"
#include "platform/outside_text.h"

namespace quorlin {

// The literals hold CP437 bytes (\x95 is ò, \x97 is ù), so they must be converted before they join
// UTF-8 text. In a new message, no hex digit may directly follow such an escape, as the compiler
// would read it as part of the number; here a space ends each one.
std::string EngineErrorReason(uint8_t code) {
  switch (code) {
    case ErrorPascalDictionary:
      return Cp437TextToUtf8("il dizionario delle parole riservate di Turbo Pascal non pu\x95 essere aperto");
    case ErrorAsmDictionary:
      return Cp437TextToUtf8("il dizionario delle parole riservate dell'assembler non pu\x95 essere aperto");
    case ErrorDialectDictionary:
      return Cp437TextToUtf8("il dizionario delle parole riservate di Object Pascal non pu\x95 essere aperto");
    case ErrorInputFile: return Cp437TextToUtf8("il file di input non pu\x95 essere aperto");
    case ErrorOutputFile: return Cp437TextToUtf8("il file di output non pu\x95 essere scritto");
    case ErrorSourceTooLarge: return Cp437TextToUtf8("file troppo grosso (pi\x97 di 512 KB): non elaborato");
    default: return "errore numero " + std::to_string(code);
  }
}

// The loader only lives for this call. `tables` is assigned on success alone, so after a nonzero
// code it still holds what the caller had put there.
uint8_t LoadSharedTables(const FormatSettings& settings, WordTables& tables, std::string& reason) {
  AppFormatter loader;
  CopySettings(settings, loader);
  const uint8_t code = loader.LoadWordTables();
  if (code) {
    // A code that is neither of the first two is put down to the Object Pascal dictionary, whose
    // name is in the loader and not in the settings.
    const std::string& name = code == ErrorPascalDictionary ? settings.DictionaryName
                              : code == ErrorAsmDictionary  ? settings.AsmDictionaryName
                                                            : loader.ObjPasDictionaryName;
    // A line that was too long is told in place of the general reason, since it points to the spot
    // in the dictionary.
    reason = OutsideTextToUtf8(name) + ": " +
             (loader.DictionaryLongLine ? Cp437TextToUtf8(LongDictionaryLineReason(loader.DictionaryLongLine))
                                        : EngineErrorReason(code));
    return code;
  }
  tables = loader.ShareWordTables();
  return 0;
}

MemoryFormat FormatInMemory(std::string_view source, const WordTables& tables, const FormatSettings& settings,
                            bool verify, std::string_view name, std::vector<WordPlace>* places) {
  // Checked before any byte is copied: 524288 bytes pass, 524289 are refused with an empty Text.
  if (static_cast<int64_t>(source.size()) > MaxSourceBytes) return {{}, EngineErrorReason(ErrorSourceTooLarge)};
  Formatter engine;
  engine.AppendBytes(reinterpret_cast<const uint8_t*>(source.data()), source.size());
  return FormatStored(engine, tables, settings, verify, name, places);
}

// The source must be in the store already. An engine that gave up during the read carries its code
// in Aborted, which becomes the Failure here, so the readers need not report it.
MemoryFormat FormatStored(Formatter& engine, const WordTables& tables, const FormatSettings& settings, bool verify,
                          std::string_view name, std::vector<WordPlace>* places) {
  MemoryFormat result;
  if (engine.Aborted) {
    result.Failure = EngineErrorReason(engine.Aborted);
    return result;
  }
  // A plain engine: nothing to show while it works, so no progress calls,
  // and no dictionary of its own.
  CopySettings(settings, engine);
  // These follow CopySettings, so they hold whatever it copied.
  engine.InputName = name;
  engine.ProgressWanted = false;
  engine.UseWordTables(tables);
  engine.WordPlaces = places;
  // This view is compared again after the run, so the store must keep the source bytes unchanged
  // until then. For 8000 bytes the reservation below is 8000 + 1000 + 256 = 9256.
  const std::string_view source = engine.StoredText();
  // The layout rarely grows a text by more than an eighth: one allocation.
  result.Text.reserve(source.size() + source.size() / 8 + 256);
  if (const uint8_t code = engine.FormatStoredText(result.Text)) {
    result.Failure = EngineErrorReason(code);
    return result;
  }
  // Taken after the run, and used again for the check, so that the tokens are split by the rules
  // the layout used. When the check fails, Text still holds the refused result.
  result.Dialect = engine.Dialect;
  // Identical bytes cannot change a token.
  if (verify && result.Text != source) result.Failure = TokenCheckFailure(source, result.Text, settings, engine.Dialect);
  return result;
}

std::string TokenCheckFailure(std::string_view source, std::string_view text, const FormatSettings& settings,
                              uint8_t dialect) {
  const TokenCheck check =
      CheckTokens(source, text, settings.KeepComments != 0, IsObjectPascal(dialect), NestsComments(dialect));
  if (check.Same) return {};
  // The tokens themselves, cut short: a comment may be long.
  const auto shown = [](std::string_view token) {
    // An empty token stands for the end of the text, and a lone line feed gets a name because it
    // would not show between quotes.
    if (token.empty()) return std::string("la fine del testo");
    if (token == "\n") return std::string("una fine riga");
    // The cut counts bytes before the conversion: a token of 41 bytes shows 40 and then the dots.
    // Line ends and tabs become spaces to keep the reason on one line.
    std::string t(token.substr(0, 40));
    for (char& c : t)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return "\"" + OutsideTextToUtf8(t) + (token.size() > 40 ? "...\"" : "\"");
  };
  // The tokens from `shown` are UTF-8 already and are joined outside the CP437 conversion, which
  // would garble their accented letters.
  return Cp437TextToUtf8("il controllo dei simboli ha fermato la scrittura: il risultato si scosta dal "
                         "sorgente alla riga " +
                         std::to_string(check.SourceLine) + " (riga " + std::to_string(check.OutputLine) +
                         " del risultato): ") +
         shown(check.SourceToken) + Cp437TextToUtf8(" diventa ") + shown(check.OutputToken);
}

namespace {

// Why an open failed; errno stays 0 when what opened was a directory.
std::string OpenFailure() { return Cp437TextToUtf8(errno ? SystemErrorReason(errno) : "\x8A una cartella"); }

// Must run before the open. The limit lets one byte more than the maximum through, enough to tell
// a source that is too large, and errno is cleared so that OpenFailure cannot report an older
// error.
void PrepareRead(BufferedFile& input) {
  input.SetBufferSize(Formatter::RunBufferSize);
  input.SetStreamLimit(MaxSourceBytes + 1);
  errno = 0;
}

}  // namespace

// Read straight into the text, in one read where the file's size is known.
bool ReadSourceFile(const std::string& name, std::string& text, FileIdentity& identity, std::string& reason) {
  BufferedFile input;
  PrepareRead(input);
  if (!input.Open(name, ReadMode)) {
    reason = OpenFailure();
    return false;
  }
  identity = input.Identity;
  text.clear();
  // A file of 600000 bytes gets room for 524289, a size FormatInMemory refuses. The second resize
  // cuts the text to the bytes really read, so a short read leaves no zero bytes at the end.
  text.resize(static_cast<size_t>(std::min<int64_t>(input.FileSize, MaxSourceBytes + 1)));
  text.resize(input.ReadInto(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  input.Close();
  return true;
}

bool ReadSourceFile(const std::string& name, Formatter& engine, FileIdentity& identity, std::string& reason,
                    std::string& excess) {
  BufferedFile input;
  PrepareRead(input);
  if (!input.Open(name, ReadMode)) {
    reason = OpenFailure();
    return false;
  }
  identity = input.Identity;
  excess.clear();
  // True is returned for a source over the limit too; the engine keeps that error. The single byte
  // read here is the next one still waiting in the input, and `excess` stays empty for a source
  // that fits.
  if (engine.ReadIntoStore(input) == ErrorSourceTooLarge) {
    uint8_t next = 0;
    if (input.ReadInto(&next, 1)) excess.assign(1, static_cast<char>(next));
  }
  input.Close();
  return true;
}

bool ReadSourceFile(const ParentDirectory& dir, Formatter& engine, FileIdentity& identity, std::string& reason,
                    int& reader) {
  BufferedFile input;
  PrepareRead(input);
  reader = -1;
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. `reader` is -1
  // until the read is done, so a failed open leaves the caller nothing to close.
  if (!input.Adopt(dir.OpenLeaf(O_RDONLY | O_NONBLOCK), dir.Name(), ReadMode)) {
    reason = OpenFailure();
    return false;
  }
  identity = input.Identity;
  engine.ReadIntoStore(input);
  // Kept open for the replacement: the descriptor is handed over.
  reader = input.Handle;
  // Cleared before Close, which would otherwise close the descriptor the caller now owns.
  input.Handle = -1;
  input.Close();
  return true;
}

}  // namespace quorlin
