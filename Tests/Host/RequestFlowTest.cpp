// The request protocol: two-phase check, lazy upstream evaluation, cache, time slots, ownership
// and cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DovadoTesting/Harness.h"
#include "RecordingOperator.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Upstream tool giving a Number of its input "Value" plus the request time.
struct Chain {
  Harness h;
  RecordingOperator* up = RecordingOperator::Make(h.Doc(), "up");
  RecordingOperator* down = RecordingOperator::Make(h.Doc(), "down");
  Input* value = up->AddNumber("Value", TagList{{INP_Default, 10.0}});
  Output* upOut = up->AddOutput("Output", CLSID_DataType_Number);
  Input* in = down->AddNumber("In");
  Output* downOut = down->AddOutput("Output", CLSID_DataType_Number);

  Chain() {
    up->OnProcess = [this](Request* req) {
      auto* n = static_cast<Number*>(req->GetInputData(value));
      req->SetOutputData(upOut, new Number(n->Value + req->GetTime()));
    };
    down->OnProcess = [this](Request* req) {
      auto* n = dynamic_cast<Number*>(req->GetInputData(in));
      req->SetOutputData(downOut, new Number(n ? n->Value : -1.0));
    };
    h.Connect(Tool(h.Doc(), up), "Output", Tool(h.Doc(), down), "In");
    up->Processed = down->Processed = 0;
    up->Events.clear();
    down->Events.clear();
  }
  double RenderDown(double time) {
    Held result = h.Render(Tool(h.Doc(), down), "Output", time);
    return result.AsNumber() ? result.AsNumber()->Value : -12345.0;
  }
};

TEST(RequestFlow, ChecksTwiceAtPriorityMinusOneThenZeroBeforeProcess) {
  Chain c;
  EXPECT_EQ(c.RenderDown(2.0), 12.0);
  const std::vector<std::string> order{"check -1", "check 0", "process"};
  EXPECT_EQ(c.down->Events, order);
  EXPECT_EQ(c.up->Events, order);  // the upstream request ran while down was processing
}

TEST(RequestFlow, UpstreamIsEvaluatedOnlyWhenReadAndThenCached) {
  Chain c;
  auto keep = c.down->OnProcess;
  c.down->OnProcess = nullptr;  // a request that never reads its input
  c.RenderDown(1.0);
  EXPECT_EQ(c.up->Processed, 0);

  c.down->OnProcess = keep;
  c.h.Doc().ClearCache();
  EXPECT_EQ(c.RenderDown(1.0), 11.0);
  EXPECT_EQ(c.RenderDown(1.0), 11.0);
  EXPECT_EQ(c.up->Processed, 1);
  EXPECT_EQ(c.down->Processed, 2);  // first render without reading, then one with
  EXPECT_EQ(c.RenderDown(3.0), 13.0);  // another time is another request
  EXPECT_EQ(c.up->Processed, 2);
}

TEST(RequestFlow, AnUpstreamChangeEmptiesTheCacheDownstream) {
  Chain c;
  EXPECT_EQ(c.RenderDown(1.0), 11.0);
  Tool(c.h.Doc(), c.up).Input("Value").Set(20.0);
  EXPECT_EQ(c.RenderDown(1.0), 21.0);
  EXPECT_EQ(c.up->Processed, 2);
  EXPECT_EQ(c.down->Processed, 2);
  // A change downstream leaves the upstream result cached.
  Input* extra = c.down->AddNumber("Extra");
  extra->SetValue(AutoNumber(1.0), TIME_UNDEFINED);
  EXPECT_EQ(c.RenderDown(1.0), 21.0);
  EXPECT_EQ(c.up->Processed, 2);
  EXPECT_EQ(c.down->Processed, 3);
}

TEST(RequestFlow, SlotsResolveByExplicitDataThenTime) {
  Chain c;
  std::vector<double> seen;
  auto value = [](Parameter* p) { return p ? static_cast<Number*>(p)->Value : -1.0; };
  c.down->OnCheck = [&](Request* req) {
    if (req->GetPri() != -1) return;
    req->SetInputTime(c.in, 5.0001, 1);
    req->SetInputData(c.in, nullptr, 2);
    req->SetInputData(c.in, new Number(77.0), 3);
  };
  c.down->OnProcess = [&](Request* req) {
    for (int slot = 0; slot < 5; ++slot) seen.push_back(value(req->GetInputData(c.in, slot)));
  };
  c.RenderDown(2.0);
  EXPECT_EQ(seen, (std::vector<double>{12.0, 15.0001, -1.0, 77.0, -1.0}));
  const auto times = Journal::Entries(JournalEntry::SetInputTime);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].Time, 5.0001);
  EXPECT_EQ(times[0].Slot, 1);
}

