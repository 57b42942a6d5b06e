// The window's side of the updater under the offscreen platform: the notice
// and the button, a check that hangs, "Update Now" through the progress bar
// to the installer, the failures the window reports, closing the window while
// its workers run, and an update that did not finish. The window runs against
// a temporary installation, a local HTTPS server and a test key. Also the
// thread that frees the rows of large deletes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/background_release.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "scripted_dialogs.h"
#include "test_names.h"
#include "update/archive.h"
#include "update/installer.h"
#include "update/transfers.h"
#include "update/unpacked_listing.h"
#include "update_fixture.h"

// What only the update tests look at: the gate the workers hold while they
// run, and the manifest entry the check stored.
struct window_probe {
  static const std::shared_ptr<update_post_gate>& gate(const main_window& w) {
    return w.update_gate;
  }
  static const std::optional<update::manifest_entry>& entry(const main_window& w) {
    return w.update_entry;
  }
  static QString update_url(const main_window& w) { return w.update_manifest_url; }
  static const std::shared_ptr<update::start_signal>& first_frame(const main_window& w) {
    return w.update_first_frame;
  }
};

namespace {

using namespace update_fixture;

class window_update : public update_env {
 protected:
  void TearDown() override {
    w.reset();
    update_env::TearDown();
  }

  window_options options_for(const QString& manifest_address) {
    window_options o;
    o.program_dir = install;
    o.working_dir = install;
    o.manifest_address = manifest_address;
    o.update_ca_file = ca_file;
#ifdef TRIDANO_TEST_MODULE_FOLDER
    // The code modules as the build made them; the program finds them beside itself.
    o.module_folder = QStringLiteral(TRIDANO_TEST_MODULE_FOLDER);
#endif
    o.update_public_key = test_public_key;
    o.script_interpreter = QStringLiteral(TRIDANO_CMD_STANDIN);
    return o;
  }

  void make_window(window_options o) {
    w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                      std::move(o));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }

  // A manifest that announces `version` with `signature`, downloaded from `base`.
  static QByteArray manifest(const QString& base, const QString& version,
                             const QByteArray& signature = "sig") {
    return QByteArray(R"({"tridano": {"version": ")") + version.toUtf8() + R"(", "url": ")" +
           (base + "/files/update.zip").toUtf8() + R"(", "signature": ")" +
           QByteArray(signature).replace("\n", "\\n") + "\"}}";
  }
  // Serves a manifest that announces `version` with `signature`.
  void announce(const QString& base, const QString& version, const QByteArray& signature = "sig") {
    write_all(www + "/version.json", manifest(base, version, signature));
  }

  // A signed archive and a manifest announcing it; returns the server's address.
  QString serve_release(const std::string& signing_key = "test") {
    make_zip(www + "/update.zip", good_archive());
    const QString next = own_version_with_last(1);
    const QByteArray signature = sign("update.zip", "tridano " + next, signing_key);
    const QString base = start_server();
    announce(base, next, signature);
    return base;
  }

  // The worker threads hold the window's gate while they run; besides them
  // only the window and its receiver do.
  bool workers_done() const {
    return window_probe::gate(*w) && window_probe::gate(*w).use_count() <= 2;
  }
  // Runs the window's events until the running update worker has ended and
  // everything it posted has run.
  void finish_worker() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return workers_done(); }, 120000));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  bool notice_shown() const { return new_ver_label_placed() && new_ver_label()->isVisible(); }
  bool new_ver_label_placed() const { return new_ver_label()->parentWidget() != version_frame(); }
  int x_in_bar(QWidget* widget) const { return widget->mapTo(version_frame(), QPoint(0, 0)).x(); }

  void wait_for_notice() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice_shown(); }, 60000));
  }

  // Runs the application's event loop until something ends it; `limit` ends
  // it with 99 so a fault cannot hang the run.
  static int run_event_loop(int limit_ms = 120000) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(limit_ms);
    return QCoreApplication::exec();
  }

  void expect_button_gone() {
    EXPECT_FALSE(update_btn()->isVisible());
    EXPECT_FALSE(update_btn()->isEnabled());
    EXPECT_EQ(update_btn()->parentWidget(), version_frame())
        << "the button is still placed in the bar";
  }

  // The version bar's widgets, by their names; the progress bar exists
  // only once "Update Now" was pressed.
  QLabel* version_label() const { return w->findChild<QLabel*>("ver_label"); }
  QLabel* new_ver_label() const { return w->findChild<QLabel*>("new_ver_label"); }
  QPushButton* update_btn() const { return w->findChild<QPushButton*>("update_btn"); }
  QProgressBar* update_progress() const { return w->findChild<QProgressBar*>("upd_progress"); }
  QWidget* version_frame() const { return w->findChild<QWidget*>("version_frame"); }

  scripted_dialogs boxes;
  std::unique_ptr<main_window> w;
};

