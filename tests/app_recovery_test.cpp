// The recovery file through the window: work not yet in a file is kept, a
// save or a declined offer removes it, the next start offers it back, two
// windows keep a file each, and the real program killed after a change
// loses nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <thread>

#include "app/recovery_store.h"
#include "app_window_fixture.h"
#include "calc/stage_list.h"
#include "project/project_file.h"
#include "qt_print.h"

namespace {

class recovery_test : public project_window_test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data.isValid());
    project_window_test::SetUp();
  }
  // A window that keeps its recovery file in `folder`.
  std::unique_ptr<main_window> window_in(const QString& folder, scripted_dialogs& answers) {
    window_options options{program_dir.path(), program_dir.path()};
    options.recovery_folder = folder;
    auto made = std::make_unique<main_window>(answers, QStringList{QStringLiteral("tridano.exe")},
                                              std::move(options));
    made->show();
    settle();
    return made;
  }
  // Makes the fixture's window one that keeps its recovery file in `folder`.
  void open_in(const QString& folder) {
    w.reset();
    w = window_in(folder, boxes);
  }
  static QStringList recovery_files(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tdn")}, QDir::Files, QDir::Name);
  }
  // Waits until the folder holds `count` recovery files.
  static bool wait_for_files(const QString& folder, qsizetype count) {
    return QTest::qWaitFor([&] { return recovery_files(folder).size() == count; }, 20000);
  }
  QString folder() const { return data.filePath(QStringLiteral("recovery")); }

  QTemporaryDir data;
};

TEST_F(recovery_test, unsaved_work_is_kept_and_a_save_removes_it) {
  open_in(folder());
  EXPECT_TRUE(recovery_files(folder()).isEmpty());  // nothing to keep yet
  make_project();
  ASSERT_TRUE(wait_for_files(folder(), 1));
  const QString kept = QDir(folder()).filePath(recovery_files(folder()).front());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto read = project::load_project_file(kept);
        return read && read->rows.size() == 2;
      },
      20000));
  const auto read = project::load_project_file(kept);
  ASSERT_TRUE(read && read->context);
  EXPECT_EQ(read->context->project_name, QStringLiteral("Velmora Hospital"));
  EXPECT_EQ(read->context->material, QStringLiteral("Aluminium"));

  save(saved_path("plant.tdn"));
  EXPECT_TRUE(wait_for_files(folder(), 0));
  // What was kept is what the save wrote.
  const auto saved = project::load_project_file(saved_path("plant.tdn"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(calc::cells_of(read->rows), calc::cells_of(saved->rows));
  // A change after the save is unsaved work again; its undo is the saved project.
  button("reset_btn")->click();
  EXPECT_TRUE(wait_for_files(folder(), 1));
  QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(wait_for_files(folder(), 0));
}

TEST_F(recovery_test, the_next_start_offers_the_work_and_restores_it_as_it_was) {
  open_in(folder());
  make_project();
  const QStringList before = snapshot();
  ASSERT_TRUE(wait_for_files(folder(), 1));
  w.reset();  // closing asks nothing and keeps the file
  EXPECT_TRUE(boxes.questions.empty());
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(recovery_files(folder()).size(), 1);

  boxes.answers.push_back(true);
  open_in(folder());
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_TRUE(boxes.questions[0].text.startsWith(QStringLiteral("Restore the unsaved work of ")));
  EXPECT_TRUE(boxes.questions[0].text.endsWith(u'?'));
  // The work is in a recovery file all along: the earlier window's goes
  // only once this window's is written.
  EXPECT_GE(recovery_files(folder()).size(), 1);
  const QStringList restored = snapshot();
  // The size list starts again at its first size; the rest is as it was,
  // as a save writes it (the From "007" is the number 7 in a file).
  EXPECT_EQ(restored.mid(0, 9), before.mid(0, 9));
  ASSERT_EQ(restored.size(), before.size());
  EXPECT_EQ(restored[11], before[11]);
  EXPECT_EQ(restored[12], QString(before[12]).replace(0, 3, QStringLiteral("7")));
  // Still unsaved work: the file is this window's now, written on its
  // store's thread.
  EXPECT_TRUE(wait_for_files(folder(), 1));
  w.reset();

  // Declined: the work and its file go, and the next start asks nothing.
  boxes.questions.clear();
  open_in(folder());
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(row_count(), 0);
  EXPECT_TRUE(wait_for_files(folder(), 0));
  w.reset();
  open_in(folder());
  EXPECT_EQ(boxes.questions.size(), 1u);
}

// An earlier window's file that restored work replaces goes only once this
// window's file is written: a write that fails keeps it, to be offered again.
TEST_F(recovery_test, the_restored_file_goes_only_once_its_work_is_written_again) {
  calc::stage_list list;
  list.append(calc::stage_record{});
  const auto keep_one = [&](const QString& where) {
    recovery_store earlier(where);
    earlier.save({}, list.snapshot());
    return earlier.path();  // written when the store ends; its lock goes
  };
  const QString earlier_file = keep_one(folder());
  {
    recovery_store failing(folder());
    std::optional<recovery_store::orphan> found = failing.find_orphan();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, earlier_file);
    // A folder where the window's file would go: its write fails.
    ASSERT_TRUE(QDir().mkpath(failing.path()));
    failing.save({}, list.snapshot(), std::move(found));
  }
  EXPECT_TRUE(QFile::exists(earlier_file));
  {
    recovery_store writing(folder());
    std::optional<recovery_store::orphan> found = writing.find_orphan();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, earlier_file);
    writing.save({}, list.snapshot(), std::move(found));
    writing.save({}, list.snapshot());  // the later write carries it on
  }
  EXPECT_FALSE(QFile::exists(earlier_file));
}

