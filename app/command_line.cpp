/*
 * Reads the parameter list once, left to right, into a FormatSettings (how to format) and a
 * BatchRequest (what to do, and which choices were given). Each parameter is sorted into path,
 * long option or classic option, and the first one not understood ends the reading with a reason
 * for the user. Combinations that only the whole list can show are checked afterwards, and the
 * defaults of the repository forms are applied last, so that they yield to what was given. The
 * usage and help texts are built from the same Choices table that drives the parsing.
 */
#include "app/command_line.h"
#include "app/file_batch.h"

#include <sys/stat.h>

#include <tuple>

#include "platform/cp437.h"
#include "platform/outside_text.h"
#include "quorlin_build_version.h"

namespace quorlin {

// Takes an optional sign, then decimal digits, or hexadecimal ones after "$": "-$10" is -16.
// Nothing but digits may follow, and a sign or "$" alone is refused. The result is 64 bits wide
// because "-$80000000" negates -2147483648, which has no positive counterpart in 32 bits.
std::optional<int64_t> ParseInteger(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  const bool hex = !t.empty() && t[0] == '$';
  if (hex) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v * (hex ? 16 : 10) + d;
    // Checked at every digit, so v is below 2^32 before each multiplication and cannot overflow
    // its 64 bits, however long the text is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  // Decimal stays within a signed 32-bit number; hexadecimal may use all
  // 32 bits ($FFFFFFFF is -1).
  int64_t r;
  if (hex) {
    r = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    // The negative side reaches one further: -2147483648 is taken, 2147483648 is not.
    if (v > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    r = static_cast<int64_t>(v);
  }
  return negative ? -r : r;
}

namespace {

// -k and -v: the first character decides, 1 to 4.
bool ChoiceDigit(std::string_view value, uint8_t& out) {
  // Text after the digit is ignored here, so "2.pas" reads as 2; OptionNamesAFile catches that
  // case when such a file exists. The stored value counts from 0: "4" is stored as 3.
  if (value.empty() || value[0] < '1' || value[0] > '4') return false;
  out = static_cast<uint8_t>(value[0] - '1');
  return true;
}

// Reads a value the way its table row says and stores it in the settings member the row points to.
// When it returns false the member keeps its old value.
bool ApplyChoice(const ChoiceSpec& choice, std::string_view value, FormatSettings& settings) {
  uint8_t& field = settings.*choice.Field;
  switch (choice.Value) {
    case OptionValue::Digit1To4: return ChoiceDigit(value, field);
    case OptionValue::Integer: {
      const auto n = ParseInteger(value);
      if (!n) return false;
      // Only the low byte is kept: 300 is stored as 44, and -1 as 255.
      field = static_cast<uint8_t>(*n & 0xFF);
      return true;
    }
    // A switch never refuses: "+" turns it on, and anything else, even nothing, turns it off.
    case OptionValue::PlusSwitch: field = value == "+" ? 1 : 0; return true;
    case OptionValue::Word:
      // The position of the word in ConfigWords is the stored value, so the order of that list
      // matters. An empty word marks a value that cannot be named, and is skipped so that an empty
      // parameter value does not match it.
      for (size_t i = 0; i < choice.ConfigWords.size(); ++i)
        if (!choice.ConfigWords[i].empty() && value == choice.ConfigWords[i]) return field = static_cast<uint8_t>(i), true;
      return false;
  }
  return false;
}

// Expects the letter as OptionLetter returns it. Null means no row of the table has that letter.
const ChoiceSpec* ChoiceOfLetter(char letter) {
  for (const ChoiceSpec& c : Choices)
    if (c.Option == letter) return &c;
  return nullptr;
}

// --jobs=N: a decimal count of at least 1.
bool JobsValue(std::string_view value, unsigned& jobs) {
  // Nine digits at most keep n within 32 bits while it is built. Leading zeros count towards the
  // nine.
  if (value.empty() || value.size() > 9) return false;
  unsigned n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  // No more files are written at once than the pending-file registry holds.
  if (n == 0 || n > MaxJobs) return false;
  jobs = n;
  return true;
}

// --eol=auto|lf|crlf
bool LineEndValue(std::string_view value, std::optional<LineEndStyle>& style) {
  const auto named = LineEndNamed(value);
  if (named) style = named;
  return named.has_value();
}

// A decimal count within 2^40, as --lines and --cursor take them.
std::optional<int64_t> Count(std::string_view value) {
  // Twelve digits reach 999999999999, just under 2^40. Signs and blanks are refused, since only
  // digits pass.
  if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int64_t n = 0;
  for (char c : value) n = n * 10 + (c - '0');
  return n;
}

// --lines=N:M, lines from 1, N not past M.
bool LinesValue(std::string_view value, BatchRequest& request) {
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return false;
  // A second colon lands in the last part, where Count refuses it. N equal to M is valid and means
  // one line; each further --lines adds another range.
  const auto first = Count(value.substr(0, colon)), last = Count(value.substr(colon + 1));
  if (!first || !last || *first < 1 || *last < *first) return false;
  request.Lines.emplace_back(*first, *last);
  return true;
}

// Options with a value are tried by prefix first, the plain switches by exact match after them.
// False means either an unknown option or a bad value; LongOptionRefusal tells the two apart from
// the text.
bool LongOption(std::string_view p, FormatSettings& settings, BatchRequest& request) {
  constexpr std::string_view Jobs = "--jobs=", Eol = "--eol=", Config = "--config=", StdinName = "--stdin-filename=",
                             Lines = "--lines=", Cursor = "--cursor=";
  if (p.starts_with(Lines)) return LinesValue(p.substr(Lines.size()), request);
  if (p.starts_with(Cursor)) {
    const auto offset = Count(p.substr(Cursor.size()));
    if (offset) request.Cursors.push_back(*offset);
    return offset.has_value();
  }
  // The option is marked as given before its value is read; a refused value ends the whole parse
  // anyway.
  if (p.substr(0, Eol.size()) == Eol) return request.Given.LineEnds = true, LineEndValue(p.substr(Eol.size()), settings.LineEnds);
  for (const ChoiceSpec& c : Choices) {
    // The "=" must follow the name directly, so a row whose name is only the beginning of a longer
    // option is passed over. At the very end of p, substr gives an empty view instead of throwing.
    if (c.LongOption.empty() || !p.starts_with(c.LongOption) || p.substr(c.LongOption.size(), 1) != "=") continue;
    // Given.Choice runs parallel to Choices, so the row's distance from the start of the table is
    // its index.
    request.Given.Choice[static_cast<size_t>(&c - Choices)] = true;
    return ApplyChoice(c, p.substr(c.LongOption.size() + 1), settings);
  }
  if (p.starts_with(Config)) {
    request.ConfigName = p.substr(Config.size());
    return !request.ConfigName.empty();
  }
  if (p.starts_with(StdinName)) {
    request.StdinFilename = p.substr(StdinName.size());
    return !request.StdinFilename.empty();
  }
  if (p == "--lsp") {
    request.Lsp = true;
  } else if (p == "--no-config") {
    request.NoConfig = true;
  } else if (p == "--print-config") {
    request.PrintConfig = true;
  } else if (p == "--diff") {
    request.Diff = true;
  } else if (p == "--check") {
    request.Check = true;
  } else if (p == "--no-verify") {
    request.NoVerify = true;
  } else if (p == "--follow-links") {
    request.Paths.FollowLinks = true;
  } else if (p.substr(0, Jobs.size()) == Jobs) {
    return JobsValue(p.substr(Jobs.size()), request.Jobs);
  } else {
    return false;
  }
  return true;
}

// Needs a parameter of at least two characters; the callers test that first.
char OptionLetter(const std::string& p) {
  const char letter = p[1];
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
}

// How much of the parameter the option's reading takes: all of it, or less
// where text after the letter (-d) or after the value (-k2, -p) is passed over.
size_t OptionReadLength(const std::string& p) {
  const char letter = OptionLetter(p);
  if (letter == 'D') return 2;
  const ChoiceSpec* choice = ChoiceOfLetter(letter);
  if (!choice) return p.size();
  switch (choice->Value) {
    case OptionValue::Digit1To4: return p.size() > 2 && p[2] >= '1' && p[2] <= '4' ? 3 : p.size();
    case OptionValue::PlusSwitch: return p.size() == 3 && (p[2] == '+' || p[2] == '-') ? 3 : 2;
    case OptionValue::Integer:
    case OptionValue::Word: return p.size();
  }
  return p.size();
}

// A parameter read only in part that names something in the file system:
// `quorlin *.pas` beside a file -k2.pas must not take it as -k2.
bool OptionNamesAFile(const std::string& p) {
  struct stat st;
  // The size test must come first, for OptionLetter reads p[1]. lstat does not follow links, so a
  // dangling link with this name counts as well.
  return p.size() >= 2 && OptionReadLength(p) < p.size() && ::lstat(p.c_str(), &st) == 0;
}

// A parameter that begins with "/" is a path where it names something or
// holds a second "/": a classic option's value never does, its paths being
// written with "\". Otherwise it is the classic option it always was.
bool SlashPath(const std::string& p) {
  // "/k2" stays an option unless the root directory holds that name, while "/src/a.pas" is a path
  // even if nothing is there.
  if (p.empty() || p[0] != '/') return false;
  if (p.find('/', 1) != std::string::npos) return true;
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Applies one option of the form letter plus attached value, behind "-" or "/". Later parameters
// overwrite earlier ones, so a choice written after -d replaces the saved one.
bool ClassicOption(const std::string& p, FormatSettings& settings, BatchRequest& request) {
  if (p.size() < 2) return false;
  // Option letters are case-insensitive; file names keep their case.
  const char letter = OptionLetter(p);
  const std::string_view value = std::string_view(p).substr(2);
  if (letter == 'I') {
    settings.InputName = value;
    request.InputGiven = true;
    request.InputStream = value == "-";
  } else if (letter == 'O') {
    settings.OutputName = value;
    request.OutputGiven = true;
    request.OutputStream = value == "-";
  } else if (letter == 'D') {
    // CommentsGiven is not set here, so a repository form after -d still turns KeepComments on.
    CopyBlocksIntoSettings(SavedSettings, SavedExtras, settings);
    // The saved classic choices stand as given; the comment choice is no -c.
    for (size_t i = 0; i < std::size(Choices); ++i)
      if (Choices[i].Block == SavedIn::ClassicBlock) request.Given.Choice[i] = true;
  } else if (const ChoiceSpec* choice = ChoiceOfLetter(letter)) {
    if (choice->Field == &FormatChoices::KeepComments) request.CommentsGiven = true;
    request.Given.Choice[static_cast<size_t>(choice - Choices)] = true;
    return ApplyChoice(*choice, value, settings);
  } else {
    return false;
  }
  return true;
}

// What is wrong with a long option that was not taken, CP437.
std::string LongOptionRefusal(std::string_view p) {
  if (p.starts_with("--jobs=")) return "serve un numero da 1 a " + std::to_string(MaxJobs);
  if (p.starts_with("--eol=")) return "serve auto, lf o crlf (--eol=lf)";
  if (p.starts_with("--dialect=")) return "serve tp, objfpc, delphi o auto (--dialect=objfpc)";
  if (p.starts_with("--config=") || p.starts_with("--stdin-filename=")) return "manca il nome del file dopo \"=\"";
  if (p.starts_with("--lines=")) return "serve N:M, righe da 1 con N non oltre M (--lines=10:20)";
  if (p.starts_with("--cursor=")) return "serve la posizione di un byte, da 0 (--cursor=120)";
  if (p == "--jobs" || p == "--eol" || p == "--dialect" || p == "--config" || p == "--stdin-filename" || p == "--lines" ||
      p == "--cursor")
    return "manca il valore dopo \"=\"";
  // The window is the interactive face: it formats nothing of the command line.
  if (p == "--window") return "la finestra si apre senza altri parametri: quorlin --window";
  return "opzione sconosciuta";
}

// The same for a classic option.
std::string ClassicRefusal(const std::string& p) {
  // An empty parameter and a lone "-" end up here.
  if (p.size() < 2) return "manca la lettera dell'opzione";
  const ChoiceSpec* choice = ChoiceOfLetter(OptionLetter(p));
  if (!choice) return "opzione sconosciuta";
  switch (choice->Value) {
    case OptionValue::Digit1To4: return "serve una cifra da 1 a 4, attaccata alla lettera";
    case OptionValue::Integer: return "serve un numero, attaccato alla lettera (-s4, -s$10)";
    case OptionValue::PlusSwitch:
    case OptionValue::Word: break;
  }
  return "opzione sconosciuta";
}

}  // namespace

// False means the reading stopped, with either OptionNamingAFile or Refusal telling why. By then
// settings may already hold the parameters that came before, so a caller that must keep its own
// should pass a copy.
bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings, BatchRequest& request) {
  bool onlyPaths = false;
  for (const std::string& p : params) {
    if (onlyPaths) {
      request.Paths.Names.push_back(p);
    } else if (p == "--") {
      // "--" selects the file form by itself: when nothing follows, as from a search that found no
      // files, the request is still not a classic run.
      onlyPaths = request.FileForm = true;
    } else if (p == "--help" || p == "--version") {
      (p == "--help" ? request.Help : request.Version) = true;
      // Nothing after --help or --version is read, and the checks below are skipped. A bad
      // parameter before it is still refused.
      return true;
    } else if (p.size() > 2 && p[0] == '-' && p[1] == '-') {
      if (!LongOption(p, settings, request)) {
        request.Refusal = OutsideTextToUtf8(p) + ": " + Cp437TextToUtf8(LongOptionRefusal(p));
        return false;
      }
    } else if ((!p.empty() && p[0] != '-' && p[0] != '/') || SlashPath(p)) {
      request.Paths.Names.push_back(p);
      // The order of these tests matters: paths are taken before options, and OptionNamesAFile
      // must come before ClassicOption, which would otherwise apply a file name such as "-k2.pas"
      // as an option.
      request.FileForm = true;
    } else if (OptionNamesAFile(p)) {
      request.OptionNamingAFile = p;
      return false;
    } else if (!ClassicOption(p, settings, request)) {
      request.Refusal = OutsideTextToUtf8(p) + ": " + Cp437TextToUtf8(ClassicRefusal(p));
      return false;
    }
  }
  if (request.FileForm && (request.InputGiven || request.OutputGiven)) {
    // In "-i NOME.PAS" the blank leaves InputName empty and makes NOME.PAS a path, so the message
    // speaks of the missing name, not of a clash.
    request.Refusal = request.InputGiven && settings.InputName.empty()
                          ? "-i: manca il nome del file, attaccato alla lettera (-iNOME.PAS)"
                          : "-i e -o non vanno insieme a file da formattare sul posto";
    return false;
  }
  if (request.FileForm && (!request.Lines.empty() || !request.Cursors.empty())) {
    request.Refusal = "--lines e --cursor valgono per un sorgente solo: -iNOME o -i-";
    return false;
  }
  if (request.Lsp && (request.FileForm || request.InputGiven || request.OutputGiven || request.Check || request.Diff ||
                      !request.Lines.empty() || !request.Cursors.empty() || request.PrintConfig)) {
    request.Refusal = "--lsp: il server legge e scrive lo standard input e output; niente file, -i, -o, --check, --diff, --lines o --cursor";
    return false;
  }
  // Beyond the classic run a name left empty is a slip (a blank after -i).
  if (!request.Classic() && !request.Help && !request.Version) {
    for (const auto& [given, name, letter] :
         {std::tuple{request.InputGiven, &settings.InputName, 'i'}, {request.OutputGiven, &settings.OutputName, 'o'}}) {
      if (given && name->empty()) {
        request.Refusal = std::string("-") + letter + ": manca il nome del file, attaccato alla lettera (-" + letter +
                          "NOME.PAS, o -" + letter + "- per lo standard " + (letter == 'i' ? "input" : "output") + ")";
        return false;
      }
    }
  }
  // The forms that write into a repository keep its comments unless told.
  if (!request.Classic() && !request.Help && !request.Version) {
    // CopySettings reads this flag: it selects line ends that follow the source, unless --eol was
    // given, and all the layout mends.
    settings.RepositoryForm = true;
    if (!request.CommentsGiven) settings.KeepComments = 1;
    // A repository holds code of every dialect: each file says its own.
    for (size_t i = 0; i < std::size(Choices); ++i)
      if (Choices[i].Field == &FormatChoices::Dialect && !request.Given.Choice[i]) settings.Dialect = DialectAuto;
  }
  return true;
}

// For the classic run alone: it is also false when the parameters are valid but ask for another
// form. The refusal text is lost with the local request, which is why RunBatchFace parses again to
// get it.
bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings) {
  BatchRequest request;
  return ParseCommandLine(params, settings, request) && request.Classic();
}

// Looks at the raw parameters, because a parse that failed may have stopped before it reached the
// one that marks a new form. RunBatchFace uses the answer to report the error as plain lines
// instead of going on to the classic run.
bool UsesNewForms(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    if (p.empty()) continue;
    if ((p[0] != '-' && p[0] != '/') || SlashPath(p)) return true;
    if (p[0] == '-' && p.size() >= 2 && p[1] == '-') return true;
    // "-i-" and "-o-" name the standard streams. The first character is "-" or "/" by now.
    if (p.size() == 3 && (p[1] == 'i' || p[1] == 'I' || p[1] == 'o' || p[1] == 'O') && p[2] == '-') return true;
  }
  return false;
}

