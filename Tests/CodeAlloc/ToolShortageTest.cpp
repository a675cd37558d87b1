// Tools whose allocations fail one at a time, end to end through the host: every request either
// fails with a memory message or gives the very pixels of a request that lacked nothing. A line,
// a blur, a curve, a target or an outline left out because its memory could not be had must never
// pass for the result. Operator new and its nothrow forms fail through WatchedAllocator; the host
// allocator (every host object, images among them) through Reuser::FailAfter.
// A program of its own, because it replaces the global operator new to fail a chosen request.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "../Code/Talvix/ImageToolScenes.h"
#include "KSpecificationMorph.h"
#include "MW_Control.h"
#include "MW_Parameter.h"
#include "WatchedAllocator.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using ImageToolScenes::ConnectImage;
using ImageToolScenes::PictureOf;

namespace {

constexpr int kW = 24;
constexpr int kH = 16;

// Everything up to one tool, built once; its "Output" is what the requests render.
struct Chain {
  std::unique_ptr<Scene> scene;
  Tool rendered;
};

using Build = std::function<Chain()>;

Chain Single(const char* id, const Settings& settings) {
  auto scene = std::make_unique<Scene>(id, kW, kH, PictureOf(kW, kH), false);
  scene->Set(settings);
  const Tool tool = scene->tool;
  return {std::move(scene), tool};
}

// One curve from one point to another, as the morph tests draw them.
MW_Parameter* BentMorph() {
  auto* spec = new KSpecificationMorph();
  auto* curve = new MW_Control();
  curve->curved = true;
  curve->AddLast(new MW_ControlPoint(KVector2(0.1f, 0.5f), KVector2(0.1f, 0.6f), 1));
  curve->AddLast(new MW_ControlPoint(KVector2(0.5f, 0.4f), KVector2(0.6f, 0.7f), 1));
  curve->AddLast(new MW_ControlPoint(KVector2(0.9f, 0.5f), KVector2(0.8f, 0.4f), 1));
  spec->AddLast(curve);
  return new MW_Parameter(spec, false);
}

// Every way the requests of one tool can run short is failed in turn.
enum class Failing { OperatorNew, HostAllocator };

const char* NameOf(Failing failing) { return failing == Failing::OperatorNew ? "operator new" : "host allocator"; }

// Arms the k-th allocation (from 1) of the kind to fail once.
void Arm(Failing failing, long k) {
  if (failing == Failing::OperatorNew) WatchedAllocator::Arm(k);
  else Dovado::Reuser::FailAfter(int(k - 1));
}

// Disarms; whether the armed allocation came to pass (the host counts a shortfall for every
// allocation of its allocator that fails).
bool Disarm(Failing failing, long k, uint64_t shortfallsBefore) {
  if (failing == Failing::OperatorNew) {
    WatchedAllocator::Disarm();
    return WatchedAllocator::Counted() >= k;
  }
  Dovado::Reuser::FailAfter(-1);
  return Dovado::MemoryShortfalls() != shortfallsBefore;
}

// Renders the chain's tool with its first, second, ... allocation failing, each at a time of its
// own so that nothing comes from the cache; gives how many requests failed. Each must have failed
// for want of memory, or give the reference's pixels.
int FailEachInTurn(Chain& chain, const Dovado::Image& reference, Failing failing) {
  Dovado::DovadoDoc& doc = chain.scene->harness.Doc();
  int failed = 0;
  for (long k = 1; k < 100000; ++k) {
    const uint64_t shortfalls = Dovado::MemoryShortfalls();
    Arm(failing, k);
    Dovado::Parameter* result = nullptr;
    bool thrown = false;
    try {
      result = doc.Render(chain.rendered.Get(), "Output", 1.0 + double(k));
    } catch (const std::bad_alloc&) {
      thrown = true;  // the document's own books ran short, outside any request
    }
    const bool failedOne = Disarm(failing, k, shortfalls);
    const Held out(result);
    if (!failedOne) return failed;  // past the request's last allocation
    if (thrown) {
      ++failed;
      continue;
    }
    if (!out) {
      ++failed;
      const std::string& why = doc.GetLastError();
      EXPECT_NE(why.find("memory"), std::string::npos) << "allocation " << k << ": " << why;
      continue;
    }
    if (!out.AsImage()) {
      ADD_FAILURE() << "allocation " << k << ": no image";
      continue;
    }
    EXPECT_EQ(CompareImages(out.AsImage(), &reference), "")
        << "allocation " << k << " failed, yet the request succeeded";
  }
  ADD_FAILURE() << "the requests never ran out of allocations to fail";
  return failed;
}

struct ShortageCase {
  const char* name;
  Build build;
};

void ExpectNoRequestSucceedsWithLess(const ShortageCase& c) {
  const Workers workers(2);
  for (const Failing failing : {Failing::OperatorNew, Failing::HostAllocator}) {
    SCOPED_TRACE(std::string(c.name) + ", " + NameOf(failing) + " failing");
    Chain chain = c.build();
    const Held reference = chain.scene->harness.Render(chain.rendered, "Output", 1.0);
    ASSERT_TRUE(reference.AsImage());
    EXPECT_GT(FailEachInTurn(chain, *reference.AsImage(), failing), 0);
  }
}

}  // namespace

