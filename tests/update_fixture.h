#pragma once
// What the updater's tests share: a stand-in for the window's event queue,
// file and archive helpers, and a fixture with the build's throwaway
// certificate authority, minisign keys, a served folder, a test installation
// and the local HTTPS server (tests/update_server.py) that serves it.

#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/version.h"
#include "qt_print.h"
#include "test_signer.h"
#include "update/workers.h"

namespace update_fixture {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Helpers

// Stands in for the window's event queue: workers post into it, the test
// thread runs the calls in the order posted.
class ui_queue {
 public:
  update::post_fn poster() {
    return [this](std::function<void()> call) {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      wake_.notify_all();
    };
  }
  // Runs posted calls until `done` holds; false if it does not within `limit`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        // Short waits, so a condition that no post changes is seen too.
        const auto until = std::min(deadline, std::chrono::steady_clock::now() + 20ms);
        if (!wake_.wait_until(lock, until, [this] { return !calls_.empty(); })) {
          if (std::chrono::steady_clock::now() >= deadline) return done();
          continue;
        }
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
    }
    return true;
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> calls_;
};

// Polls `done` until it holds or `limit` has passed; returns whether it held.
// For what other processes do, which posts no call to wait on.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Versions next to the program's own, so that no test pins a release number.
// `bump` is added to the last number: the own 1.0.2 with +1 gives 1.0.3.
inline QString own_version_with_last(int bump) {
  QStringList parts = CURRENT_VERSION.split(u'.');
  parts.last() = QString::number(parts.last().toLongLong() + bump);
  return parts.join(u'.');
}
// Newer by number, older by text: 1.0.2 gives 1.0.10.
inline QString own_version_longer_last() {
  QStringList parts = CURRENT_VERSION.split(u'.');
  parts.last() = u'1' + QString(parts.last().size(), u'0');
  return parts.join(u'.');
}
// Newer with fewer numbers: 1.0.2 gives 1.1.
inline QString own_version_next_minor() {
  const QStringList parts = CURRENT_VERSION.split(u'.');
  return parts.value(0) + u'.' + QString::number(parts.value(1).toLongLong() + 1);
}

