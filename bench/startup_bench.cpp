// Start-up to the first frame: the program's main window against the plain
// window with the same widgets (bench/plain_window.h), each started as a
// process of its own and timed from its start to the moment it tells that its
// first frame is done (bench/first_frame.h). The two run in pairs, in turn first; the reported
// figures are medians over the pairs: `window_ms`, `plain_ms` and `ratio`,
// the median of the pairs' ratios; the same of the processor time as
// `window_cpu_ms`, `plain_cpu_ms` and `cpu_ratio`. Offscreen, and on an X server of its own
// (Xvfb) where one can be started.
//
//   startup_bench [--benchmark_filter=offscreen|xvfb] [--pairs=N] [--window-probe=PATH]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

extern char** environ;

namespace {

struct platform {
  const char* qpa;           // QT_QPA_PLATFORM
  std::string display = {};  // DISPLAY; empty: none
};

std::vector<std::string> child_environment(const platform& where, bool print_kinds) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("TRIDANO_UPDATE_URL=", 0) == 0 || entry.rfind("TRIDANO_PROBE_KINDS=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back(std::string("QT_QPA_PLATFORM=") + where.qpa);
  if (!where.display.empty()) env.push_back("DISPLAY=" + where.display);
  // The update check runs as it does for a user, against an address that
  // answers at once with a refused connection.
  env.push_back("TRIDANO_UPDATE_URL=https://127.0.0.1:9/version.json");
  if (print_kinds) env.push_back("TRIDANO_PROBE_KINDS=1");
  return env;
}

// Starts `program`; its standard output goes to `out` (-1: nowhere), its
// errors nowhere. Returns the process id, or -1.
pid_t spawn(const std::string& program, const std::vector<std::string>& env,
            const std::vector<std::string>& args, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// One probe's run: milliseconds from its start to its exit at the first
// frame, and the processor time it took (all its threads, user and system),
// which a busy machine disturbs less.
struct run_times {
  double wall_ms;
  double cpu_ms;
};

double ms_of(const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; }

// What a child wrote to `fd` until it closed it.
std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

// The probe's run, or how it ended when it did not reach its first frame.
// The wall time ends at the moment the probe gives for its frame (on the
// same monotonic clock), so that the process's ending is not counted; the
// processor time is the whole process's.
result<run_times, std::string> first_frame_ms(const std::string& probe, const platform& where) {
  const std::vector<std::string> env = child_environment(where, false);
  int fds[2];
  if (pipe(fds) != 0) return failed{std::string("no pipe for ") + probe};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = spawn(probe, env, {}, fds[1]);
  close(fds[1]);
  const std::string said = pid < 0 ? std::string() : read_all(fds[0]);
  close(fds[0]);
  if (pid < 0) return failed{probe + " could not be started"};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return failed{probe + " was lost"};
  if (WIFSIGNALED(status))
    return failed{probe + " ended by signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return failed{probe + " exited with " + std::to_string(WEXITSTATUS(status))};
  long long done_ns = 0;
  if (std::sscanf(said.c_str(), "frame_done_ns %lld", &done_ns) != 1)
    return failed{probe + " did not tell its frame's moment"};
  const auto done = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(done_ns));
  const double wall = std::chrono::duration<double, std::milli>(done - start).count();
  return run_times{wall, ms_of(usage.ru_utime) + ms_of(usage.ru_stime)};
}

// The probe's line of shown widget kinds.
std::string shown_kinds(const std::string& probe, const platform& where) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = spawn(probe, child_environment(where, true), {}, fds[1]);
  close(fds[1]);
  std::string text = read_all(fds[0]);
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void run_pairs(benchmark::State& state, const std::string& window_probe, const platform& where) {
  const std::string plain_probe = TRIDANO_PLAIN_WINDOW_PROBE;
  const std::string window_kinds = shown_kinds(window_probe, where);
  const std::string plain_kinds = shown_kinds(plain_probe, where);
  if (window_kinds.empty() || window_kinds != plain_kinds) {
    state.SkipWithError(("the anchor shows other widgets: window \"" + window_kinds +
                         "\", plain \"" + plain_kinds + "\"")
                            .c_str());
    return;
  }
  // One pair first, so that both start from a warm file cache.
  (void)first_frame_ms(window_probe, where);
  (void)first_frame_ms(plain_probe, where);
  std::vector<double> window_ms, plain_ms, ratios, window_cpu, plain_cpu, cpu_ratios;
  bool window_first = true;
  for (auto _ : state) {
    std::optional<result<run_times, std::string>> window, plain;
    if (window_first) {
      window = first_frame_ms(window_probe, where);
      plain = first_frame_ms(plain_probe, where);
    } else {
      plain = first_frame_ms(plain_probe, where);
      window = first_frame_ms(window_probe, where);
    }
    window_first = !window_first;
    for (const auto* run : {&*window, &*plain}) {
      if (!*run) {
        state.SkipWithError(("no first frame: " + run->error()).c_str());
        return;
      }
    }
    const run_times& w = window->value();
    const run_times& p = plain->value();
    window_ms.push_back(w.wall_ms);
    plain_ms.push_back(p.wall_ms);
    ratios.push_back(w.wall_ms / p.wall_ms);
    window_cpu.push_back(w.cpu_ms);
    plain_cpu.push_back(p.cpu_ms);
    cpu_ratios.push_back(w.cpu_ms / p.cpu_ms);
    state.SetIterationTime(w.wall_ms / 1000);
  }
  state.counters["window_ms"] = median(window_ms);
  state.counters["plain_ms"] = median(plain_ms);
  state.counters["ratio"] = median(ratios);
  state.counters["window_cpu_ms"] = median(window_cpu);
  state.counters["plain_cpu_ms"] = median(plain_cpu);
  state.counters["cpu_ratio"] = median(cpu_ratios);
  state.SetLabel(window_kinds);
}

void first_frame_offscreen(benchmark::State& state, const std::string& window_probe) {
  run_pairs(state, window_probe, {"offscreen"});
}

// An X server of this benchmark's own, on the first free display. It never
// resets: by default the server starts afresh each time its last client
// leaves, as each probe does, and refuses the next probe while it does.
class xvfb_server {
 public:
  xvfb_server() {
    int fds[2];
    if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) return;
    pid_ = spawn("/usr/bin/Xvfb", {"PATH=/usr/bin:/bin"},
                 {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24", "-nolisten",
                  "tcp", "-noreset"},
                 -1);
    close(fds[1]);
    char buffer[32] = {};
    const ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
  }
  ~xvfb_server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  xvfb_server(const xvfb_server&) = delete;
  xvfb_server& operator=(const xvfb_server&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

void first_frame_xvfb(benchmark::State& state, const std::string& window_probe) {
  const xvfb_server server;
  if (server.display().empty()) {
    state.SkipWithError("no Xvfb to start (scripts/setup windows installs it)");
    return;
  }
  run_pairs(state, window_probe, {"xcb", server.display()});
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 21;
  // Another build's probe measures that build against the same anchor.
  std::string window_probe = TRIDANO_MAIN_WINDOW_PROBE;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--pairs=", 8) == 0)
      pairs = std::max(1, std::atoi(argv[i] + 8));
    else if (std::strncmp(argv[i], "--window-probe=", 15) == 0)
      window_probe = argv[i] + 15;
    else
      rest.push_back(argv[i]);
  }
  int count = int(rest.size());
  benchmark::RegisterBenchmark("first_frame/offscreen", first_frame_offscreen, window_probe)
      ->Iterations(pairs)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("first_frame/xvfb", first_frame_xvfb, window_probe)
      ->Iterations(pairs)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