// The work of a project loaded from a file comes back under the file's
// title, and the restore's undo brings back the plain title.
TEST_F(recovery_test, restored_work_has_the_title_it_had) {
  open_in(folder());
  make_project();
  save(saved_path("plant.tdn"));
  load(saved_path("plant.tdn"));
  ASSERT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));
  button("reset_btn")->click();
  ASSERT_TRUE(wait_for_files(folder(), 1));
  const QString kept = QDir(folder()).filePath(recovery_files(folder()).front());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto read = project::load_project_file(kept);
        return read && read->rows.empty();
      },
      20000));
  ASSERT_TRUE(QFile::copy(kept, saved_path("copied.tdn")));
  w.reset();

  boxes.answers.push_back(true);
  open_in(folder());
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(row_count(), 0);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));
  EXPECT_EQ(field("ent_project")->text(), QStringLiteral("Velmora Hospital"));
  QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));
  QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));

  // A copy of the recovery file, loaded as a project, is titled after the
  // copy, and a save does not pass the name it holds on.
  load(saved_path("copied.tdn"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - copied.tdn"));
  save(saved_path("other.tdn"));
  const auto saved = project::load_project_file(saved_path("other.tdn"));
  ASSERT_TRUE(saved && saved->context);
  EXPECT_FALSE(saved->context->extras.file_name);
  EXPECT_EQ(saved->context->project_name, QStringLiteral("Velmora Hospital"));
}

// Work that no file titled comes back under the plain title: work never
// loaded, and work whose load was undone, which the file's title left.
TEST_F(recovery_test, restored_untitled_work_has_the_plain_title) {
  const struct {
    const char* name;
    std::function<void()> untitled_work;
  } cases[] = {
      {"never_loaded", [this] { make_project(); }},
      {"load_undone",
       [this] {
         make_project();
         save(saved_path("plant.tdn"));
         load(saved_path("plant.tdn"));
         ASSERT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));
         QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
         ASSERT_EQ(w->windowTitle(), QStringLiteral("Tridano"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString own = QDir(folder()).filePath(QString::fromUtf8(c.name));
    boxes.questions.clear();
    open_in(own);
    c.untitled_work();
    button("reset_btn")->click();
    ASSERT_TRUE(wait_for_files(own, 1));
    const QString kept = QDir(own).filePath(recovery_files(own).front());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto read = project::load_project_file(kept);
          return read && read->rows.empty() && read->context;
        },
        20000));
    EXPECT_FALSE(project::load_project_file(kept)->context->extras.file_name);
    w.reset();

    boxes.answers.push_back(true);
    open_in(own);
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(row_count(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));
    EXPECT_EQ(field("ent_project")->text(), QStringLiteral("Velmora Hospital"));
  }
}

TEST_F(recovery_test, two_windows_at_once_keep_a_file_each) {
  open_in(folder());
  make_project();
  ASSERT_TRUE(wait_for_files(folder(), 1));
  scripted_dialogs other_boxes;
  other_boxes.answers.push_back(true);
  std::unique_ptr<main_window> other = window_in(folder(), other_boxes);
  EXPECT_TRUE(other_boxes.questions.empty());  // the first window's work is its own
  auto* add = other->findChild<QPushButton*>(QStringLiteral("add_btn"));
  other->findChild<QLineEdit*>(QStringLiteral("ent_from"))->setText(QStringLiteral("A"));
  other->findChild<QLineEdit*>(QStringLiteral("ent_to"))->setText(QStringLiteral("B"));
  other->findChild<QLineEdit*>(QStringLiteral("ent_p_val"))->setText(QStringLiteral("10"));
  add->click();
  ASSERT_EQ(other->findChild<QTableView*>(QStringLiteral("tree"))->model()->rowCount(), 1);
  EXPECT_TRUE(wait_for_files(folder(), 2));
  other.reset();
  EXPECT_EQ(recovery_files(folder()).size(), 2);
  EXPECT_EQ(row_count(), 2);
}

