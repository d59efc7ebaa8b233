// The scanner's word buffers: words of any length, past the fixed buffer
// too, kept whole through every way a word is built, copied and moved.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/word_text.h"

namespace {

using quorlin::WordText;

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(WordText, EveryWayOfBuildingKeepsTheWholeWord) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{8}, size_t{15}, size_t{16}, size_t{17},
                   WordText::FixedSize - 1, WordText::FixedSize, WordText::FixedSize + 1, size_t{5000}}) {
    const std::string want = Pattern(n);
    WordText assigned;
    assigned.assign("old contents");
    assigned.assign(want);
    WordText pushed, appended;
    for (char c : want) pushed.push_back(c);
    for (size_t at = 0; at < n; at += 7) appended.append(std::string_view(want).substr(at, 7));
    WordText resized;
    char* d = resized.Resize(n);
    for (size_t i = 0; i < n; ++i) d[i] = want[i];
    // From bytes that may be read sixteen at a time.
    const std::string room = want + std::string(16, 'z');
    WordText padded;
    padded.assign("old contents");
    padded.AssignPadded(room.data(), n);
    for (const WordText* w : {&assigned, &pushed, &appended, &resized, &padded}) {
      EXPECT_EQ(*w, want) << n;
      EXPECT_EQ(w->size(), n);
    }
  }
}

TEST(WordText, CopiesAndMovesOfShortAndLongWords) {
  for (size_t n : {size_t{5}, size_t{600}}) {
    const std::string want = Pattern(n);
    WordText a(want);
    WordText copy(a);
    WordText assigned;
    assigned = a;
    a.assign("changed");
    EXPECT_EQ(copy, want) << n;
    EXPECT_EQ(assigned, want) << n;
    WordText moved(std::move(copy));
    EXPECT_EQ(moved, want) << n;
    EXPECT_TRUE(copy.empty());
    copy.assign("usable again");
    EXPECT_EQ(copy, "usable again");
    WordText other("x");
    other.swap(moved);
    EXPECT_EQ(other, want) << n;
    EXPECT_EQ(moved, "x");
  }
}

// The scanner hands words on by their buffers: each then writes into the
// other's fixed buffer, and copies, moves and growth must still hold.
TEST(WordText, SwappedBuffersKeepBothWords) {
  for (size_t m : {size_t{3}, size_t{600}}) {
    for (size_t n : {size_t{5}, size_t{700}}) {
      const std::string a = Pattern(m), b = Pattern(n).substr(1);
      WordText x(a), y(b);
      x.SwapBuffers(y);
      EXPECT_EQ(x, b) << m << " " << n;
      EXPECT_EQ(y, a) << m << " " << n;
      // Written through the swapped buffers, then grown past them.
      x.assign("six");
      EXPECT_EQ(x, "six");
      EXPECT_EQ(y, a);
      WordText moved(std::move(y));
      EXPECT_EQ(moved, a) << m << " " << n;
      y.assign("again");
      x.append(Pattern(WordText::FixedSize));
      EXPECT_EQ(x, "six" + Pattern(WordText::FixedSize));
      EXPECT_EQ(moved, a) << m << " " << n;
      EXPECT_EQ(y, "again");
    }
  }
}

TEST(WordText, AppendingItsOwnBytesWhileGrowing) {
  WordText w(Pattern(WordText::FixedSize));
  w.append(w.view());
  EXPECT_EQ(w, Pattern(WordText::FixedSize) + Pattern(WordText::FixedSize));
  w.assign(w.view().substr(3, 10));  // a part of itself
  EXPECT_EQ(w, Pattern(WordText::FixedSize).substr(3, 10));
}

}  // namespace