// ---------------------------------------------------------------------------
// The check

struct announce_case {
  const char* name;
  QString version;
  bool shown;
};

void PrintTo(const announce_case& c, std::ostream* os) {
  *os << c.name << " " << c.version.toStdString();
}

class window_announce : public window_update,
                        public ::testing::WithParamInterface<announce_case> {};

// The manifest comes from a fetch that stands in for the server: the
// transport is the updater's own tests' concern.
TEST_P(window_announce, newer_versions_show_the_notice_and_the_button_behind_the_version) {
  const announce_case& c = GetParam();
  const QString base = QStringLiteral("https://updates.invalid");
  window_options o = options_for(base + "/files/version.json");
  std::vector<QString> asked;
  std::mutex asked_mutex;
  o.manifest_fetch = [&, body = manifest(base, c.version)](const QString& url,
                                                           const std::stop_token&) {
    std::lock_guard lock(asked_mutex);
    asked.push_back(url);
    return result<QByteArray, QString>(body);
  };
  make_window(std::move(o));
  EXPECT_EQ(window_probe::update_url(*w), base + "/files/version.json");
  finish_worker();
  EXPECT_EQ(asked, std::vector<QString>{base + "/files/version.json"});

  // The entry is kept whatever the versions are.
  ASSERT_TRUE(window_probe::entry(*w));
  EXPECT_EQ(window_probe::entry(*w)->url, base + "/files/update.zip");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(update_progress(), nullptr);
  if (!c.shown) {
    EXPECT_FALSE(new_ver_label_placed());
    EXPECT_FALSE(new_ver_label()->isVisible());
    EXPECT_FALSE(update_btn()->isVisible());
    return;
  }
  ASSERT_TRUE(notice_shown());
  EXPECT_EQ(new_ver_label()->text(), QStringLiteral("Version %1 available!").arg(c.version));
  ASSERT_TRUE(update_btn()->isVisible());
  EXPECT_EQ(update_btn()->text(), "Update Now");
  EXPECT_EQ(update_btn()->width(), 120);
  EXPECT_LT(x_in_bar(version_label()) + version_label()->width(), x_in_bar(new_ver_label()));
  EXPECT_LT(x_in_bar(new_ver_label()) + new_ver_label()->width(), x_in_bar(update_btn()));
  // The notice keeps its gap of 7 on both sides.
  EXPECT_GE(x_in_bar(update_btn()) - (x_in_bar(new_ver_label()) + new_ver_label()->width()), 7);
}

INSTANTIATE_TEST_SUITE_P(
    versions, window_announce,
    ::testing::Values(announce_case{"newer", own_version_with_last(1), true},
                      announce_case{"numeric_not_text", own_version_longer_last(), true},
                      announce_case{"shorter_as_received", own_version_next_minor(), true},
                      announce_case{"equal", CURRENT_VERSION, false},
                      announce_case{"equal_with_trailing_zero", CURRENT_VERSION + ".0", false},
                      announce_case{"older", own_version_with_last(-1), false}),
    test_names::by_name{});

TEST_F(window_update, without_manifest_address_no_check_runs) {
  make_window(options_for(QString()));
  EXPECT_EQ(window_probe::gate(*w), nullptr);
  EXPECT_FALSE(window_probe::entry(*w));
}

