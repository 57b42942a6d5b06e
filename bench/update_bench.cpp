// Download speed and memory of the update worker's transfer against a local
// HTTPS server, next to `curl -o` fetching the same 200 MB file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "update/http.h"
#include "update/workers.h"

namespace {

constexpr qint64 archive_size = 200ll * 1000 * 1000;

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct local_server {
  QTemporaryDir dir;
  std::unique_ptr<QProcess> process;
  QString base, ca_file, file_url;

  bool start() {
    const QString d = dir.path();
    QDir().mkpath(d + "/www");
    QProcess ssl;
    ssl.setWorkingDirectory(d);
    ssl.start("openssl",
              {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
               "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
               "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!ssl.waitForFinished(60000) || ssl.exitCode() != 0) return false;
    ca_file = d + "/cert.pem";
    // The file is written in pieces so that making it does not raise the
    // process's peak memory.
    QFile f(d + "/www/update.zip");
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray block(1 << 20, '\0');
    for (qint64 written = 0; written < archive_size; written += block.size()) {
      for (qsizetype i = 0; i < block.size(); i += 64)
        block[i] = char((written + i) * 2654435761u >> 24);
      f.write(block.constData(), std::min<qint64>(block.size(), archive_size - written));
    }
    f.close();
    process = std::make_unique<QProcess>();
    process->start("python3", {QStringLiteral(TRIDANO_TEST_SOURCE_DIR) + "/tests/update_server.py",
                               d + "/cert.pem", d + "/key.pem", d + "/www"});
    if (!process->waitForStarted(10000)) return false;
    QByteArray line;
    while (!line.contains('\n') && process->waitForReadyRead(10000))
      line += process->readAllStandardOutput();
    const int port = line.trimmed().toInt();
    if (port <= 0) return false;
    base = QStringLiteral("https://127.0.0.1:%1").arg(port);
    file_url = base + "/files/update.zip";
    return true;
  }
  ~local_server() {
    if (process) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
};

local_server& server() {
  static local_server s;
  static const bool started = s.start();
  if (!started) std::fprintf(stderr, "the local HTTPS server did not start\n");
  return s;
}

double ours_rate = 0, curl_rate = 0;
long rss_growth_kib = 0;

// A stand-in for the window's event queue, drained by its own thread as the
// UI thread would drain the progress posts.
class ui_thread {
 public:
  ui_thread() : worker_([this] { loop(); }) {}
  ~ui_thread() {
    {
      std::lock_guard l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
  }
  update::post_fn poster() {
    return [this](std::function<void()> f) {
      {
        std::lock_guard l(m_);
        q_.push_back(std::move(f));
      }
      cv_.notify_one();
    };
  }

 private:
  void loop() {
    std::unique_lock l(m_);
    for (;;) {
      cv_.wait(l, [this] { return stop_ || !q_.empty(); });
      if (q_.empty()) return;
      auto f = std::move(q_.front());
      q_.pop_front();
      l.unlock();
      f();
      l.lock();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> q_;
  bool stop_ = false;
  std::thread worker_;
};

void BM_worker_download_200MB(benchmark::State& state) {
  local_server& s = server();
  const QString target = s.dir.path() + "/ours.zip";
  const long before = peak_rss_kib();
  ui_thread ui;
  auto post = ui.poster();
  std::atomic<double> shown{0};
  for (auto _ : state) {
    const update::piece_written progress = [&](std::uint64_t count, std::uint64_t total) {
      const double fraction = total ? double(count) / double(total) : 0.0;
      post([&shown, fraction] { shown = fraction; });
    };
    auto r = update::https_download(s.file_url, {s.ca_file}, target, {}, progress);
    if (!r || *r != std::uint64_t(archive_size))
      state.SkipWithError(r ? "short download" : r.error().toUtf8().constData());
  }
  state.SetBytesProcessed(state.iterations() * archive_size);
  rss_growth_kib = peak_rss_kib() - before;
  state.counters["peak_rss_growth_MiB"] = double(rss_growth_kib) / 1024.0;
  ours_rate = double(state.iterations() * archive_size);
  QFile::remove(target);
}

void BM_curl_o_200MB(benchmark::State& state) {
  local_server& s = server();
  const QString target = s.dir.path() + "/curl.zip";
  for (auto _ : state) {
    QProcess curl;
    curl.start("curl", {"-s", "-S", "--cacert", s.ca_file, "-o", target, s.file_url});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * archive_size);
  QFile::remove(target);
}

BENCHMARK(BM_worker_download_200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_curl_o_200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the throughput of each run so that main can print their ratio.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const double seconds = r.real_accumulated_time;
      const double rate = seconds > 0 ? double(r.iterations) * double(archive_size) / seconds : 0;
      if (r.benchmark_name().find("worker") != std::string::npos) ours_rate = rate;
      if (r.benchmark_name().find("curl") != std::string::npos) curl_rate = rate;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (ours_rate > 0 && curl_rate > 0) {
    std::printf("worker throughput %.0f MB/s, curl -o %.0f MB/s, ratio %.2f (needs >= 0.5)\n",
                ours_rate / 1e6, curl_rate / 1e6, ours_rate / curl_rate);
    std::printf("peak memory growth during the worker's downloads: %.1f MiB (needs < 32)\n",
                double(rss_growth_kib) / 1024.0);
  }
  benchmark::Shutdown();
  return 0;
}