// For "-k2.pas" it says that the parameter was read as "-k2" and proposes "quorlin -- -k2.pas".
std::string OptionNamingAFileLine(const std::string& param) {
  const std::string name = OutsideTextToUtf8(param);
  return name + ": letto come l'opzione " + OutsideTextToUtf8(param.substr(0, OptionReadLength(param))) +
         ", ma esiste un file con questo nome; per formattarlo: quorlin -- " + name;
}

// Built on the first call and shared afterwards, hence the const reference. The text is CP437, so
// it has to pass through a conversion such as WriteTextLines before it reaches a UTF-8 stream.
const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l = {
        "Quorlin 1.0 - formattatore di sorgenti Turbo Pascal",
        "",
        "Sintassi:",
        "  -iINPUTFILE.PAS   ( file da indentare \"sorgente\" )",
        "  -oOUTPUTFILE.PAS  ( file indentato che si vuole ottenere \"destinatario\" )",
    };
    // Rows without a letter are left out here; HelpLines adds them among the long options.
    for (const ChoiceSpec& c : Choices)
      if (c.Option) l.emplace_back(c.UsageLine);
    l.insert(l.end(), {
                          "  -d           ( usa le opzioni salvate precedentemente )",
                          "",
                          "Esempio: QUORLIN -iOLDPROG.PAS -oNEWPROG.PAS -s2 -k1 -v4 -p-",
                          "",
                      });
    return l;
  }();
  return lines;
}

