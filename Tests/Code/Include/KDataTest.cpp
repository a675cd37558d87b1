/*
 * Checks KData directly. It keeps the smallest and largest channel counts as channels are added,
 * and CopyOf makes a deep copy. Add appends copies of another set's channels, including the set's
 * own. GetInfo prints one line per channel, and channels are looked up by comma-separated,
 * wildcard name patterns, either with an exact type or flexibly with any type that can serve.
 */
#include "KData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

KData* SetOf(std::initializer_list<KDataChannel*> channels) {
  KData* d = new KData(0);
  for (KDataChannel* c : channels) d->AddChannel(c);
  return d;
}

}  // namespace

TEST(KDataTest, CountsFollowTheChannelsAdded) {
  KData d(0);
  EXPECT_EQ(d.minCount, 0);
  EXPECT_EQ(d.maxCount, 0);
  d.AddChannel(new KDataChannel("a", KPT_Float, 5));
  d.AddChannel(new KDataChannel("b", KPT_Float, 3));
  d.AddChannel(new KDataChannel("c", KPT_Float, 8));
  // A null channel is ignored: the size stays 3 and the counts are unchanged.
  d.AddChannel(nullptr);
  EXPECT_EQ(d.minCount, 3);
  EXPECT_EQ(d.maxCount, 8);
  EXPECT_EQ(d.channels.size(), 3u);
}

TEST(KDataTest, CopyIsDeepAndAddAppendsCopies) {
  KData* a = SetOf({new KDataChannel("x", KPT_Float, 2), new KDataChannel("y", KPT_Int, 4)});
  a->kind = 3;
  a->channels[0]->floatValues = {1, 2};
  KData* copy = a->CopyOf();
  // The copy keeps {1, 2}, but the later Add(a) takes {9, 2}, so Add copies the values current at
  // that moment.
  a->channels[0]->floatValues[0] = 9;
  EXPECT_EQ(copy->kind, 3);
  EXPECT_EQ(copy->minCount, 2);
  EXPECT_EQ(copy->maxCount, 4);
  ASSERT_EQ(copy->channels.size(), 2u);
  EXPECT_NE(copy->channels[0], a->channels[0]);
  EXPECT_EQ(copy->channels[0]->floatValues, (std::vector<float>{1, 2}));
  EXPECT_EQ(copy->channels[1]->name, "y");

  copy->Add(a);
  ASSERT_EQ(copy->channels.size(), 4u);
  EXPECT_EQ(copy->channels[2]->floatValues, (std::vector<float>{9, 2}));
  copy->Add(copy);  // a set added to itself doubles once
  EXPECT_EQ(copy->channels.size(), 8u);
  // copy's channels still read after a is deleted, so Add made copies rather than sharing a's
  // channels.
  delete a;
  EXPECT_EQ(copy->channels[2]->name, "x");
  delete copy;

  KData fromNull(nullptr);
  EXPECT_TRUE(fromNull.channels.empty());
}

TEST(KDataTest, InfoListsEveryChannel) {
  KData* d = SetOf({new KDataChannel("pos", KPT_Point, 10), new KDataChannel("n", KPT_Int, 1)});
  // Each line has the name, the count in brackets, the element type with its components, and the
  // type name.
  EXPECT_EQ(d->GetInfo(), "pos [10]     float32 [2]      Vector2\nn [1]     int32 [1]      Integer\n");
  EXPECT_EQ(KData(0).GetInfo(), "");
  delete d;
}

TEST(KDataTest, ChannelSearch) {
  KData* d = SetOf({new KDataChannel("   ", KPT_Float, 1), new KDataChannel("count", KPT_Int, 1),
                    new KDataChannel("pos", KPT_Point, 1), new KDataChannel("col", KPT_Color, 1),
                    new KDataChannel("pz", KPT_Point3D, 1)});
  KDataChannel* const empty = d->channels[0];
  KDataChannel* const count = d->channels[1];
  KDataChannel* const pos = d->channels[2];
  KDataChannel* const col = d->channels[3];
  KDataChannel* const pz = d->channels[4];

  EXPECT_EQ(d->GetChannel("", KPT_None), nullptr);  // even though a channel has the empty name
  // "*" matches the first channel, even one whose name is only spaces.
  EXPECT_EQ(d->GetChannel("*", KPT_None), empty);
  // The first channel in set order that matches wins: pos comes before pz unless the type narrows
  // it.
  EXPECT_EQ(d->GetChannel("p*", KPT_None), pos);
  EXPECT_EQ(d->GetChannel("p*", KPT_Point3D), pz);
  // count is Int and col is Color, so no exact Float match exists.
  EXPECT_EQ(d->GetChannel("c*", KPT_Float), nullptr);
  EXPECT_EQ(d->GetChannel("x, col", KPT_Color), col);

  EXPECT_EQ(d->GetChannelFlexible("count, pos", KPT_Float), pos);  // the integer channel cannot serve
  // The integer channel count can stand in for a Bool.
  EXPECT_EQ(d->GetChannelFlexible("c*", KPT_Bool), count);
  EXPECT_EQ(d->GetChannelFlexible("c*", KPT_Point3D), col);
  EXPECT_EQ(d->GetChannelFlexible("", KPT_None), nullptr);

  // Matches are appended after what the vector holds, in channel order (pos, col, pz) rather than
  // pattern order.
  std::vector<KDataChannel*> found{count};
  d->GetChannels(found, "p*, col", KPT_None);
  EXPECT_EQ(found, (std::vector<KDataChannel*>{count, pos, col, pz}));
  d->GetChannels(found, "", KPT_None);
  EXPECT_EQ(found.size(), 4u);
  delete d;
}

TEST(KDataTest, FlexibleSearchSkipsIntegerChannelsForFloats) {
  KData* d = SetOf({new KDataChannel("b", KPT_Bool, 1), new KDataChannel("i", KPT_Int, 1),
                    new KDataChannel("v", KPT_Point3D, 1), new KDataChannel("f", KPT_Float, 1)});
  // The Bool and Int channels are passed over, and v is taken before the exact Float channel f
  // because it comes first.
  EXPECT_EQ(d->GetChannelFlexible("*", KPT_Float), d->channels[2]);
  delete d;
}