TEST(RequestFlow, LentValuesStayValidWhenTheirSlotIsReTimed) {
  Chain c;
  double early = 0.0, late = 0.0;
  c.down->OnCheck = [&](Request* req) {
    if (req->GetPri() != -1) return;
    Parameter* first = req->GetInputData(c.in);  // read, then re-timed, as time tools do
    req->SetInputTime(c.in, 4.0001);
    c.h.Doc().ClearCache();                      // nothing else holds the first value now
    early = static_cast<Number*>(first)->Value;  // still alive until the request ends
  };
  c.down->OnProcess = [&](Request* req) { late = static_cast<Number*>(req->GetInputData(c.in))->Value; };
  c.RenderDown(1.0);
  EXPECT_EQ(early, 11.0);
  EXPECT_EQ(late, 14.0001);
}

TEST(RequestFlow, OwnershipOfHandedAndLentValues) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  Input* in = op->AddNumber("In");
  Output* out = op->AddOutput("Output", CLSID_DataType_Number);
  auto* handed = new Number(1.0);
  handed->Use();  // the test's own look at it
  Parameter* lent = nullptr;
  op->OnProcess = [&](Request* req) {
    lent = req->GetInputData(in);
    lent->Use();
    req->SetOutputData(out, handed);  // the request takes the first reference over
  };
  Held result = h.Render(Tool(h.Doc(), op));
  EXPECT_EQ(result.Get(), handed);
  EXPECT_EQ(handed->GetRefCount(), 3);  // the test, the cache, the held result
  EXPECT_EQ(lent->GetRefCount(), 1);     // only the test's Use() is left after the request
  lent->Recycle();
  result.Reset();
  h.Doc().ClearCache();
  EXPECT_EQ(handed->GetRefCount(), 1);
  handed->Recycle();
}

TEST(RequestFlow, CyclesFailTheRequestInsteadOfRecursing) {
  Chain c;
  Input* loop = c.up->AddNumber("Loop");
  c.up->OnProcess = [&](Request* req) {
    auto* n = dynamic_cast<Number*>(req->GetInputData(loop));
    req->SetOutputData(c.upOut, new Number(n ? n->Value : 0.0));
  };
  ASSERT_TRUE(c.h.Doc().Connect(c.downOut, loop));
  Parameter* result = c.h.Doc().Render(c.down, c.downOut, 1.0);
  EXPECT_EQ(result, nullptr);
  EXPECT_NE(c.h.Doc().GetLastError().find("cycle"), std::string::npos) << c.h.Doc().GetLastError();
  EXPECT_THROW(c.h.Render(Tool(c.h.Doc(), c.up)), HarnessError);
}

// A chain of tools t0, t1, ..., each giving one more than the tool above it (t0 gives 0).
struct LongChain {
  Harness h;
  std::vector<RecordingOperator*> tools;
  std::vector<Output*> outs;
  explicit LongChain(int count) {
    for (int i = 0; i < count; ++i) {
      RecordingOperator* op = RecordingOperator::Make(h.Doc(), ("t" + std::to_string(i)).c_str());
      Input* in = i > 0 ? op->AddNumber("In") : nullptr;
      Output* out = op->AddOutput("Output", CLSID_DataType_Number);
      op->OnProcess = [in, out](Request* req) {
        auto* n = in ? dynamic_cast<Number*>(req->GetInputData(in)) : nullptr;
        req->SetOutputData(out, new Number(n ? n->Value + 1.0 : 0.0));
      };
      if (i > 0) {
        EXPECT_TRUE(h.Doc().Connect(outs.back(), in));
      }
      tools.push_back(op);
      outs.push_back(out);
    }
  }
  Parameter* Render(int index, double time = 1.0) { return h.Doc().Render(tools[size_t(index)], outs[size_t(index)], time); }
};

