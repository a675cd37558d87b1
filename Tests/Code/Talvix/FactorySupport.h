#pragma once
// What the catalogue tests share about factories: a tool made with an entry's factory and deleted
// leaves nothing of the host's memory behind.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Memory.h>
#include <Dovado/Object.h>
#include <Dovado/Registry.h>
#include <Dovado/ScriptVal.h>
#include <Dovado/Tags.h>

namespace FactorySupport {

// Makes a tool with the entry's factory and deletes it: the tool's block is its size, and the
// host's live blocks and bytes are as before.
inline void ExpectFactoryGivesEverythingBack(const Dovado::Registry& entry) {
  using namespace Dovado;
  DovadoDoc doc;
  const int64_t blocks = Reuser::LiveBlocks(), bytes = Reuser::LiveBytes();
  Object* tool = entry.GetFactory()(&entry, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(Reuser::BlockSize(dynamic_cast<void*>(tool)), tool->SizeOf());
  delete tool;
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Reuser::LiveBytes(), bytes);
}

}  // namespace FactorySupport
