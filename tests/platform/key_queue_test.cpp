// The 15-key buffer: what fits, what is lost, and the order keys leave in.
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_queue.h"

namespace quorlin {
namespace {

// The loop asks Empty and not the code itself, because 0 is both the first code of an extended key
// and what Take gives on an empty queue.
std::vector<uint8_t> Drain(KeyQueue& q) {
  std::vector<uint8_t> codes;
  while (!q.Empty()) codes.push_back(q.Take());
  return codes;
}

TEST(KeyQueue, FifteenKeysFitAndTheSixteenthIsLost) {
  struct Case {
    const char* What;
    std::vector<uint8_t> Key;   // added sixteen times
  } cases[] = {{"ordinary keys", {'a'}}, {"extended keys take one place each", {0, 0x48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    KeyQueue q;
    // Capacity counts keys, not codes: fifteen extended keys put 30 codes in the queue.
    for (int i = 0; i < KeyQueue::Capacity; ++i) ASSERT_TRUE(q.Add(c.Key.data(), static_cast<int>(c.Key.size()))) << i;
    EXPECT_TRUE(q.Full());
    EXPECT_FALSE(q.Add(c.Key.data(), static_cast<int>(c.Key.size())));
    EXPECT_EQ(q.Keys(), KeyQueue::Capacity);
    // The refused key must leave nothing behind, not even half of its codes.
    EXPECT_EQ(Drain(q).size(), c.Key.size() * KeyQueue::Capacity);
  }
}

TEST(KeyQueue, KeysLeaveInOrderAndFreeTheirPlaceWithTheirLastCode) {
  KeyQueue q;
  const uint8_t up[] = {0, 0x48}, a[] = {'a'}, b[] = {'b'};
  // Each round adds 7 * 2 + 1 = 15 keys in 22 codes and ends with the queue drained, so the next
  // one starts at another place in the ring.
  for (int round = 0; round < 3; ++round) {   // round the ring more than once
    SCOPED_TRACE(round);
    for (int i = 0; i < 7; ++i) {
      ASSERT_TRUE(q.Add(up, 2));
      ASSERT_TRUE(q.Add(a, 1));
    }
    ASSERT_TRUE(q.Add(b, 1));
    EXPECT_TRUE(q.Full());
    EXPECT_EQ(q.Take(), 0);
    EXPECT_TRUE(q.Full()) << "half of an extended key still holds its place";
    EXPECT_EQ(q.Take(), 0x48);
    EXPECT_FALSE(q.Full());
    std::vector<uint8_t> expected;
    // The first extended key is gone, so its 'a' now leads: 6 * 3 + 2 = 20 codes remain.
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), {'a', 0, 0x48});
    expected.insert(expected.end(), {'a', 'b'});
    EXPECT_EQ(Drain(q), expected);
  }
}

TEST(KeyQueue, EmptyAndMalformedKeys) {
  KeyQueue q;
  EXPECT_EQ(q.Take(), 0);
  EXPECT_TRUE(q.Empty());
  // A key has one or two codes, so lengths 0 and 3 are refused whole.
  const uint8_t three[] = {1, 2, 3};
  EXPECT_FALSE(q.Add(three, 0));
  EXPECT_FALSE(q.Add(three, 3));
  EXPECT_TRUE(q.Empty());
  const uint8_t x[] = {'x'};
  ASSERT_TRUE(q.Add(x, 1));
  EXPECT_EQ(q.Take(), 'x');
  EXPECT_EQ(q.Take(), 0);
  EXPECT_EQ(q.Keys(), 0);
}

}  // namespace
}  // namespace quorlin
