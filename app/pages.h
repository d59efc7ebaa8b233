// The pages of the interactive face. Each one runs its page loop and
// returns the page chosen on the menu bar, or Page::Closed when the face
// ends (Exit, Alt+X, Alt+F4 or the control box).
#pragma once

namespace quorlin {

enum class Page { None, InputOutput, Options, Run, Info, Closed };

Page InputOutputPage();   // "File"
Page OptionsPage();       // "Opzioni"
Page RunPage();           // "Avvia"
Page InfoPage();          // "Info."

}  // namespace quorlin
