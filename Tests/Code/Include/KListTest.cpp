/*
 * Tests the linked list whose items, derived from KListItem, carry their own next and prev links.
 * The list owns what it holds and deletes it on Clear or when it goes out of scope, while the
 * Remove calls only unlink and hand ownership back to the caller. Each test item counts its
 * deletions into a shared counter. A fixture helper walks the list front to back and checks the
 * links both ways, Last, Count and Empty against that walk.
 */
#include "KList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An item that reports its deletion, so that ownership is visible.
class TrackedItem : public KListItem {
 public:
  // deletions may be null for items on the stack that are never deleted through the counter.
  TrackedItem(int value, int* deletions) : value(value), deletions(deletions) {}
  ~TrackedItem() override {
    if (deletions) ++*deletions;
  }
  int value;
  int* deletions;
};

class KListTest : public ::testing::Test {
 protected:
  // Every item made here counts into the fixture's deletions, so a test can see how many the list
  // deleted.
  TrackedItem* Make(int value) { return new TrackedItem(value, &deletions); }

  // Values front to back, checking the links both ways and the count on the way.
  std::vector<int> Values(const KList& list) {
    std::vector<int> values;
    const KListItem* prev = nullptr;
    for (const KListItem* it = list.First(); it; it = it->next) {
      EXPECT_EQ(it->prev, prev);
      values.push_back(static_cast<const TrackedItem*>(it)->value);
      prev = it;
    }
    EXPECT_EQ(list.Last(), prev);
    EXPECT_EQ(list.Count(), int(values.size()));
    EXPECT_EQ(list.Empty(), values.empty());
    return values;
  }

  int deletions = 0;
};

}  // namespace

TEST_F(KListTest, AddOperationsLinkInPlace) {
  KList list;
  list.AddLast(Make(2));
  list.AddFirst(Make(1));
  KListItem* three = list.AddLast(Make(3));
  list.AddAfter(list.First(), Make(15));
  list.AddBefore(three, Make(25));
  list.AddAfter(nullptr, Make(0));   // a null ref adds at the front
  list.AddBefore(nullptr, Make(9));  // ...and at the back
  list.AddAfter(list.Last(), Make(10));
  list.AddBefore(list.First(), Make(-1));
  // A null reference added 0 at the front and 9 at the back, and the others went next to their
  // reference items.
  EXPECT_EQ(Values(list), (std::vector<int>{-1, 0, 1, 15, 2, 25, 3, 9, 10}));
}

TEST_F(KListTest, ListOwnsAndDeletesItsItems) {
  {
    KList list;
    for (int i = 0; i < 4; ++i) list.AddLast(Make(i));
    list.Clear();
    // Clear deletes all four items, and the list takes new items afterwards.
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(Values(list), std::vector<int>{});
    list.AddLast(Make(7));
    list.AddLast(Make(8));
  }
  // Leaving the scope deletes the two items added after Clear: 4 + 2 = 6.
  EXPECT_EQ(deletions, 6);
}

TEST_F(KListTest, RemoveOnlyUnlinks) {
  KList list;
  for (int i = 0; i < 5; ++i) list.AddLast(Make(i));
  KListItem* first = list.RemoveFirst();
  KListItem* last = list.RemoveLast();
  KListItem* middle = list.RemoveNode(list.Nth(1));
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(deletions, 0);
  // An unlinked item has both links cleared, so it can be added to a list again.
  EXPECT_EQ(middle->next, nullptr);
  EXPECT_EQ(middle->prev, nullptr);
  // The caller owns what was removed.
  delete first;
  delete last;
  delete middle;
  EXPECT_EQ(deletions, 3);
  // Removing the last item through RemoveNode moves Last back to the item before it.
  KListItem* end = list.RemoveNode(list.Last());
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
  delete end;
}

TEST_F(KListTest, RemovingTheOnlyItemEmptiesTheList) {
  KList list;
  list.AddLast(Make(1));
  KListItem* item = list.RemoveFirst();
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.Count(), 0);
  list.AddLast(item);
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
  EXPECT_EQ(list.RemoveLast(), item);
  EXPECT_EQ(Values(list), std::vector<int>{});
  // On an empty list both removals return null.
  EXPECT_EQ(list.RemoveFirst(), nullptr);
  EXPECT_EQ(list.RemoveLast(), nullptr);

  list.AddLast(item);
  EXPECT_EQ(list.RemoveNode(item), item);
  EXPECT_EQ(Values(list), std::vector<int>{});
  delete item;
}

TEST_F(KListTest, RemoveNodeOfAForeignUnlinkedItemChangesNothing) {
  KList list;
  list.AddLast(Make(1));
  TrackedItem stranger(99, nullptr);
  // An item the list never held is not unlinked: the call returns null and the list is unchanged.
  EXPECT_EQ(list.RemoveNode(&stranger), nullptr);
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST_F(KListTest, SearchAndNth) {
  KList list;
  for (int i = 0; i < 3; ++i) list.AddLast(Make(i * 10));
  // Nth treats a negative index as the first item and returns null at or past the count.
  EXPECT_EQ(list.Nth(-3), list.First());
  EXPECT_EQ(list.Nth(0), list.First());
  EXPECT_EQ(static_cast<TrackedItem*>(list.Nth(2))->value, 20);
  EXPECT_EQ(list.Nth(3), nullptr);
  // Search gives an item's position from the front, or -1 for an item that is not in the list.
  EXPECT_EQ(list.Search(list.Last()), 2);
  TrackedItem stranger(99, nullptr);
  EXPECT_EQ(list.Search(&stranger), -1);
  // NodeNth steps forward from a node: 0 steps gives the node itself, and stepping past the end or
  // starting from null gives null.
  EXPECT_EQ(list.NodeNth(list.Nth(1), 1), list.Last());
  EXPECT_EQ(list.NodeNth(list.Nth(1), 0), list.Nth(1));
  EXPECT_EQ(list.NodeNth(list.Nth(1), 2), nullptr);
  EXPECT_EQ(list.NodeNth(nullptr, 1), nullptr);
  KList empty;
  EXPECT_EQ(empty.Nth(0), nullptr);
}