// Lines of offsets per pixel and per direction (Extrude, Beams, Vector Blur, whose lines are
// drawn in the effect's Done), the curve of Beams, the blurs of Extrude and Contour.
TEST(ToolShortage, StreaksBlursAndCurvesFailTheRequestInsteadOfDrawingLess) {
  const std::vector<ShortageCase> cases = {
      {"Extrude radial",
       [] {
         return Single("VessikLantry.VX_Extrude",
                       {{"Perspective type", 1}, {"Length", 0.3}, {"Remove lighting detail", 2}});
       }},
      {"Beams radial with a curve",
       [] {
         Chain chain = Single("VessikLantry.VX_Beams", {{"Quality", 0.2}});
         auto* curve = new Dovado::LookUpTable({{0.0, 0.0}, {0.5, 0.9}, {1.0, 1.0}});
         chain.scene->In("Shape").Set(curve);
         curve->Recycle();
         return chain;
       }},
      {"Vector Blur",
       [] {
         Chain chain = Single("VessikLantry.VX_VectorField", {{"Angle type", 1}, {"Length", 0.05}});
         Harness& h = chain.scene->harness;
         chain.rendered = h.CreateTool("VessikLantry.VX_VectorBlur");
         h.Connect(chain.scene->tool, "Output", chain.rendered, "Image");
         return chain;
       }},
      {"Contour", [] { return Single("VessikLantry.VX_Contour", {{"Width", 0.05}, {"Levels", 5}}); }},
  };
  for (const ShortageCase& c : cases) ExpectNoRequestSucceedsWithLess(c);
}

// Morph's target of another size and its fade map, resized to the source's; Border's shadows,
// made in the effect's Done; the outlines Spiral scan-converts.
TEST(ToolShortage, TargetsShadowsAndOutlinesFailTheRequestInsteadOfBeingLeftOut) {
  const std::vector<ShortageCase> cases = {
      {"Morph with a target and a fade map",
       [] {
         Chain chain = Single("VessikLantry.VX_Morph", {{"Warp", 0.5}});
         MW_Parameter* morph = BentMorph();
         chain.scene->In("Morph Setup").Set(morph);
         morph->Recycle();
         const Painter other = [](int x, int y) { return Fx(0.2f, float((x + y) % 5) / 4.0f, 0.9f, 0.8f); };
         ConnectImage(*chain.scene, "Morph target", ImageOf(kW / 2, kH / 2, other, false));
         ConnectImage(*chain.scene, "Fade map", ImageOf(kW / 3, kH / 3, other, false));
         chain.scene->Set({{"Lock warp and fade", 0}, {"Fade Type", 1}});
         return chain;
       }},
      {"Border with both shadows",
       [] {
         return Single("VessikLantry.VX_Border",
                       {{"Enable Drop Shadow", 1}, {"Enable Inner Shadow", 1}, {"Blend original", 0.5}});
       }},
      {"Spiral", [] { return Single("VessikLantry.VX_Spiral", {{"Pen Thickness", 0.03}}); }},
  };
  for (const ShortageCase& c : cases) ExpectNoRequestSucceedsWithLess(c);
}
