/*
 * Reads the classic options into the run settings, taking the letter after the dash or slash as
 * the option and the rest of the parameter as its value. Values are checked by small helpers that
 * report a bad one before the setting is touched, so a refused option leaves its own setting as it
 * was. Later options overwrite earlier ones, which makes the position of -d matter.
 */
#include "app/command_line.h"

namespace quorlin {

std::optional<int64_t> ParseInteger(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // The "$" is looked for after the sign, so "-$10" is -16, while "$-10" fails at its minus in the
  // digit loop.
  const bool hex = !t.empty() && t[0] == '$';
  if (hex) t.remove_prefix(1);
  // A lone sign or "$" has no digits and is refused, as is empty text.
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
    // Tested after each digit, so v fits 32 bits before the next multiplication and the 64-bit
    // product cannot overflow on a long row of digits.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  // Decimal stays within a signed 32-bit number; hexadecimal may use all
  // 32 bits ($FFFFFFFF is -1).
  int64_t r;
  if (hex) {
    r = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    // The negative limit is one higher, to admit -2147483648; r has 64 bits, so its negation below
    // does not overflow.
    if (v > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    r = static_cast<int64_t>(v);
  }
  return negative ? -r : r;
}

namespace {
// -k and -v: the first character decides, 1 to 4.
bool ChoiceDigit(std::string_view value, uint8_t& out) {
  // Later characters are ignored and the stored choice counts from 0: "3" and "3x" both store 2.
  if (value.empty() || value[0] < '1' || value[0] > '4') return false;
  out = static_cast<uint8_t>(value[0] - '1');
  return true;
}
}  // namespace

bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings) {
  for (const std::string& p : params) {
    if (p.size() < 2 || (p[0] != '-' && p[0] != '/')) return false;
    // Option letters are case-insensitive; file names keep their case.
    char letter = p[1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    const std::string_view value = std::string_view(p).substr(2);
    switch (letter) {
      case 'I': settings.InputName = value; break;
      case 'O': settings.OutputName = value; break;
      case 'K':
        if (!ChoiceDigit(value, settings.KeywordCase)) return false;
        break;
      case 'V':
        if (!ChoiceDigit(value, settings.IdentifierCase)) return false;
        break;
      case 'S': {
        const auto n = ParseInteger(value);
        if (!n) return false;
        // Only the low byte is kept: 258 becomes 2.
        settings.IndentSpaces = static_cast<uint8_t>(*n & 0xFF);
        break;
      }
      // Anything but exactly "+" turns the divider off, a missing value included; it is not a
      // usage error. The same holds for -c.
      case 'P': settings.ProcedureDivider = value == "+" ? 1 : 0; break;
      case 'C': settings.KeepComments = value == "+" ? 1 : 0; break;
      case 'D':
        // "-c+ -d" therefore drops the comments, while "-d -c+" keeps them.
        CopyBlockIntoSettings(SavedSettings, settings);
        // The saved choice of comments: no block keeps one yet, so "drop".
        settings.KeepComments = 0;
        break;
      default: return false;
    }
  }
  return true;
}

const std::vector<std::string>& UsageLines() {
  static const std::vector<std::string> lines = {
      "Quorlin 1.0 - formattatore di sorgenti Turbo Pascal",
      "",
      "Sintassi:",
      "  -iINPUTFILE.PAS   ( file da indentare \"sorgente\" )",
      "  -oOUTPUTFILE.PAS  ( file indentato che si vuole ottenere \"destinatario\" )",
      "  -k[1,2,3,4]  ( 1=Usa Dizionario, 2=MAIUSCOLO, 3=minuscolo, 4=Ignora )",
      "  -v[1,2,3,4]  ( 1=\"Standard\", 2=MAIUSCOLO, 3=minuscolo, 4=Ignora )",
      "  -sN          ( N spazi di indentatura)",
      "  -p[+,-]      ( \"+\"=usa divisore procedure, \"-\"=non usare divisore procedure )",
      "  -c[+,-]      ( \"+\"=mantieni i commenti, \"-\"=elimina i commenti )",
      "  -d           ( usa le opzioni salvate precedentemente )",
      "",
      "Esempio: QUORLIN -iOLDPROG.PAS -oNEWPROG.PAS -s2 -k1 -v4 -p-",
      "",
  };
  return lines;
}

}  // namespace quorlin