TEST_F(window_update, a_server_that_does_not_answer_leaves_the_window_working) {
  const QString base = start_server();
  make_window(options_for(base + "/hang"));
  std::weak_ptr<update_post_gate> gate = window_probe::gate(*w);
  ASSERT_FALSE(gate.expired());

  bool timer_fired = false;
  QTimer::singleShot(0, w.get(), [&] { timer_fired = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return timer_fired; }, 60000));

  w->findChild<QLineEdit*>("ent_from")->setText("Source");
  w->findChild<QLineEdit*>("ent_to")->setText("Load");
  w->findChild<QLineEdit*>("ent_p_val")->setText("100");
  auto* sizes = w->findChild<QComboBox*>("opt_csa");
  const int csa = sizes->findText("95");
  ASSERT_GE(csa, 0);
  emit sizes->activated(csa);
  QCoreApplication::processEvents();
  w->findChild<QPushButton*>("add_btn")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->findChild<QTableView*>("tree")->model()->rowCount(), 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(workers_done()) << "the check should still be waiting for the server";
  EXPECT_FALSE(notice_shown());

  // The window may go while the check waits: it stops the worker and waits
  // for it, so once it has gone no worker holds the gate any more.
  w.reset();
  EXPECT_TRUE(gate.expired());
}

// ---------------------------------------------------------------------------
// "Update Now"

// Closing the window while the body trickles in stops the download: once the
// window has gone its worker has ended, nothing it posted reaches a box, and
// the installation holds what it held before "Update Now".
TEST_F(window_update, closing_the_window_during_a_download_stops_it_and_keeps_the_installation) {
  make_zip(www + "/update.zip", padded_archive());
  const QString next = own_version_with_last(1);
  const QByteArray signature = sign("update.zip", "tridano " + next);
  const QString base = start_server();
  QByteArray trickled = manifest(base, next, signature);
  trickled.replace("/files/update.zip", "/trickle/update.zip");
  write_all(www + "/version.json", trickled);
  make_window(options_for(base + "/files/version.json"));
  wait_for_notice();
  const QStringList before = listing(install);
  QTest::mouseClick(update_btn(), Qt::LeftButton);
  ASSERT_NE(update_progress(), nullptr);
  std::weak_ptr<update_post_gate> gate = window_probe::gate(*w);
  // The file is opened once the body begins; some of it has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return update_progress()->value() > 0; }, 60000));
  ASSERT_TRUE(QFile::exists(install + "/update.zip"));
  EXPECT_FALSE(workers_done());

  w->close();
  w.reset();
  EXPECT_TRUE(gate.expired()) << "the download worker is still running";
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(listing(install), before);
  expect_untouched();
}

TEST_F(window_update, update_now_downloads_installs_and_ends_the_event_loop) {
  const QString base = serve_release();
  make_window(options_for(base + "/files/version.json"));
  wait_for_notice();

  QTest::mouseClick(update_btn(), Qt::LeftButton);
  expect_button_gone();
  ASSERT_NE(update_progress(), nullptr);
  EXPECT_EQ(update_progress()->value(), update_progress()->minimum());
  EXPECT_EQ(update_progress()->width(), 150);
  EXPECT_TRUE(update_progress()->isVisible());
  std::vector<int> values;
  QObject::connect(update_progress(), &QProgressBar::valueChanged,
                   [&](int v) { values.push_back(v); });
  version_frame()->layout()->activate();
  EXPECT_LT(x_in_bar(new_ver_label()) + new_ver_label()->width(), x_in_bar(update_progress()));

  EXPECT_EQ(run_event_loop(), 0) << "finalize_update did not end the event loop";
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), update_progress()->maximum());

  // The stand-in waits for the program to end, installs and starts the new one.
  // The mark exists, empty, before the new program has written into it.
  EXPECT_TRUE(wait_until([&] {
    return !read_all(install + "/started.mark").trimmed().isEmpty() &&
           !QFile::exists(install + "/update.bat");
  }));
  EXPECT_EQ(QDir(read_all(install + "/started.mark").trimmed()).canonicalPath(),
            QDir(install).canonicalPath());
  EXPECT_EQ(read_all(install + "/tridano.exe"), new_program);
  EXPECT_EQ(read_all(install + "/_internal/logo.png"), "new logo");
  EXPECT_FALSE(QFile::exists(install + "/_internal/old.txt"));
  EXPECT_FALSE(QFile::exists(install + "/update.zip"));
  EXPECT_FALSE(QFile::exists(install + "/temp_update"));
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
}

