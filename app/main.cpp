// Program entry: start-up in the fixed order, then one of the two faces.
#include <string>
#include <vector>

#include "app/batch_face.h"
#include "app/settings.h"

namespace quorlin {
int ShowMouseMessage();
}

int main(int argc, char** argv) {
  using namespace quorlin;
  std::vector<std::string> params(argv + 1, argv + argc);
  CurrentSettings = DefaultSettings();
  if (!params.empty()) return RunBatchFace(params);
  return ShowMouseMessage();
}