// Upstream tools run inside the requests that read them; a chain deeper than the stack allows
// fails with the tool where it stops, instead of overflowing the stack.
TEST(RequestFlow, ChainsRunToTheirLimitAndDeeperOnesFailNamingTheTool) {
  {
    LongChain chain(1000);
    Parameter* last = chain.Render(999);
    ASSERT_NE(last, nullptr) << chain.h.Doc().GetLastError();
    EXPECT_EQ(static_cast<Number*>(last)->Value, 999.0);
    last->Recycle();
  }
  LongChain chain(3000);
  EXPECT_EQ(chain.Render(2999), nullptr);
  EXPECT_NE(chain.h.Doc().GetLastError().find("tool \"t1999\" is 1000 tools upstream"), std::string::npos)
      << chain.h.Doc().GetLastError();
  // Only requests in progress count: rendered in steps, cached results end the chain early.
  for (const int index : {999, 1999, 2999}) {
    Parameter* p = chain.Render(index);
    ASSERT_NE(p, nullptr) << chain.h.Doc().GetLastError();
    EXPECT_EQ(static_cast<Number*>(p)->Value, double(index));
    p->Recycle();
  }
}

// Results stay cached per tool, at most 16 a tool, whatever the size of the document; a change
// drops exactly the changed tool's results and those downstream.
TEST(RequestFlow, CacheKeepsEachToolsNewestResultsInLargeDocuments) {
  LongChain chain(50);
  for (int frame = 1; frame <= 20; ++frame) {
    Parameter* p = chain.Render(49, frame);
    ASSERT_NE(p, nullptr);
    p->Recycle();
  }
  for (RecordingOperator* op : chain.tools) op->Processed = 0;
  for (int frame = 5; frame <= 20; ++frame) chain.Render(49, frame)->Recycle();  // the newest 16: cached
  EXPECT_EQ(chain.tools[0]->Processed + chain.tools[49]->Processed, 0);
  chain.Render(49, 1.0)->Recycle();  // dropped when the 17th came
  EXPECT_EQ(chain.tools[0]->Processed, 1);
  chain.h.Doc().Invalidate(chain.tools[30]);
  chain.Render(49, 20.0)->Recycle();
  EXPECT_EQ(chain.tools[29]->Processed, 1);  // from frame 1 only: frame 20 was still cached above
  EXPECT_EQ(chain.tools[30]->Processed, 2);
  EXPECT_EQ(chain.tools[49]->Processed, 2);
}

TEST(RequestFlow, ExceptionsAndRefusalsFailOnlyThatRender) {
  Chain c;
  c.up->OnProcess = [](Request*) { throw std::runtime_error("no memory for the frame"); };
  EXPECT_EQ(c.h.Doc().Render(c.down, c.downOut, 1.0), nullptr);
  EXPECT_NE(c.h.Doc().GetLastError().find("no memory for the frame"), std::string::npos) << c.h.Doc().GetLastError();
  EXPECT_EQ(c.h.Doc().Render(c.down, c.downOut, std::nan("")), nullptr);
  EXPECT_EQ(c.h.Doc().Render(c.down, "NoSuchOutput", 1.0), nullptr);
  EXPECT_NE(c.h.Doc().GetLastError().find("NoSuchOutput"), std::string::npos);
}

TEST(RequestFlow, UnconnectedRequiredInputsOnlyWarn) {
  Harness h;
  RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
  op->AddInputTagList("Image", "Image", TagList{{LINK_DataType, CLSID_DataType_Image}});
  Output* out = op->AddOutput("Output", CLSID_DataType_Number);
  op->OnProcess = [&](Request* req) { req->SetOutputData(out, new Number(1.0)); };
  Held result = h.Render(Tool(h.Doc(), op));
  EXPECT_TRUE(result);
  ASSERT_EQ(h.Doc().GetWarnings().size(), 1u);
  EXPECT_NE(h.Doc().GetWarnings()[0].find("\"Image\" is not connected"), std::string::npos);
}