inline QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write_all(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

// Runs a helper program and expects success.
inline void run_tool(const QString& program, const QStringList& args,
                     const QString& dir = QString()) {
  QProcess p;
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  ASSERT_TRUE(p.waitForFinished(60000)) << program.toStdString();
  ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                             << p.readAll().toStdString();
}

struct zip_item {
  std::string name;
  QByteArray content;
  std::uint32_t mode = 0100644;         // Unix mode; 040755 for a folder, 0120777 for a link
  zip_uint8_t system = ZIP_OPSYS_UNIX;  // the packer's system; only a Unix one records a mode
};

inline void make_zip(const QString& path, const std::vector<zip_item>& items) {
  int error = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const zip_item& item : items) {
    zip_int64_t index;
    if ((item.mode & 0170000) == 0040000) {
      index = zip_dir_add(z, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* src =
          zip_source_buffer(z, item.content.constData(), zip_uint64_t(item.content.size()), 0);
      index = zip_file_add(z, item.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_GE(index, 0) << item.name << ": " << zip_strerror(z);
    const zip_uint32_t attributes = item.system == ZIP_OPSYS_UNIX ? item.mode << 16 : 0;
    ASSERT_EQ(zip_file_set_external_attributes(z, zip_uint64_t(index), 0, item.system, attributes),
              0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

inline const QByteArray new_program =
    "#!/bin/sh\n"
    "pwd > started.mark\n";

inline std::vector<zip_item> good_archive() {
  return {{"tridano.exe", new_program, 0100755}, {"_internal/", {}, 040755},
          {"_internal/logo.png", "new logo"},    {"_internal/empty/", {}, 040755},
          {"_internal/sub/deep.txt", "deep"},    {"readme.txt", "new readme"}};
}

// The good archive with 50,000 bytes that do not compress: served by the
// server's /trickle route, its body takes about 25 seconds.
inline std::vector<zip_item> padded_archive() {
  auto items = good_archive();
  QByteArray noise(50000, '\0');
  std::uint32_t x = 1;
  for (char& c : noise) {
    x = x * 1664525u + 1013904223u;
    c = char(x >> 24);
  }
  items.push_back({"_internal/noise.bin", noise});
  return items;
}

// ---------------------------------------------------------------------------
// The build's throwaway certificate authority (tests/update_pki.sh), minisign
// keys, a served folder and an installation in one temporary folder; and the
// HTTPS server that serves it. On Linux each test starts a server of its
// own. Under Wine a Windows program cannot start one: the Windows suite
// starts one for each certificate (scripts/windows-suite), serving a folder
// for each test (update_server.py --folders), and names them in
// TRIDANO_TEST_UPDATE_SERVERS.

class update_env : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path();
    pki = QStringLiteral(TRIDANO_TEST_PKI);
    ca_file = pki + "/ca.pem";
    install = root + "/install";
#ifdef _WIN32
    servers = qEnvironmentVariable("TRIDANO_TEST_UPDATE_SERVERS");
    ASSERT_FALSE(servers.isEmpty())
        << "the Windows suite starts the updater's test servers and names them in "
           "TRIDANO_TEST_UPDATE_SERVERS";
    served = std::make_unique<QTemporaryDir>(servers + "/www/case-XXXXXX");
    ASSERT_TRUE(served->isValid()) << served->errorString().toStdString();
    www = served->path();
#else
    www = root + "/www";
#endif
    QDir().mkpath(www);
    test_public_key = signers.at("test").public_key();

    write_all(install + "/tridano.exe", "old program");
    write_all(install + "/_internal/old.txt", "old support file");
  }

  void TearDown() override {
    for (auto& s : started_servers) {
      s->kill();
      s->waitForFinished(5000);
    }
  }

  // The base address of a server with the given certificate (one of the
  // build's authority's files); KEY is its private key.
  QString start_server(const QString& cert = "server.pem", const QString& key = "server.key") {
#ifdef _WIN32
    Q_UNUSED(key);
    const QString name = QFileInfo(cert).completeBaseName();
    const int port = read_all(servers + "/" + name + ".port").trimmed().toInt();
    EXPECT_GT(port, 0) << "the Windows suite started no test server for " << name.toStdString();
    return QStringLiteral("https://localhost:%1/%2").arg(port).arg(QFileInfo(www).fileName());
#else
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start("python3", {QStringLiteral(TRIDANO_TEST_SOURCE_DIR) + "/tests/update_server.py",
                         pki + "/" + cert, pki + "/" + key, www});
    EXPECT_TRUE(p->waitForStarted(10000));
    QByteArray line;
    while (!line.contains('\n') && p->waitForReadyRead(10000)) line += p->readAllStandardOutput();
    const int port = line.trimmed().toInt();
    EXPECT_GT(port, 0) << "the test server did not start";
    started_servers.push_back(std::move(p));
    return QStringLiteral("https://localhost:%1").arg(port);
#endif
  }

  // Signs www/NAME with the key "test" or "other"; writes NAME.minisig beside
  // it and returns the signature file's text.
  QByteArray sign(const QString& name, const QString& comment, const std::string& key = "test",
                  bool legacy = false) {
    const QByteArray signature =
        signers.at(key).sign(read_all(www + "/" + name), comment.toUtf8(), legacy);
    write_all(www + "/" + name + ".minisig", signature);
    return signature;
  }

  update::download_request request_for(const QString& url, const QByteArray& signature,
                                       const QString& version = "1.0.3") {
    update::download_request r;
    r.entry = {version, url, signature};
    r.install_dir = install;
    r.public_key = test_public_key;
    r.ca_file = ca_file;
    return r;
  }

  struct outcome {
    std::vector<double> progress;
    bool finalized = false;
    std::vector<QString> errors;
  };

  // Runs the download worker on its own thread and the posted calls here.
  outcome download(update::download_request r) {
    outcome o;
    ui_queue ui;
    std::jthread worker = update::start_download(
        std::move(r), ui.poster(),
        {[&](double f) { o.progress.push_back(f); }, [&] { o.finalized = true; },
         [&](QString m) { o.errors.push_back(m); }});
    EXPECT_TRUE(ui.run_until([&] { return o.finalized || !o.errors.empty(); }, 120s));
    // The worker ends with its last call, and nothing else arrives after it.
    worker.join();
    EXPECT_EQ(ui.pending(), 0u);
    return o;
  }

  // Everything below `folder`, one relative path a line, with each file's fingerprint.
  static QStringList listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(folder).relativeFilePath(path);
      out << (QFileInfo(path).isDir() ? name + "/" : name + " " + fingerprint(read_all(path)));
    }
    out.sort();
    return out;
  }

  // The installation holds the old program and nothing else: nothing of the
  // new one, nothing an update leaves while it runs; nothing escaped beside it.
  void expect_untouched() {
    EXPECT_EQ(listing(install),
              QStringList({"_internal/", "_internal/old.txt " + fingerprint("old support file"),
                           "tridano.exe " + fingerprint("old program")}));
    EXPECT_FALSE(QFile::exists(root + "/x"));
  }
  // A file's bytes, short enough for a failure message.
  static QString fingerprint(const QByteArray& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
  }

  QTemporaryDir tmp;
  QString root, pki, www, install, ca_file;
  QByteArray test_public_key;
  std::map<std::string, test_signer> signers{{"test", {}}, {"other", {}}};
  std::vector<std::unique_ptr<QProcess>> started_servers;
#ifdef _WIN32
  QString servers;                        // the folder that the Windows suite's servers serve
  std::unique_ptr<QTemporaryDir> served;  // this test's folder in it
#endif
};

}  // namespace update_fixture
