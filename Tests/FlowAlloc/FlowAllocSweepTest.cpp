// Every example flow (Examples/flows/*.flow) run by the host program while memory runs out.
//
// A flow first runs whole: its files, its printed text and the number of calls it made to the C
// allocator are the reference. Then it runs again and again with one of those calls failing
// (FailingAlloc.c, preloaded), at evenly spaced calls and at calls drawn at random anew on every
// run of the test; and once more under each of a few address-space limits (ulimit -v). Every run
// uses two worker threads and must end either as the whole run did (the same files byte for byte,
// the same printed text) or with status 1, a message on stderr and no file unlike the whole run's
// (nor a temporary one) left in its output folder. An abort, a signal, another status or a run
// that does not end within the time limit is a fault; each is reported with the flow, the failed
// call, the seed and the command that repeats it.
//
// The preloaded allocator counts calls only where the C library's own allocator serves them: a
// sanitizer's allocator would not be seen, so this program is built without the sanitizers.
//
//   TALVIX_SWEEP=full             40 evenly spaced calls and 20 random ones a flow (else 10 and 5)
//   TALVIX_ALLOC_SWEEP_SEED=N     draws the random calls from seed N, to repeat a run
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "DovadoTesting/Harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- where things are ----

// The example flows name plug-ins as build-release/bin/NAME.plugin and their inputs as
// Examples/..., relative to the checkout's root, where scripts/demo runs them. They run here from
// a folder of this build where those names lead to this build's programs and to the checkout's
// examples, so that the command a failure prints can be run again after the test.
const fs::path kFlowRoot = TALVIX_FLOW_ROOT;
const fs::path kSource = TALVIX_SOURCE_DIR;

std::string Program() { return DovadoTesting::BinFolder() + "/dovado"; }
std::string FailingAllocator() { return DovadoTesting::BinFolder() + "/failalloc.so"; }
std::string FlowPath(const std::string& flow) { return "Examples/flows/" + flow + ".flow"; }

// Makes (or points again) the link at `link` to `target`.
void Link(const fs::path& target, const fs::path& link) {
  std::error_code error;
  if (fs::is_symlink(link) && fs::read_symlink(link, error) == target) return;
  fs::remove(link, error);
  fs::create_directory_symlink(target, link);
}

void MakeFlowRoot() {
  fs::create_directories(kFlowRoot / "build-release");
  Link(fs::absolute(DovadoTesting::BinFolder()), kFlowRoot / "build-release/bin");
  Link(kSource / "Examples", kFlowRoot / "Examples");
}

// The names of the example flows (without ".flow"), in order.
std::vector<std::string> ExampleFlows() {
  std::vector<std::string> flows;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kSource / "Examples/flows", error))
    if (entry.path().extension() == ".flow") flows.push_back(entry.path().stem().string());
  std::sort(flows.begin(), flows.end());
  return flows;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// ---- one run of the program ----

struct RunSpec {
  long failAt = 0;      // the allocator call to fail (1 for the first); 0: none
  long limitMB = 0;     // the address-space limit; 0: none
  bool count = false;   // whether the allocator is preloaded, to count (and fail) calls
};

using Files = std::map<std::string, std::string>;  // path in the output folder -> bytes

struct Outcome {
  RunSpec spec;
  bool timedOut = false;
  int status = 0;  // as waitpid gives it
  double seconds = 0;
  long counted = 0;  // allocator calls made (when counting)
  std::string out, err;
  Files files;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Files FilesIn(const fs::path& folder) {
  Files files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (!it->is_directory()) files[fs::relative(it->path(), folder).string()] = ReadAll(it->path());
  return files;
}

std::string ShellQuoted(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=,:") ==
                           std::string::npos)
    return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shell command that repeats a run.
std::string RepeatCommand(const std::string& flow, const RunSpec& spec) {
  std::string command = "cd " + ShellQuoted(kFlowRoot.string()) + " && ";
  const std::string run = ShellQuoted(Program()) + " run " + FlowPath(flow) + " --threads 2 --out \"$(mktemp -d)\"";
  if (spec.limitMB > 0) return command + "(ulimit -v " + std::to_string(spec.limitMB * 1024) + " && " + run + ")";
  return command + "env TALVIX_FAIL_ALLOC=" + std::to_string(spec.failAt) +
         " LD_PRELOAD=" + ShellQuoted(FailingAllocator()) + " " + run;
}

// Starts runs of one flow, as many at once as the processors this test may use, each in a folder
// of its own with a time limit; hands each outcome on as it ends and removes its folder.
class FlowRuns {
 public:
  FlowRuns(std::string flow, const fs::path& work) : m_Flow(std::move(flow)), m_Work(work) {}

