// The notification queue, and operators' chunks on the worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "DovadoTesting/Harness.h"
#include "RecordingOperator.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

TEST(Notifications, RaisedDuringADeliveryFollowItInOrder) {
  Harness h;
  h.Doc().SetCurrentTime(7.0);
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* a = op->AddNumber("A");
  Input* b = op->AddNumber("B");
  Input* c = op->AddNumber("C");
  // OnNotify runs inside a delivery. Values set from it are queued behind the current delivery
  // rather than delivered at once.
  op->OnNotify = [&](Input* input, Parameter*) {
    // The effect's reaction to A sets B and C, whose reactions set A again: without the queue
    // this would recurse for ever.
    if (input == a && op->Events.size() < 10) {
      b->SetValue(AutoNumber(1.0), TIME_UNDEFINED);
      c->SetValue(AutoNumber(2.0), TIME_UNDEFINED);
    }
    if (input == c) a->SetValue(AutoNumber(3.0), TIME_UNDEFINED);
  };
  a->SetValue(AutoNumber(0.0), TIME_UNDEFINED);
  // Each notify/notified pair finishes before the next one starts. A sets B and C, and C's
  // reaction queues A again. That second A repeats B and C. When the third A arrives, Events
  // already holds at least 12 entries, so A sets nothing more.
  const std::vector<std::string> expected{"notify A", "notified A", "notify B", "notified B", "notify C", "notified C",
                                          "notify A", "notified A", "notify B", "notified B", "notify C", "notified C",
                                          "notify A", "notified A"};
  EXPECT_EQ(op->Events, expected);
}

TEST(Notifications, CarryTheDocumentTimeAndReachEveryInput) {
  Harness h;
  h.Doc().SetCurrentTime(7.0);
  struct TimeOperator : RecordingOperator {
    using RecordingOperator::RecordingOperator;
    // Records the time that each notification carries, then passes the notification on to the
    // recording base.
    void NotifyChanged(Input* input, Parameter* p, double time, TagList* tags) override {
      Times.push_back(time);
      RecordingOperator::NotifyChanged(input, p, time, tags);
    }
    std::vector<double> Times;
  };
  // The operator is built directly rather than through Make, so that inputs can be added before
  // the tool joins the document.
  auto* op = new TimeOperator(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<const void*>(&h.Doc())}});
  // Values set while the tool is being built are not notified: it is not in the flow yet.
  Input* quiet = op->AddNumber("Quiet", TagList{{INP_DoNotifyChanged, 0}});
  quiet->SetValue(AutoNumber(1.0), TIME_UNDEFINED);
  // AddTool puts the tool into the flow, and from then on setting a value notifies.
  h.Doc().AddTool(op, "op");
  EXPECT_TRUE(op->Times.empty());
  quiet->SetValue(AutoNumber(2.0), TIME_UNDEFINED);  // notified whatever its notify flag says
  // The notification carries the document's current time, 7, even though the value was set with
  // TIME_UNDEFINED.
  EXPECT_EQ(op->Times, std::vector<double>{7.0});
}

TEST(Notifications, ThrowingReceiverDoesNotStopTheQueue) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* a = op->AddNumber("A");
  Input* b = op->AddNumber("B");
  op->OnNotify = [&](Input* input, Parameter*) {
    if (input == a) {
      b->SetValue(AutoNumber(1.0), TIME_UNDEFINED);
      // The throw cuts off A's reaction before its "notified A" event, yet B, already queued, is
      // still delivered.
      throw std::runtime_error("bad reaction");
    }
  };
  a->SetValue(AutoNumber(0.0), TIME_UNDEFINED);
  EXPECT_EQ(op->Events, (std::vector<std::string>{"notify A", "notify B", "notified B"}));
  // The exception becomes exactly one document warning, which carries its message.
  ASSERT_EQ(h.Doc().GetWarnings().size(), 1u);
  EXPECT_NE(h.Doc().GetWarnings()[0].find("bad reaction"), std::string::npos);
  a->SetValue(AutoNumber(5.0), TIME_UNDEFINED);  // delivery still works afterwards
  // Setting A again throws again, so the last event is once more B's.
  EXPECT_EQ(op->Events.back(), "notified B");
}

class WorkerCount : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The worker count is global, so it is restored in TearDown for the tests that follow.
    m_Saved = GetWorkerCount();
    SetWorkerCount(GetParam());
  }
  void TearDown() override { SetWorkerCount(m_Saved); }
  int m_Saved = 1;
};

