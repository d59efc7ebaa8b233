// Shown when the interactive face cannot start because there is no mouse.
// It goes to standard output as plain lines, so it stays readable after the
// program ends.
#include "app/mouse_message.h"

#include <vector>

#include "app/batch_face.h"

namespace quorlin {

int ShowMouseMessage() {
  WriteTextLines(1, {"Errore critico: ", "", "Il programma non riconosce il tuo mouse.",
                     "Per utilizzare questo programma \x8A necessario un mouse.",
                     "Se non possiedi un mouse procuratene uno.",
                     "Se possiedi un mouse allora forse non hai caricato i driver per DOS",
                     "oppure il tuo mouse non \x8A compatibile con questo programma."});
  if (AtInteractiveTerminal()) WaitForKey();
  return 0;
}

}  // namespace quorlin
