// The source store: one area of at most 524288 bytes, its zeros after the
// last byte, and its two errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/source_store.h"

namespace {

using quorlin::SourceStore;

// The tests fill a store through AppendByte or AppendBytes, then check its length, its bytes and
// the codes it reports. The override collects those codes in Errors, in order and with repeats, so
// a refused append shows as 101 and a read too far past the end as 102.
class Store : public SourceStore {
 public:
  void ReportError(uint8_t code) override { Errors.push_back(code); }
  std::vector<int> Errors;
};

// The bytes after the last stored one, as the scanner reads them.
bool ZerosFollow(const Store& s) {
  // Reads the area directly, because ByteAt reports an error for an index beyond Length.
  for (int i = 0; i < SourceStore::Padding; ++i)
    if (s.Data()[s.Length + i] != 0) return false;
  return true;
}

TEST(SourceStore, StartsEmpty) {
  Store s;
  EXPECT_EQ(s.Length, 0);
  EXPECT_TRUE(ZerosFollow(s));
}

TEST(SourceStore, GrowsKeepingItsBytesAndTheZerosAfterThem) {
  Store s;
  // Through several enlargements of the area.
  for (int i = 0; i < 20000; ++i) {
    // The values run from 1 to 255, so a stored byte cannot pass for one of the zeros after the
    // end.
    s.AppendByte(static_cast<uint8_t>(i % 255 + 1));
    // True for i = 0, 1, 3, 7 and so on, when Length has just become a power of two: after i =
    // 1023 it is 1024.
    if ((i & (i + 1)) == 0) {
      ASSERT_TRUE(ZerosFollow(s)) << i;
    }
  }
  EXPECT_EQ(s.Length, 20000);
  EXPECT_TRUE(ZerosFollow(s));
  for (int32_t i : {0, 1023, 1024, 4095, 4096, 8192, 19999}) EXPECT_EQ(s.ByteAt(i), i % 255 + 1) << i;
  EXPECT_TRUE(s.Errors.empty());
}

TEST(SourceStore, FullStoreRefusesTheNextByte) {
  Store s;
  for (int i = 0; i < 524288; ++i) s.AppendByte(static_cast<uint8_t>(i * 7));
  ASSERT_TRUE(s.Errors.empty());
  EXPECT_EQ(s.Length, 524288);
  s.AppendByte('x');
  EXPECT_EQ(s.Errors, std::vector<int>{101});
  EXPECT_EQ(s.Length, 524288);
  // Later appends fail the same way; the stored bytes stay.
  s.AppendByte('y');
  EXPECT_EQ(s.Errors, (std::vector<int>{101, 101}));
  EXPECT_EQ(s.Length, 524288);
  // The low byte of 524287 * 7 is 249, so the last stored byte differs from the 0 read just behind
  // it.
  EXPECT_EQ(s.ByteAt(524287), static_cast<uint8_t>(524287 * 7));
  EXPECT_EQ(s.ByteAt(524288), 0);
}

TEST(SourceStore, BulkAppendKeepsWhatFits) {
  Store s;
  std::vector<uint8_t> bytes(524288 + 10);
  // 251 does not divide 1024, so a block copied to the wrong place would show: index 1024 holds
  // 20, not 0.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  EXPECT_FALSE(s.AppendBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(s.Length, 524288);
  EXPECT_EQ(s.Errors, std::vector<int>{101});
  for (int32_t i : {0, 1023, 1024, 4097, 524287}) EXPECT_EQ(s.ByteAt(i), bytes[i]) << i;
  EXPECT_TRUE(ZerosFollow(s));
}

TEST(SourceStore, BulkAppendMatchesBytewiseAppend) {
  Store bulk, single;
  std::string text;
  for (int i = 0; i < 7000; ++i) text += static_cast<char>('a' + i % 26);
  // Pieces that make the area grow inside them and between them.
  size_t at = 0;
  // The pieces add up to 7000, the length of the text; the third takes the length from 1001 to
  // 1025.
  for (size_t piece : {1u, 1000u, 24u, 1u, 5500u, 474u}) {
    ASSERT_TRUE(bulk.AppendBytes(reinterpret_cast<const uint8_t*>(text.data() + at), piece));
    at += piece;
  }
  for (char c : text) single.AppendByte(static_cast<uint8_t>(c));
  ASSERT_EQ(bulk.Length, single.Length);
  for (int32_t i = 0; i < single.Length; ++i) ASSERT_EQ(bulk.ByteAt(i), single.ByteAt(i)) << i;
}

// An index equal to the stored count reads 0 without an error; one further still returns 0 but
// reports 102.
struct ReadCase {
  int stored;
  int32_t index;
  int expected;  // -1: the last stored byte
  bool reports;
};

TEST(SourceStore, ByteAtBounds) {
  const std::vector<ReadCase> cases = {
      {0, 0, 0, false},  {0, 1, 0, true},  {10, 9, -1, false},
      {10, 10, 0, false}, {10, 11, 0, true}, {1024, 1024, 0, false},
  };
  for (const auto& c : cases) {
    Store s;
    for (int i = 0; i < c.stored; ++i) s.AppendByte(static_cast<uint8_t>('A' + i % 26));
    const int want = c.expected < 0 ? 'A' + (c.stored - 1) % 26 : c.expected;
    EXPECT_EQ(s.ByteAt(c.index), want) << c.stored << " bytes, index " << c.index;
    EXPECT_EQ(s.Errors, c.reports ? std::vector<int>{102} : std::vector<int>{})
        << c.stored << " bytes, index " << c.index;
  }
}

}  // namespace