TEST_P(WorkerCount, ChunksRunOnceEachOnWorkersAndMayRunBatchesOfTheirOwn) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  op->AddOutput("Output", CLSID_DataType_Number);
  constexpr int kOuter = 6, kInner = 5;
  // Each of the 6 outer chunks runs a nested batch of 5, and every cell must count exactly 1.
  std::atomic<int> runs[kOuter][kInner] = {};
  std::atomic<int> offWorker{0};
  op->OnChunk = [&](Request*, int outer) {
    // Counts chunks that ran off the worker threads. None are expected, even with a single worker.
    if (!IsWorkerThread()) ++offWorker;
    // A batch started inside a chunk, as a chunk drawing shapes into an image does.
    RunOnWorkers(kInner, [](void* row, int i) { ++static_cast<std::atomic<int>*>(row)[i]; }, runs[outer]);
  };
  op->OnProcess = [&](Request* req) { EXPECT_TRUE(op->DoMultiProcess(req, kOuter)); };
  h.Render(Tool(h.Doc(), op));
  for (int i = 0; i < kOuter; ++i)
    for (int j = 0; j < kInner; ++j) EXPECT_EQ(runs[i][j].load(), 1) << i << "," << j;
  EXPECT_EQ(offWorker.load(), 0);
}

TEST_P(WorkerCount, DoMultiProcessFromAChunkFinishes) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  op->AddOutput("Output", CLSID_DataType_Number);
  std::mutex mutex;
  std::multiset<int> seen;
  std::atomic<int> nestedBatches{0};
  op->OnChunk = [&](Request* req, int chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.insert(chunk);
    }
    // The calling worker helps with its own batch, so even one worker cannot deadlock here.
    if (nestedBatches.fetch_add(1) < 3) op->DoMultiProcess(req, 10);
  };
  // The outer batch has 3 chunks. The first three chunk calls of any batch each start a nested
  // batch of 10.
  op->OnProcess = [&](Request* req) { op->DoMultiProcess(req, 3); };
  h.Render(Tool(h.Doc(), op));
  // 3 outer chunks plus 3 nested batches of 10 gives 33 calls. Chunk numbers 0 to 2 therefore
  // appear four times each, and 3 to 9 three times each.
  EXPECT_EQ(seen.size(), 3u + 3u * 10u);
  for (int chunk = 0; chunk < 10; ++chunk) EXPECT_EQ(seen.count(chunk), chunk < 3 ? 4u : 3u) << chunk;
}

TEST_P(WorkerCount, TheFirstChunkExceptionFailsTheRenderAfterAllChunksRan) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  op->AddOutput("Output", CLSID_DataType_Number);
  std::atomic<int> ran{0};
  op->OnChunk = [&](Request*, int chunk) {
    ++ran;
    // Only chunk 3 throws, yet all 16 chunks run before the failure is reported.
    if (chunk == 3) throw std::runtime_error("chunk 3 failed");
  };
  bool returned = false;
  op->OnProcess = [&](Request* req) {
    op->DoMultiProcess(req, 16);
    returned = true;
  };
  EXPECT_EQ(h.Doc().Render(op, "Output", 1.0), nullptr);
  // DoMultiProcess does not return to Process after a chunk failed, so the rest of Process never
  // runs.
  EXPECT_FALSE(returned);
  EXPECT_EQ(ran.load(), 16);
  EXPECT_NE(h.Doc().GetLastError().find("chunk 3 failed"), std::string::npos) << h.Doc().GetLastError();
}

TEST_P(WorkerCount, InputsFirstReadInAChunkFailTheRequest) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* in = op->AddNumber("In");
  Input* early = op->AddNumber("Early", TagList{{INP_Default, 3.0}});
  op->AddOutput("Output", CLSID_DataType_Number);
  std::atomic<int> readEarly{0};
  op->OnChunk = [&](Request* req, int) {
    auto* n = dynamic_cast<Number*>(req->GetInputData(early));  // already resolved: fine
    if (n && n->Value == 3.0) ++readEarly;
    // In is read here for the first time, on a worker, which fails the whole request with an error
    // that mentions "worker thread".
    req->GetInputData(in);
  };
  op->OnProcess = [&](Request* req) {
    // Reading Early in Process resolves it before the chunks start, so the chunks may read it.
    req->GetInputData(early);
    op->DoMultiProcess(req, 4);
  };
  EXPECT_EQ(h.Doc().Render(op, "Output", 1.0), nullptr);
  // All 4 chunks still see Early's default of 3 before the request fails.
  EXPECT_EQ(readEarly.load(), 4);
  EXPECT_NE(h.Doc().GetLastError().find("worker thread"), std::string::npos) << h.Doc().GetLastError();
}

// Each WorkerCount test runs once with 1 worker and once with 4, named 1Workers and 4Workers.
INSTANTIATE_TEST_SUITE_P(Workers, WorkerCount, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

}  // namespace