TEST_F(window_update, a_bad_signature_shows_one_error_and_leaves_notice_and_progress) {
  const QString base = serve_release("other");
  make_window(options_for(base + "/files/version.json"));
  wait_for_notice();
  update_btn()->click();
  finish_worker();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, box_kind::error);
  EXPECT_EQ(boxes.shown[0].title, "Error");
  EXPECT_TRUE(boxes.shown[0].text.startsWith("Update failed: "))
      << boxes.shown[0].text.toStdString();
  expect_button_gone();
  EXPECT_TRUE(notice_shown());
  ASSERT_NE(update_progress(), nullptr);
  EXPECT_TRUE(update_progress()->isVisible());
  // The whole body arrived before the signature was checked.
  EXPECT_EQ(update_progress()->value(), update_progress()->maximum());
  EXPECT_TRUE(w->isVisible());
  expect_untouched();

  // A second press cannot start a second download: the button is gone.
  QTest::mouseClick(update_btn(), Qt::LeftButton);
  finish_worker();
  EXPECT_EQ(boxes.shown.size(), 1u);
}

#ifdef TRIDANO_TEST_MODULE_FOLDER
// The transfers are a module of their own: without it the check finds
// nothing and "Update Now" fails as a broken download does, once.
TEST_F(window_update, without_the_transfers_module_nothing_is_announced_and_update_now_fails) {
  const QString base = serve_release();
  window_options o = options_for(base + "/files/version.json");
  o.module_folder = install + "/no_modules_here";
  make_window(o);
  finish_worker();
  EXPECT_FALSE(notice_shown());
  EXPECT_TRUE(boxes.shown.empty());

  o.manifest_fetch = [body = manifest(base, own_version_with_last(1))](const QString&,
                                                                       const std::stop_token&) {
    return result<QByteArray, QString>(body);
  };
  make_window(std::move(o));
  wait_for_notice();
  update_btn()->click();
  finish_worker();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Error");
  EXPECT_TRUE(boxes.shown[0].text.startsWith("Update failed: the update's code cannot be loaded"))
      << boxes.shown[0].text.toStdString();
  EXPECT_TRUE(w->isVisible());
  expect_untouched();
}
#endif

// Where the transfers are a module, the check loads it once the window's
// first frame is on the screen: before that the check waits, and then it
// announces as ever.
TEST_F(window_update, the_check_loads_the_transfers_after_the_first_frame) {
  const QString base = serve_release();
  w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                    options_for(base + "/files/version.json"));
  const std::shared_ptr<update::start_signal> first_frame = window_probe::first_frame(*w);
  ASSERT_NE(first_frame, nullptr);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(first_frame->given());  // never painted yet
  w->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first_frame->given(); }, 60000));
  wait_for_notice();
  EXPECT_TRUE(boxes.shown.empty());
}

#ifdef TRIDANO_TEST_MODULE_FOLDER
// The first fetch waits for its start signal before it loads the module; a
// stop ends the wait without loading, and past the limit it loads anyway.
TEST(transfers_start, the_first_fetch_loads_the_module_after_its_signal_or_its_limit) {
  struct start_case {
    const char* name;
    bool given;
    bool stopped;
    std::chrono::milliseconds limit;
    const char* failure;  // how the fetch fails: the folder holds no module
  };
  const start_case cases[] = {
      {"given", true, false, std::chrono::minutes(1), "the update's code cannot be loaded: "},
      {"past_the_limit", false, false, std::chrono::milliseconds(0),
       "the update's code cannot be loaded: "},
      {"stopped_while_waiting", false, true, std::chrono::minutes(1), "stopped"},
  };
  const QTemporaryDir no_modules;
  for (const start_case& c : cases) {
    auto start = std::make_shared<update::start_signal>();
    if (c.given) start->give();
    std::stop_source stop;
    if (c.stopped) stop.request_stop();
    const update::fetch_fn fetch =
        update::https_fetch_when_used(no_modules.path(), QString(), start, c.limit);
    const auto fetched =
        fetch(QStringLiteral("https://127.0.0.1:9/version.json"), stop.get_token());
    ASSERT_FALSE(fetched) << c.name;
    EXPECT_TRUE(fetched.error().startsWith(QLatin1String(c.failure)))
        << c.name << ": " << fetched.error().toStdString();
  }
}
#endif