// Works on its own copy of the usage lines, which are shared and must not change.
std::vector<std::string> HelpLines() {
  std::vector<std::string> lines = UsageLines();
  const std::vector<std::string> more = {
      "Altre forme:",
      "  NOME ...        ( formatta sul posto i file nominati; una cartella vale per",
      "                    tutti i file .pas .pp .inc .dpr .lpr che contiene )",
      "  -- NOME ...     ( dopo -- ogni parametro \x8A un file o una cartella )",
      "  -i- -o-         ( legge lo standard input, scrive sullo standard output )",
      "  --check         ( non scrive nulla; elenca i file che cambierebbero )",
      "  --diff          ( non scrive nulla; mostra le modifiche come diff unificato )",
      "  --eol=auto|lf|crlf ( le fine riga; auto: come la prima del sorgente )",
      "  --config=FILE   ( usa FILE come quorlin.toml; --no-config: nessuno )",
      "  --print-config  ( le impostazioni di ogni file e da dove vengono )",
      "  --stdin-filename=NOME ( con -i-: il nome del sorgente letto )",
      "  --jobs=N        ( N file alla volta; senza, uno per processore )",
      "  --no-verify     ( scrive senza confrontare i simboli con il sorgente )",
      "  --lines=N:M     ( formatta solo le istruzioni delle righe da N a M; anche",
      "                    pi\x97 volte; con -i- -o- scrive tutto il file )",
      "  --cursor=POS    ( su standard error: CURSOR=dove va il byte POS )",
      "  --lsp           ( server di formattazione per gli editor (LSP) )",
      "  --follow-links  ( nelle cartelle segue anche i collegamenti che ne escono",
      "                    o che portano a file di altri nomi )",
      "  --window        ( l'interfaccia in una finestra propria; da solo )",
      "  --help          ( questo testo )",
      "  --version       ( la versione del programma )",
      "Queste forme mantengono i commenti (-c- li elimina) e le fine riga del",
      "sorgente, e non lasciano spazi a fine riga.",
      "",
      "Uscita: 0 fatto, 1 errore di un file, 2 parametri errati,",
      "        3 lettura o scrittura rifiutata, 4 con --check: file da formattare",
      "",
      "Esempio: quorlin -k2 -s4 src",
      "         find /src -name '*.pas' -exec quorlin -k2 -- {} +",
      "",
  };
  // The search starts at the first of the lines just added and stops at the end of the list. If no
  // line begins with "  --eol=", the table's options are simply appended.
  lines.insert(lines.end(), more.begin(), more.end());
  // The long options of the settings table, after --eol.
  auto at = lines.end() - static_cast<std::ptrdiff_t>(more.size());
  while (at != lines.end() && !at->starts_with("  --eol=")) ++at;
  if (at != lines.end()) ++at;
  // Inserting can move the whole vector, so the position is taken anew from emplace each time. The
  // + 1 puts the next row after this one and keeps the order of the table.
  for (const ChoiceSpec& c : Choices)
    if (!c.Option) at = lines.emplace(at, c.UsageLine) + 1;
  return lines;
}

// Both macros must expand to string literals, since they are joined with the text around them at
// compile time.
std::string VersionLine() { return "quorlin " QUORLIN_VERSION " (build " QUORLIN_BUILD_ID ")"; }

}  // namespace quorlin