// Tools t0..tN where each reads the tool before it through two inputs; t0 fails while `broken`.
struct FanIn {
  Harness h;
  std::vector<RecordingOperator*> tools;
  std::vector<Output*> outs;
  bool broken = true;
  int failures = 0;
  explicit FanIn(int levels) {
    for (int i = 0; i <= levels; ++i) {
      RecordingOperator* op = RecordingOperator::Make(h.Doc(), ("t" + std::to_string(i)).c_str());
      Input* a = i > 0 ? op->AddNumber("A") : nullptr;
      Input* b = i > 0 ? op->AddNumber("B") : nullptr;
      Output* out = op->AddOutput("Output", CLSID_DataType_Number);
      op->OnProcess = [this, a, b, out](Request* req) {
        if (!a) {
          // Past a thousand failures t0 gives in, so a host that ran it for every reader still ends.
          if (broken && ++failures <= 1000) req->SetFailed("t0 has no frame");
          else req->SetOutputData(out, new Number(1.0));
          return;
        }
        auto* x = dynamic_cast<Number*>(req->GetInputData(a));
        auto* y = dynamic_cast<Number*>(req->GetInputData(b));
        if (x && y) req->SetOutputData(out, new Number(x->Value + y->Value));
      };
      if (i > 0) {
        EXPECT_TRUE(h.Doc().Connect(outs.back(), a));
        EXPECT_TRUE(h.Doc().Connect(outs.back(), b));
      }
      tools.push_back(op);
      outs.push_back(out);
    }
    for (RecordingOperator* op : tools) op->Processed = 0;
  }
  Parameter* Render() { return h.Doc().Render(tools.back(), outs.back(), 1.0); }
  int MostRuns() const {
    int most = 0;
    for (const RecordingOperator* op : tools) most = std::max(most, op->Processed);
    return most;
  }
};

// A failure is remembered like a result: in a fan-in each tool runs once a render, and every
// reader gets the failing tool's message. The next render, or a change, tries again.
TEST(RequestFlow, AFailureRunsOnceARenderHoweverManyInputsReadIt) {
  FanIn fan(60);
  EXPECT_EQ(fan.Render(), nullptr);
  EXPECT_EQ(fan.h.Doc().GetLastError(), "t0 has no frame");
  EXPECT_EQ(fan.MostRuns(), 1);
  EXPECT_EQ(fan.Render(), nullptr);
  EXPECT_EQ(fan.MostRuns(), 2);

  fan.broken = false;
  fan.h.Doc().Invalidate(fan.tools[0]);
  Parameter* p = fan.Render();
  ASSERT_NE(p, nullptr) << fan.h.Doc().GetLastError();
  EXPECT_EQ(static_cast<Number*>(p)->Value, std::ldexp(1.0, 60));
  p->Recycle();
  EXPECT_EQ(fan.MostRuns(), 3);
}

// A failure from the chain limit holds only as deep as it was met: the same tool asked from
// nearer the top, in the same render, runs again and succeeds.
TEST(RequestFlow, AChainLimitFailureIsNotReusedNearerTheTop) {
  LongChain chain(500);  // t499 needs 500 requests nested
  RecordingOperator* top = RecordingOperator::Make(chain.h.Doc(), "top");
  Input* deep = top->AddNumber("Deep");
  Input* near = top->AddNumber("Near");
  Output* out = top->AddOutput("Output", CLSID_DataType_Number);
  // "Deep" reaches t499 through 600 pass-through tools: 1 + 600 + 500 requests nested.
  Output* above = chain.outs.back();
  for (int i = 0; i < 600; ++i) {
    RecordingOperator* pass = RecordingOperator::Make(chain.h.Doc(), ("p" + std::to_string(i)).c_str());
    Input* in = pass->AddNumber("In");
    Output* passOut = pass->AddOutput("Output", CLSID_DataType_Number);
    pass->OnProcess = [in, passOut](Request* req) {
      if (auto* n = dynamic_cast<Number*>(req->GetInputData(in))) req->SetOutputData(passOut, new Number(n->Value));
    };
    ASSERT_TRUE(chain.h.Doc().Connect(above, in));
    above = passOut;
  }
  ASSERT_TRUE(chain.h.Doc().Connect(above, deep));
  ASSERT_TRUE(chain.h.Doc().Connect(chain.outs.back(), near));
  chain.h.Doc().ClearCache();
  double nearValue = -1.0;
  top->OnProcess = [&](Request* req) {
    req->GetInputData(deep);
    if (auto* n = dynamic_cast<Number*>(req->GetInputData(near))) nearValue = n->Value;
  };
  EXPECT_EQ(chain.h.Doc().Render(top, out, 1.0), nullptr);
  EXPECT_NE(chain.h.Doc().GetLastError().find("a chain may hold at most 1000 tools"), std::string::npos)
      << chain.h.Doc().GetLastError();
  EXPECT_EQ(nearValue, 499.0);
}

