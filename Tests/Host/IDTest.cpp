/*
 * Tests for ID: equality, order and hashing go by its text and not its address, and zero-filled
 * storage compares equal to NOID. Texts copied into the pool outlive their source, and
 * concatenation yields a pooled ID. Interning the same texts from several threads at once yields
 * one pointer per text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Dovado/ID.h"

using namespace Dovado;

namespace {

TEST(ID, ComparesByText) {
  const std::string a = "Same.Text", b = "Same.Text";
  // The two strings have separate buffers, so the equality below can only come from comparing
  // text.
  EXPECT_NE(a.c_str(), b.c_str());
  EXPECT_EQ(ID(a.c_str()), ID(b.c_str()));
  EXPECT_NE(ID("A"), ID("B"));
  EXPECT_LT(ID("A"), ID("B"));
  EXPECT_FALSE(ID("B") < ID("A"));
  EXPECT_EQ(ID(""), NOID);
  EXPECT_TRUE(NOID.IsNull());
  EXPECT_FALSE(bool(NOID));
  EXPECT_TRUE(bool(ID("x")));
}

TEST(ID, ZeroBitsReadAsNOID) {
  // A static ID whose constructor has not run yet holds zero bits.
  alignas(ID) unsigned char storage[sizeof(ID)];
  std::memset(storage, 0, sizeof storage);
  const ID* unconstructed = std::launder(reinterpret_cast<const ID*>(storage));
  EXPECT_EQ(*unconstructed, NOID);
  EXPECT_STREQ(unconstructed->Text(), "");
  EXPECT_TRUE(unconstructed->IsNull());
  // Zero-filled storage also orders before a non-empty ID.
  EXPECT_TRUE(*unconstructed < ID("a"));
}

TEST(ID, CopiedTextsOutliveTheirSource) {
  std::string label = "Temporary.Label";
  // With true the text is copied into the pool; with false the ID keeps the caller's pointer,
  // which the next two checks tell apart.
  const ID copied(label.c_str(), true);
  const ID kept(label.c_str(), false);
  EXPECT_NE(copied.Text(), label.c_str());
  EXPECT_EQ(kept.Text(), label.c_str());
  label.assign(label.size(), 'z');
  EXPECT_STREQ(copied.Text(), "Temporary.Label");
  // One pool entry per text.
  EXPECT_EQ(ID("Temporary.Label", true).Text(), copied.Text());
  // A null text interns to null, and a copied null gives NOID.
  EXPECT_EQ(ID::Intern(nullptr), nullptr);
  EXPECT_EQ(ID(nullptr, true), NOID);
}

TEST(ID, ConcatenationIsInterned) {
  std::string name = "Diffuse";
  const ID joined = ID(name.c_str()) + "MaterialInput";
  name = "gone";
  // The joined ID still reads correctly after its source string is overwritten, and it shares the
  // pool pointer of the same text interned directly.
  EXPECT_EQ(joined, ID("DiffuseMaterialInput"));
  EXPECT_EQ(joined.Text(), ID::Intern("DiffuseMaterialInput"));
  EXPECT_EQ(NOID + "X", ID("X"));
  EXPECT_EQ(ID("X") + nullptr, ID("X"));
}

TEST(ID, HashFollowsTheText) {
  const std::string a = "Hash.Me", b = "Hash.Me";
  EXPECT_EQ(IDHash()(ID(a.c_str())), IDHash()(ID(b.c_str())));
  std::unordered_set<ID, IDHash> set{ID("one"), ID("two")};
  EXPECT_EQ(set.count(ID(a.c_str())), 0u);
  // A fresh buffer holding "two" finds the entry, because the hash and the comparison both go by
  // text.
  EXPECT_EQ(set.count(ID(std::string("two").c_str())), 1u);
}

TEST(ID, InterningFromManyThreadsGivesOnePointerPerText) {
  constexpr int kThreads = 8, kTexts = 200;
  std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(kTexts));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int i = 0; i < kTexts; ++i) {
        // Since 7 and 200 share no factor, every thread visits each k once; thread 1 starts at k
        // 13, thread 0 at k 0.
        const int k = (i * 7 + t * 13) % kTexts;  // different orders on different threads
        seen[size_t(t)][size_t(k)] = ID::Intern(("Threaded.Text." + std::to_string(k)).c_str());
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kTexts; ++i) {
    EXPECT_STREQ(seen[0][size_t(i)], ("Threaded.Text." + std::to_string(i)).c_str());
    // Every thread must have received the same pointer as thread 0 for text i.
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[size_t(t)][size_t(i)], seen[0][size_t(i)]);
  }
}

}  // namespace