TEST_F(window_update, finalize_without_interpreter_keeps_the_window_open) {
  const QString base = serve_release();
  window_options o = options_for(base + "/files/version.json");
  o.script_interpreter = install + "/no-such-runner";
  make_window(std::move(o));
  wait_for_notice();
  update_btn()->click();

  // Ends the loop with 7 once the box is there, unless finalize ended it first.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!boxes.shown.empty()) QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  });
  poll.start(20);
  EXPECT_EQ(run_event_loop(), 7);
  poll.stop();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Error");
  EXPECT_TRUE(boxes.shown[0].text.startsWith("Update failed: "))
      << boxes.shown[0].text.toStdString();
  EXPECT_TRUE(w->isVisible());
  expect_button_gone();
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
  EXPECT_EQ(read_all(install + "/tridano.exe"), "old program");
}

// ---------------------------------------------------------------------------
// An update that did not finish, found as the window starts

enum class unpack_state { none, whole, cut_short, lost_files };
enum class installation_state { old, half_removed, new_installed };
enum class found_outcome { resumed, removed, left_alone };

struct unfinished_case {
  const char* name;
  bool script;  // "update.bat"
  unpack_state unpacked;
  bool archive;  // "update.zip"
  installation_state installation;
  bool written_long_ago;
  found_outcome outcome;
};

void PrintTo(const unfinished_case& c, std::ostream* os) { *os << c.name; }

class window_unfinished_update : public window_update,
                                 public ::testing::WithParamInterface<unfinished_case> {
 protected:
  void prepare(const unfinished_case& c) {
    make_zip(root + "/next.zip", good_archive());
    const QString unpacked = install + "/temp_update";
    if (c.unpacked != unpack_state::none) {
      ASSERT_TRUE(update::unpack_archive(root + "/next.zip", unpacked).ok());
      if (c.unpacked == unpack_state::cut_short) {  // before the listing was written
        ASSERT_TRUE(QFile::remove(unpacked + "/" + update::listing_name));
      }
      if (c.unpacked == unpack_state::lost_files) {  // the script's removal began
        ASSERT_TRUE(QDir(unpacked + "/_internal/sub").removeRecursively());
      }
    }
    if (c.archive) {
      ASSERT_TRUE(QFile::copy(root + "/next.zip", install + "/update.zip"));
    }
    if (c.script) write_all(install + "/update.bat", update::installer_script());
    switch (c.installation) {
      case installation_state::old:
        break;
      case installation_state::half_removed:  // the script's first step ran
        ASSERT_TRUE(QDir(install + "/_internal").removeRecursively());
        break;
      case installation_state::new_installed:  // the script's copy ended
        write_all(install + "/tridano.exe", new_program);
        ASSERT_TRUE(QFile::remove(install + "/_internal/old.txt"));
        write_all(install + "/_internal/logo.png", "new logo");
        break;
    }
    if (c.written_long_ago)
      for (const char* name : {"update.bat", "update.zip", "temp_update"})
        if (QFileInfo::exists(install + "/" + name))
          std::filesystem::last_write_time(QFile::encodeName(install + "/" + name).toStdString(),
                                           std::filesystem::file_time_type::clock::now() - 24h);
  }

  // The installation's own files, without those of the update.
  QStringList installation_files() const {
    QStringList out;
    for (const QString& line : listing(install))
      if (!line.startsWith("update.") && !line.startsWith("temp_update")) out << line;
    return out;
  }

  void expect_no_update_files() {
    for (const char* name : {"update.bat", "update.zip", "temp_update"})
      EXPECT_FALSE(QFileInfo::exists(install + "/" + name)) << name;
  }
};