  void RunAll(const std::vector<RunSpec>& specs, std::chrono::milliseconds limit,
              const std::function<void(const Outcome&)>& ended) {
    const size_t atOnce = Processors();
    std::vector<Running> running;
    size_t next = 0;
    while (next < specs.size() || !running.empty()) {
      while (running.size() < atOnce && next < specs.size()) {
        running.push_back(Start(specs[next], m_Work / std::to_string(next)));
        ++next;
      }
      bool anyEnded = false;
      for (auto it = running.begin(); it != running.end();) {
        int status = 0;
        const bool late = Clock::now() - it->started > limit;
        if (late) kill(-it->pid, SIGKILL);  // the whole process group
        if (waitpid(it->pid, &status, late ? 0 : WNOHANG) == it->pid) {
          ended(Collect(*it, status, late));
          fs::remove_all(it->folder);
          it = running.erase(it);
          anyEnded = true;
        } else {
          ++it;
        }
      }
      if (!anyEnded) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  struct Running {
    RunSpec spec;
    fs::path folder;
    pid_t pid;
    Clock::time_point started;
  };

  static size_t Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return size_t(std::max(1, CPU_COUNT(&set)));
  }

  // Everything the child needs is made before fork: it only sets itself up and executes.
  Running Start(const RunSpec& spec, const fs::path& folder) {
    fs::create_directories(folder);
    const std::string out = (folder / "stdout").string(), err = (folder / "stderr").string();
    std::vector<std::string> args{Program(), "run", FlowPath(m_Flow), "--threads", "2", "--out", (folder / "out").string()};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "TALVIX_FAIL_ALLOC=", 18) != 0 &&
          std::strncmp(*e, "TALVIX_ALLOC_COUNT=", 19) != 0)
        env.push_back(*e);
    if (spec.count) {
      env.push_back("LD_PRELOAD=" + FailingAllocator());
      env.push_back("TALVIX_FAIL_ALLOC=" + std::to_string(spec.failAt));
      env.push_back("TALVIX_ALLOC_COUNT=" + (folder / "count").string());
    }
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    const std::string root = kFlowRoot.string();
    const rlimit limit{rlim_t(spec.limitMB) << 20, rlim_t(spec.limitMB) << 20};

    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      // Statuses 120 to 122 say that the run could not be set up here, before the program started.
      setpgid(0, 0);
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 || chdir(root.c_str()) != 0) _exit(120);
      if (spec.limitMB > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(121);
      execve(argv[0], argv.data(), envp.data());
      _exit(122);
    }
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    setpgid(pid, pid);  // also here, so that a kill reaches the group at once
    return Running{spec, folder, pid, started};
  }

  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
  }

  Outcome Collect(const Running& run, int status, bool timedOut) const {
    Outcome o;
    o.spec = run.spec;
    o.timedOut = timedOut;
    o.status = status;
    o.seconds = std::chrono::duration<double>(Clock::now() - run.started).count();
    o.out = ReadAll(run.folder / "stdout");
    o.err = ReadAll(run.folder / "stderr");
    o.counted = std::atol(ReadAll(run.folder / "count").c_str());
    o.files = FilesIn(run.folder / "out");
    return o;
  }

  std::string m_Flow;
  fs::path m_Work;
};

// A folder for one test's runs, removed with everything in it when the test ends.
class WorkFolder {
 public:
  WorkFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/talvix-flow-alloc-XXXXXX";
    if (mkdtemp(&pattern[0])) m_Path = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) fs::remove_all(m_Path, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& Path() const { return m_Path; }

 private:
  fs::path m_Path;
};

// ---- judging a run ----

