// Operators whose processing runs in chunks on the worker threads.
#include "Dovado/Operator.h"
#include "Dovado/Threads.h"
#include "HostEntry.h"

namespace Dovado {

ID ThreadedOperator::ClassID{"ThreadedOperator"};

namespace {

// Registers ThreadedOperator under Operator as a base class, with no creation function or menu
// texts.
const bool s_Entered = [] {
  static Registry reg;
  return EnterHostClass(reg, {&ThreadedOperator::ClassID, &Operator::ClassID, CK_OperatorBase, "ThreadedOperator",
                              nullptr, nullptr, nullptr, nullptr});
}();

// Lives on DoMultiProcess's stack. RunOnWorkers returns only once the pool has finished with the
// batch, so the pointer stays valid for every chunk.
struct ChunkContext {
  ThreadedOperator* Operator;
  Request* Req;
};

// Adapts the pool's plain function-and-context callback to a member call.
void RunChunk(void* context, int chunk) {
  auto* c = static_cast<ChunkContext*>(context);
  c->Operator->ProcessChunk(c->Req, chunk);
}

}  // namespace

ThreadedOperator::ThreadedOperator(const Registry* reg, const ScriptVal& table, const TagList& tags)
    : Operator(reg, table, tags) {
}

ThreadedOperator::~ThreadedOperator() = default;

// The base version does nothing with its chunks.
void ThreadedOperator::ProcessChunk(Request*, int) {}

// Calls ProcessChunk(req, i) for i from 0 to count - 1 on the worker threads and returns when all
// are done. A count below 1 runs nothing and returns true, and an exception from any chunk is
// rethrown here.
bool ThreadedOperator::DoMultiProcess(Request* req, int count) {
  ChunkContext context{this, req};
  return RunOnWorkers(count, &RunChunk, &context);
}

}  // namespace Dovado
