// A read-only full-screen view of a text file, scrolled with the cursor keys
// until Esc.
#pragma once

#include <string>
#include <vector>

#include "engine/buffered_file.h"

namespace quorlin {

class FileViewer {
 public:
  static constexpr int MaxLines = 16383;
  // Longer lines go on as further lines of this length, so nothing is hidden.
  static constexpr int MaxLineLength = 255;
  static constexpr int MaxFirstCol = 255;

  FileViewer() = default;
  virtual ~FileViewer();
  FileViewer(const FileViewer&) = delete;
  FileViewer& operator=(const FileViewer&) = delete;

  // Reads the file into Lines; false when it could not be opened. Loading
  // stops silently at MaxLines, or before a line that no longer fits in
  // memory.
  bool LoadFile(const std::string& name);
  // The text area from FirstLine and FirstCol, after clamping them.
  void DrawPage();
  virtual void Draw();
  // Key loop; returns on Esc. While it waits for a key, a change of the
  // screen's rows draws the view again.
  virtual void Browse();

  BufferedFile ViewFile;
  int WinLeft = 1;
  int WinRight = 80;
  int WinTop = 1;
  int WinBottom = 25;
  int LineCount = 0;
  std::vector<std::string> Lines;   // Lines[i - 1] is line i
  int FirstCol = 1;
  int FirstLine = 1;

 protected:
  // Stores one line; false when memory ran out.
  virtual bool StoreLine(std::string&& line);

 private:
  static constexpr unsigned ResizeCheckMilliseconds = 250;
  // The next key's first code; drawnRows is the screen's rows at the last
  // Draw, and is brought up to date when the view is drawn again.
  uint8_t NextKey(int& drawnRows);
};

// The viewer as the program shows it: white on blue text, a title line with
// the file's full path on row 1 and a status line on the screen's last row.
// Its text area takes the rows between them, as many as there are at each
// Draw.
class AppFileViewer : public FileViewer {
 public:
  void Draw() override;
};

// Row 1 of the viewer: " File visualizzato: " and the path in cells, whose
// start gives way to "..." when the row is too short for it.
std::string TitleLine(const std::string& path);

}  // namespace quorlin