TEST(RequestFlow, PreCalculationCallsPreCalcProcessAndCachesNothing) {
  Chain c;
  RenderOptions pre;
  pre.PreCalc = true;
  Parameter* none = c.h.Doc().Render(c.down, c.downOut, 1.0, pre);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(c.down->Processed, 0);
  EXPECT_EQ(c.RenderDown(1.0), 11.0);
  EXPECT_EQ(c.down->Processed, 1);
}

}  // namespace

// Keyframes at the ends of the number range interpolate without overflowing (the difference of
// two keys may exceed the largest double), and a value that still is not a
// finite number fails the request that reads it, naming the input, as a typed one is refused.
TEST(RequestFlow, KeyframesInterpolateWithoutOverflowAndNonFiniteValuesFailTheRequest) {
  const double nan = std::nan(""), inf = HUGE_VAL, most = std::numeric_limits<double>::max();
  struct Case {
    const char* Name;
    double Time0, Value0, Time1, Value1, At;
    double Gives;             // the value read at At
    const char* Fails;        // or the end of the failure message
  };
  const Case cases[] = {
      {"extremes of opposite signs", 0, -1e308, 2, 1e308, 1, 0, nullptr},
      {"extremes of opposite signs, falling", 0, 1e308, 2, -1e308, 1, 0, nullptr},
      {"the largest doubles, a quarter of the way", 0, -most, 4, most, 1, -0.5 * most, nullptr},
      {"ordinary keys", 1, 10, 3, 30, 2, 20, nullptr},
      {"a key that is not a number", 0, nan, 2, 1, 1, 0, "at time 1 is nan, not a finite number"},
      {"an infinite key", 0, 0, 2, inf, 1, 0, "at time 1 is inf, not a finite number"},
      {"held at an infinite key", 0, 0, 2, -inf, 2, 0, "at time 2 is -inf, not a finite number"},
  };
  for (const Case& c : cases) {
    Harness h;
    RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
    Input* value = op->AddNumber("Value");
    Output* out = op->AddOutput("Output", CLSID_DataType_Number);
    op->OnProcess = [&](Request* req) {
      auto* n = dynamic_cast<Number*>(req->GetInputData(value));
      if (n) req->SetOutputData(out, new Number(n->Value));
    };
    AutoNumber first(c.Value0), second(c.Value1);
    value->SetKey(first, c.Time0);
    value->SetKey(second, c.Time1);
    Parameter* p = h.Doc().Render(op, out, c.At);
    const auto* n = dynamic_cast<const Number*>(p);
    if (c.Fails) {
      EXPECT_EQ(p, nullptr) << c.Name;
      const std::string error = h.Doc().GetLastError();
      EXPECT_EQ(error, std::string("tool \"op\": input \"Value\" ") + c.Fails) << c.Name;
    } else {
      ASSERT_NE(n, nullptr) << c.Name << ": " << h.Doc().GetLastError();
      EXPECT_DOUBLE_EQ(n->Value, c.Gives) << c.Name;
    }
    if (p) p->Recycle();
  }
}

// A value the host allocator cannot make for the request (an input's default, the mix of two
// keyframes) fails the request for want of memory; it never reads as an input without a value,
// nor holds the earlier key.
TEST(RequestFlow, AValueTheHostCannotMakeForWantOfMemoryFailsTheRequest) {
  for (const bool keyed : {false, true}) {
    Harness h;
    RecordingOperator* op = RecordingOperator::Make(h.Doc(), "op");
    Input* value = op->AddNumber("Value");
    Output* out = op->AddOutput("Output", CLSID_DataType_Number);
    bool read = false;
    op->OnProcess = [&](Request* req) {
      Reuser::FailAfter(0);  // the value made for this read
      Parameter* p = req->GetInputData(value);
      Reuser::FailAfter(-1);
      read = true;
      if (auto* n = dynamic_cast<Number*>(p)) req->SetOutputData(out, new Number(n->Value));
    };
    AutoNumber first(1.0), second(3.0);
    if (keyed) {
      value->SetKey(first, 0.0);
      value->SetKey(second, 2.0);
    }
    Parameter* p = h.Doc().Render(op, out, 1.0);
    Reuser::FailAfter(-1);
    EXPECT_EQ(p, nullptr) << (keyed ? "keyed" : "default");
    EXPECT_FALSE(read) << "the read came back";
    EXPECT_EQ(h.Doc().GetLastError(), "not enough memory to render tool \"op\"");
    if (p) p->Recycle();
  }
}