// The folder the program keeps its recovery files in, asked as the program
// asks, under its name, with `data_home` for the user's data folder where an
// environment can choose it (XDG_DATA_HOME on Linux, handed on to the
// program); Windows keeps the user's own, which the program shares with the
// test that starts it in the same Wine prefix.
QString program_recovery_folder(const QString& data_home) {
  const QString own_name = QCoreApplication::applicationName();
  const bool had_home = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const QByteArray own_home = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
  QCoreApplication::setApplicationName(program_name);
  const QString folder = user_recovery_folder();
  QCoreApplication::setApplicationName(own_name);
  if (had_home)
    qputenv("XDG_DATA_HOME", own_home);
  else
    qunsetenv("XDG_DATA_HOME");
  return folder;
}

// The real program with a stage added, killed, then a window started again
// with the same data folder: the stage is offered and comes back. The kill
// leaves the program no chance to write: SIGKILL on Linux; on Windows
// TerminateProcess, as taskkill /f ends a program (Wine ends the process with
// SIGKILL, running none of the program's code). In a folder the test
// shares with the user (Windows), the files already there are left alone
// and what the test made goes at its end.
TEST_F(recovery_test, the_killed_program_s_work_comes_back) {
  const QString data_home = data.filePath(QStringLiteral("share"));
  const QString kept = program_recovery_folder(data_home);
  ASSERT_FALSE(kept.isEmpty());
  const QStringList there_before = QDir(kept).entryList(QDir::Files);
  const auto made_here = [&] {
    QStringList made = recovery_files(kept);
    made.removeIf([&](const QString& name) { return there_before.contains(name); });
    return made;
  };
  struct clear_up {
    std::function<void()> run;
    ~clear_up() { run(); }
  } clear_made{[&] {
    w.reset();  // its lock and file go too
    for (const QString& name : QDir(kept).entryList(QDir::Files))
      if (!there_before.contains(name)) QFile::remove(QDir(kept).filePath(name));
  }};

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), data.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), data_home);
  env.insert(QStringLiteral("TRIDANO_TEST_ADD_STAGE"), QStringLiteral("1"));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(TRIDANO_APP), {});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList found = made_here();
        const auto read = found.size() != 1
                              ? result<project::project_data, QString>(failed{QString()})
                              : project::load_project_file(QDir(kept).filePath(found.front()));
        return read && read->rows.size() == 1;
      },
      60000));
  program.kill();  // no clean-up of any kind
  ASSERT_TRUE(program.waitForFinished());

  boxes.answers.push_back(true);
  open_in(kept);
  ASSERT_EQ(boxes.questions.size(), 1u);
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(cell(0, calc::cell::from), QStringLiteral("Source"));
  EXPECT_EQ(cell(0, calc::cell::to), QStringLiteral("Load"));
  EXPECT_EQ(cell(0, calc::cell::load), QStringLiteral("100.0 kW"));
}

// The window closed while a save runs: the close waits for the save, so the
// file is whole; the recovery file goes when the save succeeded and stays
// when it failed, as if the save had ended first.
TEST_F(recovery_test, a_close_during_a_save_waits_for_it) {
  struct outcome {
    const char* name;
    bool fails;
  };
  for (const outcome c : {outcome{"saved", false}, outcome{"failed", true}}) {
    auto held = std::make_shared<held_work>();
    w.reset();
    window_options options{program_dir.path(), program_dir.path()};
    options.recovery_folder = folder();
    options.save_project =
        [held, fails = c.fails](
            const QString& path, const project::project_context& context,
            const std::vector<calc::stage_record>& stages) -> result<done, QString> {
      held->wait();
      if (fails) return failed{QStringLiteral("the disk went away")};
      return project::save_project_stages(path, context, stages);
    };
    w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                      std::move(options));
    w->show();
    settle();
    make_project();
    ASSERT_TRUE(wait_for_files(folder(), 1)) << c.name;
    const QString path = saved_path("closed.tdn");
    QFile::remove(path);
    boxes.paths.push_back(path);
    button("save_btn")->click();
    while (!held->entered()) QThread::yieldCurrentThread();
    // The save goes on while the window closes, in whichever order they meet.
    std::thread opener([held] { held->open(); });
    w.reset();
    opener.join();
    EXPECT_TRUE(boxes.shown.empty()) << c.name;  // a closed window shows no box
    if (c.fails) {
      EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
      EXPECT_EQ(recovery_files(folder()).size(), 1) << c.name;
    } else {
      const auto saved = project::load_project_file(path);
      ASSERT_TRUE(saved) << c.name;
      EXPECT_EQ(saved->rows.size(), 2u) << c.name;
      EXPECT_TRUE(wait_for_files(folder(), 0)) << c.name;
    }
    for (const QString& name : recovery_files(folder()))
      QFile::remove(QDir(folder()).filePath(name));
  }
}

}  // namespace