TEST_P(window_unfinished_update, is_completed_when_whole_and_cleared_away_otherwise) {
  const unfinished_case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare(c));
  const QStringList files_before = listing(install);
  const QStringList installation_before = installation_files();
  w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                    options_for(QString()));

  if (c.outcome != found_outcome::resumed) {
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(w->hands_over_to_installer());
    if (c.outcome == found_outcome::left_alone) {
      EXPECT_EQ(listing(install), files_before);
    } else {
      expect_no_update_files();
      EXPECT_EQ(installation_files(), installation_before);
    }
    return;
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, box_kind::info);
  EXPECT_EQ(boxes.shown[0].title, "Update");
  EXPECT_EQ(boxes.shown[0].text, "An update did not finish; it is being completed now.");
  EXPECT_TRUE(w->hands_over_to_installer());
  EXPECT_EQ(window_probe::gate(*w), nullptr) << "no update check while the script runs";
  // The stand-in runs the script as the update would have: it installs and
  // starts the new program, which leaves its mark, and deletes itself.
  EXPECT_TRUE(wait_until([&] {
    return !read_all(install + "/started.mark").trimmed().isEmpty() &&
           !QFile::exists(install + "/update.bat");
  }));
  EXPECT_EQ(read_all(install + "/tridano.exe"), new_program);
  EXPECT_EQ(read_all(install + "/_internal/logo.png"), "new logo");
  EXPECT_EQ(read_all(install + "/_internal/sub/deep.txt"), "deep");
  EXPECT_FALSE(QFile::exists(install + "/_internal/old.txt"));
  expect_no_update_files();
}

INSTANTIATE_TEST_SUITE_P(
    cases, window_unfinished_update,
    ::testing::Values(
        unfinished_case{"script_cut_off_after_removing_the_program", true, unpack_state::whole,
                        true, installation_state::half_removed, true, found_outcome::resumed},
        unfinished_case{"whole_unpack_before_the_script_was_written", false, unpack_state::whole,
                        true, installation_state::old, true, found_outcome::resumed},
        unfinished_case{"unpack_cut_short", false, unpack_state::cut_short, true,
                        installation_state::old, true, found_outcome::removed},
        unfinished_case{"download_cut_short", false, unpack_state::none, true,
                        installation_state::old, true, found_outcome::removed},
        unfinished_case{"script_cut_off_while_removing_the_unpacked_files", true,
                        unpack_state::lost_files, true, installation_state::new_installed, true,
                        found_outcome::removed},
        unfinished_case{"script_cut_off_before_deleting_itself", true, unpack_state::none, false,
                        installation_state::new_installed, true, found_outcome::removed},
        unfinished_case{"script_that_may_still_run", true, unpack_state::whole, true,
                        installation_state::old, false, found_outcome::left_alone},
        unfinished_case{"download_that_may_still_run", false, unpack_state::none, true,
                        installation_state::old, false, found_outcome::left_alone}),
    test_names::by_name{});

// When the script cannot be started the window says so after its notice and
// opens as usual; the unpacked update stays for the next start.
TEST_F(window_update, an_unfinished_update_whose_script_cannot_start_keeps_the_window) {
  make_zip(root + "/next.zip", good_archive());
  ASSERT_TRUE(update::unpack_archive(root + "/next.zip", install + "/temp_update").ok());
  std::filesystem::last_write_time(QFile::encodeName(install + "/temp_update").toStdString(),
                                   std::filesystem::file_time_type::clock::now() - 24h);
  window_options o = options_for(QString());
  o.script_interpreter = install + "/no-such-runner";
  make_window(std::move(o));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, "Update");
  EXPECT_EQ(boxes.shown[1].kind, box_kind::error);
  EXPECT_TRUE(boxes.shown[1].text.startsWith("Update failed: "))
      << boxes.shown[1].text.toStdString();
  EXPECT_FALSE(w->hands_over_to_installer());
  EXPECT_FALSE(QFile::exists(install + "/update.bat"));
  EXPECT_TRUE(update::holds_whole_unpack(install + "/temp_update"));
  EXPECT_EQ(read_all(install + "/tridano.exe"), "old program");
}

// ---------------------------------------------------------------------------
// The thread that frees large row sets

// What it is handed is freed on its own thread, and its owner's going waits
// for every hand-over to be freed.
TEST(background_release, frees_off_the_caller_and_is_done_when_it_goes) {
  struct noted {
    std::shared_ptr<std::vector<std::thread::id>> freed_on;
    noted(const noted&) = delete;
    noted(noted&& other) noexcept = default;
    explicit noted(std::shared_ptr<std::vector<std::thread::id>> to) : freed_on(std::move(to)) {}
    ~noted() {
      if (freed_on) freed_on->push_back(std::this_thread::get_id());
    }
  };
  auto freed_on = std::make_shared<std::vector<std::thread::id>>();
  {
    background_release release;
    for (int i = 0; i < 3; ++i) release.release(noted(freed_on));
  }
  ASSERT_EQ(freed_on->size(), 3u);
  for (const std::thread::id& id : *freed_on) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
