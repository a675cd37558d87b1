// Loading plug-ins while the k-th allocation fails. A load must then either succeed as the load
// without failures does (the same entries, ready or not, and the same problems) or fail with
// `not enough memory to load plug-in "PATH"`, leave the class registry as it was and never abort;
// the sanitizer build's leak checker looks at what failed loads left behind.
//
// Modules that are unmapped when closed (the test plug-ins without unique symbols) run their
// static initialisers at every load, so they are swept in this process, every k. The plug-in, the
// inspection module and the 3-D test plug-in stay mapped once loaded: a later load in the same
// process runs no initialiser. Each of their cases runs in a child process of its own, which also
// loads the module a second time: that load must work as a whole or be refused with a message.
// A program of its own, because it replaces the global operator new (WatchedAllocator) to fail a
// chosen request.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "WatchedAllocator.h"

namespace {

using namespace Dovado;

// The class registry as text: one line an entry, its ID and whether it is ready.
std::string RegistryText() {
  std::string text;
  for (const Registry* entry : ClassRegistry.Entries())
    text += std::string(entry->GetID().Text()) + (entry->IsReady() ? " ready\n" : " not ready\n");
  return text;
}

std::string NoMemoryMessage(const std::string& path) { return "not enough memory to load plug-in \"" + path + "\""; }

// What one load did: its entries and problems as text when it loaded, else its message.
struct LoadOutcome {
  bool Loaded = false;
  bool Threw = false;
  std::string Entries, Problems, Error;
  long Counted = 0;
};

// Loads the module with the failAt-th allocation failing (WatchedAllocator::kNever: none), notes
// what the load made, and unloads it again.
LoadOutcome LoadFailing(const std::string& path, long failAt) {
  LoadOutcome outcome;
  std::string error;
  PluginModule* module = nullptr;
  WatchedAllocator::Arm(failAt);
  try {
    module = LoadPlugin(path.c_str(), &error);
  } catch (const std::bad_alloc&) {
    outcome.Threw = true;
  }
  WatchedAllocator::Disarm();
  outcome.Counted = WatchedAllocator::Counted();
  outcome.Error = error;
  if (module) {
    outcome.Loaded = true;
    for (const Registry* entry : module->Entries)
      outcome.Entries += std::string(entry->GetID().Text()) + (entry->IsReady() ? " ready\n" : " not ready\n");
    for (const std::string& problem : module->Problems) outcome.Problems += problem + "\n";
    UnloadPlugin(module);
  }
  return outcome;
}

// Empty when the outcome is the whole load or the memory message, else what is wrong.
std::string Judge(const LoadOutcome& got, const LoadOutcome& whole, const std::string& path) {
  if (got.Threw) return "LoadPlugin threw std::bad_alloc";
  if (!got.Loaded) return got.Error == NoMemoryMessage(path) ? std::string() : "it failed saying: " + got.Error;
  if (got.Entries != whole.Entries) return "it loaded the entries\n" + got.Entries + "instead of\n" + whole.Entries;
  if (got.Problems != whole.Problems) return "it loaded with the problems\n" + got.Problems + "instead of\n" + whole.Problems;
  return std::string();
}

// ---- modules unmapped when closed: every k in this process ----

class UnmappedModuleLoad : public ::testing::TestWithParam<const char*> {};

TEST_P(UnmappedModuleLoad, EveryFailedAllocationLoadsWhollyOrFailsWithTheMessage) {
  const std::string path = DovadoTesting::PluginPath(GetParam());
  const std::string registry = RegistryText();
  const int64_t blocks = Reuser::LiveBlocks();
  const LoadOutcome whole = LoadFailing(path, WatchedAllocator::kNever);
  ASSERT_TRUE(whole.Loaded) << whole.Error;
  ASSERT_FALSE(whole.Entries.empty());
  ASSERT_GT(whole.Counted, 0);
  int failed = 0, faults = 0;
  for (long k = 1; k <= whole.Counted + 1 && faults < 10; ++k) {
    const LoadOutcome got = LoadFailing(path, k);
    const std::string what = Judge(got, whole, path);
    const std::string after = RegistryText();
    EXPECT_EQ(what, "") << "allocation " << k << " of " << whole.Counted;
    EXPECT_EQ(after, registry) << "allocation " << k << " of " << whole.Counted << " left the registry changed";
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << "allocation " << k;
    faults += !what.empty() || after != registry;
    failed += !got.Loaded;
    if (got.Counted < k) break;  // the load never reached the failing allocation: every k is done
  }
  EXPECT_GT(failed, 0);
  // Nothing of the failed loads stays behind: the module loads as a whole again.
  const LoadOutcome again = LoadFailing(path, WatchedAllocator::kNever);
  EXPECT_TRUE(again.Loaded) << again.Error;
  EXPECT_EQ(again.Entries, whole.Entries);
  std::cout << GetParam() << ": " << whole.Counted << " allocations, " << failed << " loads failed for want of memory\n";
}

INSTANTIATE_TEST_SUITE_P(Plugins, UnmappedModuleLoad, ::testing::Values("LoadMemoryProbe", "InvertTestPlugin", "RegistryProbe"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- modules that stay mapped: each case in a child process ----

// Runs body in a child process; what body writes to the file descriptor it is given comes back in
// text. The child's exit status, or -1 when it did not exit (an abort). The child leaves through
// exit(), so that the leak checker looks at it too.
int InChild(const std::function<int(int)>& body, std::string& text) {
  int fds[2];
  if (pipe(fds) != 0) return -2;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    close(fds[0]);
    const int code = body(fds[1]);
    close(fds[1]);
    std::exit(code);
  }
  close(fds[1]);
  text.clear();
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Send(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// The allocations to fail, of a load that makes count of them: the first three, the last three
// and an even spread between. A case loads the module in a child process of its own (about half a
// second under the sanitizers), so they are few.
std::vector<long> CasesOf(long count) {
  constexpr long kEnds = 3, kSpread = 8;
  std::vector<long> cases;
  for (long k = 1; k <= count; ++k) {
    const bool end = k <= kEnds || k > count - kEnds;
    const long inner = count - 2 * kEnds;
    bool spread = false;
    for (long i = 1; i <= kSpread && inner > 0; ++i) spread = spread || k == kEnds + inner * i / (kSpread + 1);
    if (end || spread) cases.push_back(k);
  }
  return cases;
}

class MappedModuleLoad : public ::testing::TestWithParam<const char*> {};

TEST_P(MappedModuleLoad, AFailedAllocationFailsTheLoadAndALaterLoadWorksOrIsRefused) {
  const std::string path = DovadoTesting::PluginPath(GetParam());
  // The load without failures, in a child too, so that this process never maps the module.
  std::string wholeText;
  const int wholeStatus = InChild(
      [&](int fd) {
        const LoadOutcome whole = LoadFailing(path, WatchedAllocator::kNever);
        Send(fd, std::to_string(whole.Counted) + "\n" + whole.Entries + "--\n" + whole.Problems);
        return whole.Loaded ? 0 : 1;
      },
      wholeText);
  ASSERT_EQ(wholeStatus, 0) << wholeText;
  LoadOutcome whole;
  whole.Loaded = true;
  std::istringstream in(wholeText);
  in >> whole.Counted;
  in.ignore();
  const size_t split = wholeText.find("--\n");
  ASSERT_NE(split, std::string::npos);
  whole.Entries = wholeText.substr(wholeText.find('\n') + 1, split - wholeText.find('\n') - 1);
  whole.Problems = wholeText.substr(split + 3);
  ASSERT_GT(whole.Counted, 0);

  int failedLoads = 0, faults = 0;
  for (const long k : CasesOf(whole.Counted)) {
    std::string report;
    const int status = InChild(
        [&](int fd) {
          const std::string registry = RegistryText();
          const LoadOutcome got = LoadFailing(path, k);
          std::string what = Judge(got, whole, path);
          // (A module that loaded and was closed again leaves its entries listed, not ready.)
          if (what.empty() && !got.Loaded && RegistryText() != registry) what = "the registry was left changed";
          // The module stays mapped: a second load runs no initialiser. It must have all of the
          // module or be refused.
          const LoadOutcome again = LoadFailing(path, WatchedAllocator::kNever);
          if (what.empty() && again.Loaded && again.Entries != whole.Entries)
            what = "the load after it had the entries\n" + again.Entries;
          if (what.empty() && !again.Loaded && again.Error.find("cannot be loaded again") == std::string::npos)
            what = "the load after it failed saying: " + again.Error;
          Send(fd, (got.Loaded ? "loaded\n" : "failed\n") + what);
          return what.empty() ? 0 : 1;
        },
        report);
    const bool good = status == 0;
    EXPECT_TRUE(good) << "allocation " << k << " of " << whole.Counted << ": status " << status << "\n" << report;
    faults += !good;
    failedLoads += report.compare(0, 7, "failed\n") == 0;
    if (faults >= 5) break;
  }
  EXPECT_GT(failedLoads, 0);
  std::cout << GetParam() << ": " << whole.Counted << " allocations, " << CasesOf(whole.Counted).size() << " cases, "
            << failedLoads << " loads failed for want of memory\n";
}

INSTANTIATE_TEST_SUITE_P(Plugins, MappedModuleLoad, ::testing::Values("Talvix", "Inspect", "Scene3DTestPlugin"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
