// Runs settings commands in order, each on this program's own file:
//   save PASCAL ASM K I S P   CurrentSettings := these, then SaveSettings
//   save-current              SaveSettings
//   comments N                CurrentSettings.KeepComments := N
//   save-many N               N saves, the keyword case 1 and 2 in turn;
//                             stops at the first that fails
//   factory                   RestoreFactorySettings
//   show                      LoadSavedSettings, then the six values
//   show-comments             LoadSavedSettings, then KeepComments
//   wait                      read one line from standard input
// Exit code 1 when a save failed, 2 on a bad command line. An ending signal
// removes a copy being written, as in the program's faces.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/saved_settings.h"
#include "platform/cp437.h"
#include "platform/own_executable.h"
#include "platform/pending_files.h"

int main(int argc, char** argv) {
  using namespace quorlin;
  (void)OwnExecutablePath();   // taken at the start, as the interactive face does
  TakeUserSavedSettings();     // as the program's start does
  InstallPendingFileHandlers();
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    if ((command == "save" && i + 6 < argc) || command == "save-current") {
      if (command == "save") {
        CurrentSettings.DictionaryName = argv[i + 1];
        CurrentSettings.AsmDictionaryName = argv[i + 2];
        CurrentSettings.KeywordCase = static_cast<uint8_t>(std::atoi(argv[i + 3]));
        CurrentSettings.IdentifierCase = static_cast<uint8_t>(std::atoi(argv[i + 4]));
        CurrentSettings.IndentSpaces = static_cast<uint8_t>(std::atoi(argv[i + 5]));
        CurrentSettings.ProcedureDivider = static_cast<uint8_t>(std::atoi(argv[i + 6]));
        i += 6;
      }
      const SaveResult r = SaveSettings();
      if (r.Saved) {
        std::cout << "saved\n";
      } else {
        std::cout << "failed: " << Cp437TextToUtf8(r.Reason) << "\n";
        code = 1;
      }
    } else if (command == "save-many" && i + 1 < argc) {
      const int n = std::atoi(argv[++i]);
      int saved = 0;
      for (; saved < n; ++saved) {
        CurrentSettings.KeywordCase = static_cast<uint8_t>(1 + saved % 2);
        const SaveResult r = SaveSettings();
        if (!r.Saved) {
          std::cout << "failed: " << Cp437TextToUtf8(r.Reason) << "\n";
          code = 1;
          break;
        }
      }
      std::cout << "saved " << saved << "\n";
    } else if (command == "comments" && i + 1 < argc) {
      CurrentSettings.KeepComments = static_cast<uint8_t>(std::atoi(argv[++i]));
    } else if (command == "show-comments") {
      LoadSavedSettings();
      std::cout << int{CurrentSettings.KeepComments} << "\n";
    } else if (command == "factory") {
      RestoreFactorySettings();
    } else if (command == "show") {
      LoadSavedSettings();
      const FormatSettings& s = CurrentSettings;
      std::cout << s.DictionaryName << "\n" << s.AsmDictionaryName << "\n" << int{s.KeywordCase} << " "
                << int{s.IdentifierCase} << " " << int{s.IndentSpaces} << " " << int{s.ProcedureDivider} << "\n";
    } else if (command == "wait") {
      std::cout << "waiting" << std::endl;
      std::string line;
      std::getline(std::cin, line);
    } else {
      std::cerr << "bad command: " << command << "\n";
      return 2;
    }
    std::cout.flush();
  }
  return code;
}