bool IsFileListing(const std::string& line) { return line.rfind("wrote ", 0) == 0; }

// Whether stderr says something besides listing the files written.
bool HasMessage(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && !IsFileListing(line)) return true;
  return false;
}

// The files of `got` that the whole run did not write alike (a temporary file among them).
std::string UnlikeFiles(const Files& whole, const Files& got) {
  std::string names;
  for (const auto& file : got) {
    const auto same = whole.find(file.first);
    if (same == whole.end() || same->second != file.second) names += " " + file.first;
  }
  return names;
}

std::string MissingFiles(const Files& whole, const Files& got) {
  std::string names;
  for (const auto& file : whole)
    if (!got.count(file.first)) names += " " + file.first;
  return names;
}

bool EndedWith(const Outcome& run, int status) {
  return !run.timedOut && WIFEXITED(run.status) && WEXITSTATUS(run.status) == status;
}

// How a run ended other than with an exit status.
std::string Ending(const Outcome& run, std::chrono::milliseconds limit) {
  if (run.timedOut) return "did not end within " + std::to_string(limit.count() / 1000) + " s (killed)";
  if (WIFSIGNALED(run.status)) {
    const int signal = WTERMSIG(run.status);
    return "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  return "ended with status " + std::to_string(WEXITSTATUS(run.status));
}

// What is wrong with how a run ended; empty when it ended as the whole run did, or with status 1,
// a message and no file unlike the whole run's.
std::string Fault(const Outcome& whole, const Outcome& run, std::chrono::milliseconds limit) {
  if (run.timedOut || !WIFEXITED(run.status)) return Ending(run, limit);
  const int status = WEXITSTATUS(run.status);
  if (status == 0) {
    std::string fault;
    if (run.out != whole.out) fault += ", printed another text";
    if (const std::string unlike = UnlikeFiles(whole.files, run.files); !unlike.empty())
      fault += ", wrote files unlike the whole run's:" + unlike;
    if (const std::string missing = MissingFiles(whole.files, run.files); !missing.empty())
      fault += ", wrote no" + missing;
    return fault.empty() ? "" : "ended with status 0" + fault;
  }
  if (status == 1) {
    std::string fault;
    if (!HasMessage(run.err)) fault += ", no message";
    if (const std::string unlike = UnlikeFiles(whole.files, run.files); !unlike.empty())
      fault += ", left files unlike the whole run's:" + unlike;
    return fault.empty() ? "" : "ended with status 1" + fault;
  }
  return Ending(run, limit);
}

// The last lines of stderr, indented, each cut to a readable length.
std::string Tail(const std::string& err, size_t count = 4) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string tail;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    tail += "    " + (lines[i].size() > 300 ? lines[i].substr(0, 300) + "[...]" : lines[i]) + "\n";
  return tail.empty() ? "    (nothing)\n" : tail;
}

// ---- the test ----

// How many calls to fail per flow, and the seed of the random ones.
struct Points {
  // By default few enough that the sweep of every flow takes about three minutes on two processors.
  int evenly = 10;
  int random = 5;
  uint64_t seed = 0;

  static Points FromEnvironment() {
    Points p;
    const char* sweep = std::getenv("TALVIX_SWEEP");
    if (sweep && std::string(sweep) == "full") {
      p.evenly = 40;
      p.random = 20;
    }
    const char* seed = std::getenv("TALVIX_ALLOC_SWEEP_SEED");
    p.seed = seed && *seed ? std::strtoull(seed, nullptr, 10) : (uint64_t(std::random_device()()) << 32) ^ std::random_device()();
    return p;
  }

  // The calls to fail, of a run that made `count`.
  std::vector<long> Calls(long count) const {
    std::set<long> calls;
    for (int i = 1; i <= evenly; ++i) calls.insert(long(double(count) * i / (evenly + 1)) + 1);
    std::mt19937_64 draw(seed);
    std::uniform_int_distribution<long> any(1, std::max(1L, count));
    for (int i = 0; i < random; ++i) calls.insert(any(draw));
    return {calls.begin(), calls.end()};
  }
};

