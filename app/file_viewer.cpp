#include "app/file_viewer.h"

#include <algorithm>
#include <new>

#include "platform/directory.h"
#include "platform/file_names.h"
#include "platform/key_codes.h"
#include "platform/memory_info.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/screen.h"

namespace quorlin {

namespace {

void PutViewerCell(int column, int row, uint8_t ch) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows()) return;
  uint8_t* cell = CellAt(column, row);
  cell[0] = ch;
  cell[1] = TextAttribute;
}

// Writes text from (column, row) to the end of the row, blanks after it,
// clipped at column 80: file names and large numbers must neither wrap nor
// scroll the screen, and every byte shows as its glyph.
void PutLineRest(int column, int row, std::string_view text) {
  for (int c = column; c <= ScreenColumns; ++c) {
    const size_t i = static_cast<size_t>(c - column);
    PutViewerCell(c, row, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  }
}

}  // namespace

std::string TitleLine(const std::string& path) {
  const std::string head = " File visualizzato: ";
  // A path too long for the row keeps its end, where the file's own name is.
  if (head.size() + path.size() <= static_cast<size_t>(ScreenColumns)) return head + path;
  const size_t room = ScreenColumns - head.size() - 3;
  return head + "..." + path.substr(path.size() - room);
}

FileViewer::~FileViewer() {
  while (!Lines.empty()) Lines.pop_back();
  LineCount = 0;
}

bool FileViewer::StoreLine(std::string&& line) {
  try {
    Lines.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool FileViewer::LoadFile(const std::string& name) {
  ViewFile.SetBufferSize(BufferedFile::DefaultBufferSize);
  const bool opened = ViewFile.Open(name, ReadMode);
  Lines.clear();
  LineCount = 0;
  if (opened) {
    try {
      bool memoryLeft = true;
      while (memoryLeft && !ViewFile.AtEof() && LineCount < MaxLines) {
        const std::string line = ViewFile.ReadLine();
        size_t start = 0;
        do {
          const size_t n = std::min<size_t>(line.size() - start, MaxLineLength);
          if (!StoreLine(line.substr(start, n))) {
            memoryLeft = false;
            break;
          }
          ++LineCount;
          start += n;
        } while (start < line.size() && LineCount < MaxLines);
      }
    } catch (const std::bad_alloc&) {
      // A line too long to read at all: what was read so far is shown.
    } catch (const FatalFileError&) {
      // A read refused midway: likewise.
    }
  }
  try {
    ViewFile.Close();
  } catch (const FatalFileError&) {
  }
  return opened;
}

void FileViewer::DrawPage() {
  const int span = WinBottom - WinTop;
  if (FirstLine > LineCount - span) FirstLine = LineCount - span;
  if (FirstLine < 1) FirstLine = 1;
  if (FirstCol > MaxFirstCol) FirstCol = MaxFirstCol;
  if (FirstCol < 1) FirstCol = 1;
  const int width = WinRight - WinLeft + 1;
  for (int r = 0; r <= span; ++r) {
    const int i = FirstLine + r;
    int n = 0;
    if (i <= LineCount) {
      n = std::min(static_cast<int>(Lines[static_cast<size_t>(i - 1)].size()) - FirstCol + 1, width);
      if (n < 0) n = 0;
    }
    for (int k = 1; k <= width; ++k) {
      const uint8_t ch = k <= n ? static_cast<uint8_t>(Lines[static_cast<size_t>(i - 1)][static_cast<size_t>(k + FirstCol - 2)]) : ' ';
      PutViewerCell(WinLeft + k - 1, WinTop + r, ch);
    }
  }
}

void FileViewer::Draw() {
  DrawPage();
  UpdateScreen();
}

uint8_t FileViewer::NextKey(int& drawnRows) {
  while (!AwaitKey(ResizeCheckMilliseconds)) {
    if (ScreenRows() == drawnRows) continue;
    drawnRows = ScreenRows();
    Draw();
  }
  return ReadKey();
}

void FileViewer::Browse() {
  Draw();
  int drawnRows = ScreenRows();
  for (;;) {
    const uint8_t code = NextKey(drawnRows);
    if (code == KeyEscape) return;
    if (code != KeyExtended) continue;
    const int span = WinBottom - WinTop;
    switch (ReadKey()) {
      case KeyHome: FirstCol = 1; FirstLine = 1; break;
      case KeyUp: --FirstLine; break;
      case KeyPgUp: FirstLine -= span; break;
      case KeyLeft: --FirstCol; break;
      case KeyRight: ++FirstCol; break;
      case KeyEnd: FirstCol = 1; FirstLine = LineCount - span; break;
      case KeyDown: ++FirstLine; break;
      case KeyPgDn: FirstLine += span; break;
      default: continue;
    }
    Draw();
    drawnRows = ScreenRows();
  }
}

void AppFileViewer::Draw() {
  // The text area ends above the status line, on the last row there is now.
  WinBottom = ScreenRows() - 1;
  TextAttribute = 0x1F;
  DrawPage();
  TextAttribute = 0x70;
  PutLineRest(1, 1, TitleLine(NameToCells(FullPath(ViewFile.FileName))));
  const int status = ScreenRows();
  std::string counts = " ";
  counts += std::to_string(LineCount) + " Linee,  " + std::to_string(FreeMemoryBytes()) + " bytes free";
  std::string position = "Linea: ";
  position += std::to_string(FirstLine) + " Col: +" + std::to_string(FirstCol - 1);
  PutLineRest(1, status, counts);
  // The position keeps its column unless the counts reach it.
  const int positionColumn = std::max(60, static_cast<int>(counts.size()) + 2);
  PutLineRest(positionColumn, status, position);
  UpdateScreen();
}

}  // namespace quorlin