// Around the address space that a run with two worker threads takes (the C library reserves a
// large arena for each thread that allocates), so that runs fall short at different steps:
// closer together where, on the machine these were chosen on, some flows fell short part-way
// rather than all at the start (below 215 MB) or none (above 240 MB).
constexpr long kAddressLimitsMB[] = {200, 220, 225, 230, 235, 260};

class FlowUnderPressure : public testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { MakeFlowRoot(); }

  // The whole run, which every other is judged against; sets the time limit of the others.
  void RunWhole() {
    FlowRuns(GetParam(), m_Work.Path()).RunAll({RunSpec{0, 0, true}}, std::chrono::minutes(5),
                                              [this](const Outcome& o) { m_Whole = o; });
    m_Limit = std::max(std::chrono::milliseconds(15000),
                       std::chrono::milliseconds(long(m_Whole.seconds * 30 * 1000)));
    ASSERT_TRUE(EndedWith(m_Whole, 0))
        << GetParam() << ": the run without failures " << Ending(m_Whole, std::chrono::minutes(5)) << "\n"
        << Tail(m_Whole.err, 20) << "to repeat: " << RepeatCommand(GetParam(), m_Whole.spec);
    ASSERT_GT(m_Whole.counted, 0) << "no allocator call counted: is " << FailingAllocator() << " preloaded?";
  }

  // Runs every spec, reports each fault; the number of runs that ended as the whole run did and
  // of those that failed cleanly.
  void RunAndJudge(const std::vector<RunSpec>& specs, const std::function<std::string(const RunSpec&)>& describe) {
    int same = 0, failed = 0, faults = 0;
    FlowRuns(GetParam(), m_Work.Path()).RunAll(specs, m_Limit, [&](const Outcome& run) {
      const std::string fault = Fault(m_Whole, run, m_Limit);
      if (fault.empty()) {
        ++(EndedWith(run, 0) ? same : failed);
        return;
      }
      ++faults;
      ADD_FAILURE() << GetParam() << ", " << describe(run.spec) << ": " << fault << "\n  stderr ends:\n"
                    << Tail(run.err) << "  to repeat: " << RepeatCommand(GetParam(), run.spec);
    });
    std::cout << GetParam() << ": " << specs.size() << " runs, " << same << " as the whole run, " << failed
              << " failed with a message, " << faults << " faults\n";
  }

  WorkFolder m_Work;
  Outcome m_Whole;
  std::chrono::milliseconds m_Limit{0};
};

using FlowAllocSweep = FlowUnderPressure;

TEST_P(FlowAllocSweep, EachFailedAllocationEndsAsTheWholeRunOrWithAMessage) {
  ASSERT_FALSE(m_Work.Path().empty());
  ASSERT_NO_FATAL_FAILURE(RunWhole());
  const Points points = Points::FromEnvironment();
  std::vector<RunSpec> specs;
  for (const long call : points.Calls(m_Whole.counted)) specs.push_back(RunSpec{call, 0, true});
  const std::string of = " of " + std::to_string(m_Whole.counted) + " (seed " + std::to_string(points.seed) +
                         ", TALVIX_ALLOC_SWEEP_SEED)";
  std::cout << GetParam() << ": " << m_Whole.counted << " allocator calls, seed " << points.seed << "\n";
  RunAndJudge(specs, [&of](const RunSpec& spec) { return "allocation " + std::to_string(spec.failAt) + of; });
}

using FlowAddressLimit = FlowUnderPressure;

TEST_P(FlowAddressLimit, EachLimitEndsAsTheWholeRunOrWithAMessage) {
  ASSERT_FALSE(m_Work.Path().empty());
  ASSERT_NO_FATAL_FAILURE(RunWhole());
  std::vector<RunSpec> specs;
  for (const long mb : kAddressLimitsMB) specs.push_back(RunSpec{0, mb, false});
  RunAndJudge(specs, [](const RunSpec& spec) { return "address space " + std::to_string(spec.limitMB) + " MB"; });
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowAllocSweep, testing::ValuesIn(ExampleFlows()), TestName);
INSTANTIATE_TEST_SUITE_P(Flows, FlowAddressLimit, testing::ValuesIn(ExampleFlows()), TestName);

}  // namespace
