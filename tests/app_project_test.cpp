// Project files through the window: save, load, the files that cannot be
// loaded, and a project named on the command line.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QProgressBar>
#include <atomic>

#include "app/project_load.h"
#include "app_window_fixture.h"
#include "project/project_file.h"
#include "small_disk.h"
#include "worked_examples.h"

namespace {

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A project of one stage named `name`.
QByteArray one_stage_project(const QString& name) {
  project::project_context c;
  c.project_name = name;
  QStringList row(calc::stage_cell_count, QStringLiteral("s"));
  row[calc::index_of(calc::cell::vd_volts)] = QStringLiteral("1.50");
  row[calc::index_of(calc::cell::vd_percent)] = QStringLiteral("0.50");
  return project::write_project(c, {row});
}

// Save Project on a full disk: the box names the file and the system's
// reason, and the project saved before stays as it was.
TEST_F(project_window_test, save_on_a_full_disk_keeps_the_old_file_and_says_why) {
  small_disk disk;
  if (!disk.ready()) GTEST_SKIP() << disk.why_not();
  make_project();
  const QString path = disk.path("plant.tdn");
  const QByteArray old = project::write_project({}, {});
  write_all(path, old);
  ASSERT_TRUE(disk.fill());
  boxes.paths.push_back(path);
  button("save_btn")->click();
  settle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, box_kind::error);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
  EXPECT_EQ(
      boxes.shown[0].text,
      QStringLiteral("Could not save project: cannot write plant.tdn: No space left on device"));
  EXPECT_EQ(read_all(path), old);
}

TEST_F(project_window_test, save_writes_the_rows_and_choices_and_load_brings_them_back) {
  make_project();
  const QString path = saved_path("plant.tdn");
  const QString totals = label("total_label")->text();
  boxes.paths.push_back(path);
  button("save_btn")->click();
  settle();
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name, QStringLiteral("Velmora Hospital.tdn"));
  EXPECT_EQ(boxes.save_requests[0].filter_label, QStringLiteral("Tridano"));
  EXPECT_EQ(boxes.save_requests[0].pattern, QStringLiteral("*.tdn"));
  EXPECT_EQ(boxes.save_requests[0].default_suffix, QStringLiteral(".tdn"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Success"));
  EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Project and settings saved successfully"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));  // saving changes nothing in the window

  project::project_context expected;
  expected.project_name = QStringLiteral("Velmora Hospital");
  expected.core_type = QStringLiteral("Single-Core");
  expected.material = QStringLiteral("Aluminium");
  expected.formation = QStringLiteral("Trefoil");
  EXPECT_EQ(read_all(path), project::write_project(expected, project_rows()));
  const auto saved_rows = shown_rows();

  // A fresh window opens it from the open dialog.
  make_window();
  boxes.shown.clear();
  boxes.paths.push_back(path);
  button("load_btn")->click();
  settle();
  ASSERT_EQ(boxes.open_requests.size(), 1u);
  EXPECT_EQ(boxes.open_requests[0].filter_label, QStringLiteral("Tridano"));
  EXPECT_EQ(boxes.open_requests[0].pattern, QStringLiteral("*.tdn"));
  EXPECT_TRUE(boxes.shown.empty());
  auto loaded = shown_rows();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], saved_rows[0]);
  EXPECT_EQ(loaded[1][0], QStringLiteral("7"));  // a whole-number cell is saved as an integer
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));
  EXPECT_EQ(field("ent_project")->text(), QStringLiteral("Velmora Hospital"));
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Single-Core"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Trefoil"));
  EXPECT_TRUE(box("opt_form")->isEnabled());
  // The size is the first of the loaded cable's list, not the rows' size,
  // and the figure is the table's for it.
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("16"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("3.5"));
  EXPECT_EQ(label("total_label")->text(), totals);
  EXPECT_EQ(row_count(), 2);
}

TEST_F(project_window_test, extra_data_stays_with_its_rows_through_load_edit_and_save) {
  project::project_context context;
  context.project_name = QStringLiteral("Plant");
  context.extras.supply = calc::supply::private_supply;
  context.extras.own_limit_percent = 3;
  std::vector<calc::stage_record> stages;
  for (const worked::example& e : worked::examples) stages.emplace_back(e.row());
  stages[1].set_extras({calc::load_type::lighting});
  const QString path = saved_path("extra.tdn");
  write_all(path, project::write_project_stages(context, stages));
  load(path);
  settle();
  ASSERT_TRUE(boxes.shown.empty());
  ASSERT_EQ(row_count(), static_cast<int>(stages.size()));

  // The row with a load type takes new cells and keeps its load type.
  click_row(1);
  type(field("ent_len"), QStringLiteral("75"));
  button("add_btn")->click();
  settle();
  const QString again = saved_path("again.tdn");
  boxes.paths.push_back(again);
  button("save_btn")->click();
  settle();
  const auto saved = project::load_project_file(again);
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_EQ(saved->context->extras, context.extras);
  ASSERT_EQ(saved->rows.size(), stages.size());
  EXPECT_EQ(saved->rows[1].text(calc::cell::length), QStringLiteral("75.0"));
  for (std::size_t i = 0; i < stages.size(); ++i)
    EXPECT_EQ(saved->rows[i].extras(), stages[i].extras()) << i;
}

TEST_F(project_window_test, empty_name_proposes_project_and_cancel_writes_nothing) {
  button("save_btn")->click();
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name, QStringLiteral("Project.tdn"));
  EXPECT_TRUE(boxes.shown.empty());
  button("load_btn")->click();  // open dialog cancelled
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(project_window_test, failed_save_keeps_the_previous_file) {
  make_project();
  const QString blocked = saved_path("blocked.tdn");
  ASSERT_TRUE(QDir().mkpath(blocked));  // a folder where the file should go
  boxes.paths.push_back(blocked);
  button("save_btn")->click();
  settle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Could not save project: ")));
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(project_window_test, a_file_that_cannot_be_loaded_changes_nothing) {
  make_project();
  const QStringList before = snapshot();
  const QByteArray good = project::write_project({}, project_rows());
  struct bad_file {
    const char* name;
    QByteArray bytes;
  };
  QByteArray bad_cell = good;
  bad_cell.replace("\"3.13\"", "\"abc\"");
  QByteArray newer = good;
  newer.chop(1);
  newer += ", \"format_version\": 3}";
  const bad_file cases[] = {
      {"not json", QByteArrayLiteral("{\"project_context\": {")},
      {"byte-order mark", QByteArrayLiteral("\xEF\xBB\xBF") + good},
      {"not UTF-8", QByteArrayLiteral(
                        "{\"project_context\": {\"project_name\": \"\xFF\"}, \"table_data\": []}")},
      {"context not an object", QByteArrayLiteral("{\"project_context\": [], \"table_data\": []}")},
      {"no table_data", QByteArrayLiteral("{\"project_context\": {}}")},
      {"row not an array", QByteArrayLiteral("{\"table_data\": [\"row\"]}")},
      {"short row", QByteArrayLiteral("[[\"a\", \"b\"]]")},
      {"cell not a number", bad_cell},
      {"top level a text", QByteArrayLiteral("\"rows\"")},
      {"newer format version", newer},
  };
  for (const bad_file& c : cases) {
    const QString path = saved_path("bad.tdn");
    write_all(path, c.bytes);
    boxes.shown.clear();
    load(path);
    settle();
    ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error")) << c.name;
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Could not load data: "))) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
  EXPECT_EQ(boxes.shown[0].text,
            QStringLiteral("Could not load data: the file has format version 3; this program "
                           "reads files up to format version 2"));
  boxes.shown.clear();
  load(saved_path("does-not-exist.tdn"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(project_window_test, files_without_context_replace_only_the_rows) {
  make_project();
  const QString choices = shown("opt_mat") + shown("opt_core") + field("ent_project")->text();
  const QString path = saved_path("rows.tdn");
  write_all(
      path,
      QByteArrayLiteral(
          "[[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",1,\"i\",\"j\",\"k\",\"1.00\",\"6.00\"]]"));
  load(path);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(label("total_label")->text(), QStringLiteral("Total VD: 1.00 V (6.00%)"));
  EXPECT_EQ(total_colour(), QStringLiteral("#e74c3c"));
  EXPECT_EQ(shown("opt_mat") + shown("opt_core") + field("ent_project")->text(), choices);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - rows.tdn"));

  // A context with members missing sets those choices to their defaults,
  // and a material the table does not hold is shown as it is.
  write_all(path, QByteArrayLiteral(
                      "{\"project_context\": {\"material\": \"Gold\"}, \"table_data\": []}"));
  const QString size_before = shown("opt_csa");
  load(path);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(row_count(), 0);
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Gold"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Gold"));
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Multi-Core"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Flat"));
  EXPECT_EQ(field("ent_project")->text(), QString());
  EXPECT_EQ(shown("opt_csa"), size_before);  // no size list for Gold: the size stays
  EXPECT_EQ(label("total_label")->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));
}

TEST_F(project_window_test, project_named_on_the_command_line_opens_at_start_up) {
  const QString path = saved_path("PLANT.TDN");
  project::project_context c;
  c.project_name = QStringLiteral("Plant");
  c.material = QStringLiteral("Aluminium");
  QStringList row(calc::stage_cell_count, QStringLiteral("s"));
  row[calc::index_of(calc::cell::vd_volts)] = QStringLiteral("1.50");
  row[calc::index_of(calc::cell::vd_percent)] = QStringLiteral("0.50");
  write_all(path, project::write_project(c, {row}));

  make_window({QStringLiteral("tridano.exe"), path});
  // Construction alone (the first load, then the figure filled for its
  // choices) already ends in the loaded state.
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - PLANT.TDN"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("16"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("3.479"));
  // The second, scheduled load runs once the event loop does; it ends in the same state.
  QTest::qWait(400);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - PLANT.TDN"));
  EXPECT_EQ(row_count(), 1);
  EXPECT_EQ(field("ent_project")->text(), QStringLiteral("Plant"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("16"));
  EXPECT_EQ(field("ent_mv_amp")->text(),
            QStringLiteral("3.479"));  // the figure for the loaded choices
}

TEST_F(project_window_test, command_line_files_that_are_not_projects_or_cannot_load) {
  // Another extension: nothing is loaded and nothing is said.
  const QString other = saved_path("plant.json");
  write_all(other, QByteArrayLiteral("[]"));
  make_window({QStringLiteral("tridano.exe"), other});
  QTest::qWait(400);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));

  // A missing project file: one box, from the first load.
  boxes.shown.clear();
  make_window({QStringLiteral("tridano.exe"), saved_path("missing.tdn")});
  QTest::qWait(400);
  EXPECT_EQ(boxes.shown.size(), 1u);

  // A malformed one: the first load and the scheduled second load each say so.
  const QString broken = saved_path("broken.tdn");
  write_all(broken, QByteArrayLiteral("{"));
  boxes.shown.clear();
  // The first load runs in the constructor: counted before any event runs,
  // however long the window then takes to show.
  w.reset();
  w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe"), broken},
                                    window_options{program_dir.path(), program_dir.path()});
  EXPECT_EQ(boxes.shown.size(), 1u);
  w->show();
  for (int i = 0; i < 100 && boxes.shown.size() < 2; ++i) QTest::qWait(50);
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const auto& b : boxes.shown)
    EXPECT_TRUE(b.text.startsWith(QStringLiteral("Could not load data: ")));
}

// A load that lasts: at once the table and the panel take no edits, a
// moment later the progress bar shows and they are greyed; at its end all
// comes back, and the load's end is that of a load that takes no time.
TEST_F(project_window_test, a_long_load_shows_its_progress_and_takes_no_edits_until_it_ends) {
  struct outcome {
    const char* name;
    bool fails;
  };
  for (const outcome c : {outcome{"loaded", false}, outcome{"failed", true}}) {
    auto held = std::make_shared<held_work>();
    make_window({QStringLiteral("tridano.exe")}, [&](window_options& options) {
      options.load_project =
          [held, fails = c.fails](
              const QString& path, const std::vector<QStringList>& shown,
              const project::read_watch& watch) -> result<project::project_data, QString> {
        held->wait();
        if (fails) return failed{QStringLiteral("the disk went away")};
        return load_watched(path, shown, watch);
      };
    });
    make_project();
    const QStringList before = snapshot();
    const QString path = saved_path("long.tdn");
    write_all(path, one_stage_project(QStringLiteral("Long")));
    boxes.paths.push_back(path);
    button("load_btn")->click();
    ASSERT_TRUE(w->busy_with_files()) << c.name;

    // Typing, Return and undo change nothing meanwhile.
    type(field("ent_project"), QStringLiteral("Typed"));
    QTest::keyClick(field("ent_volt"), Qt::Key_Return);
    w->findChild<QAction*>(QStringLiteral("undo_action"))->trigger();
    EXPECT_EQ(snapshot(), before) << c.name;

    const auto* progress = w->findChild<QProgressBar*>(QStringLiteral("file_progress"));
    while (!progress || !progress->isVisible() || button("add_btn")->isEnabled()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      progress = w->findChild<QProgressBar*>(QStringLiteral("file_progress"));
    }
    EXPECT_FALSE(view()->isEnabled()) << c.name;
    for (const char* name : {"load_btn", "save_btn", "reset_btn", "delete_btn", "add_btn"})
      EXPECT_FALSE(button(name)->isEnabled()) << c.name << " " << name;
    EXPECT_TRUE(boxes.shown.empty()) << c.name;

    held->open();
    settle();
    EXPECT_FALSE(w->busy_with_files()) << c.name;
    EXPECT_FALSE(progress->isVisible()) << c.name;
    EXPECT_TRUE(view()->isEnabled()) << c.name;
    for (const char* name : {"load_btn", "save_btn", "reset_btn", "delete_btn", "add_btn"})
      EXPECT_TRUE(button(name)->isEnabled()) << c.name << " " << name;
    if (c.fails) {
      ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
      EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Could not load data: the disk went away"));
      EXPECT_EQ(snapshot(), before) << c.name;
    } else {
      EXPECT_TRUE(boxes.shown.empty()) << c.name;
      EXPECT_EQ(row_count(), 1) << c.name;
      EXPECT_EQ(field("ent_project")->text(), QStringLiteral("Long")) << c.name;
      EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - long.tdn")) << c.name;
    }
    // And the window takes edits again.
    type(field("ent_project"), QStringLiteral("After"));
    EXPECT_EQ(field("ent_project")->text(), QStringLiteral("After")) << c.name;
    boxes.shown.clear();
  }
}

// Start-up reads the file the command line names, and looks at it again a
// moment later: read a second time only when it changed in between, by its
// size, its time or only its content; either way the window ends in the
// state of the file as it is then, the history empty.
TEST_F(project_window_test, start_up_reads_its_file_again_only_when_it_changed_in_between) {
  struct change {
    const char* name;
    const char* project_then;  // the file's project name at the second look
    bool keep_time;            // its modification time put back as it was
    int reads;
  };
  const change cases[] = {
      {"unchanged", "Plant", false, 1},
      {"longer", "Plant Two", false, 2},
      {"same size and time, other content", "Plane", true, 2},
  };
  for (const change& c : cases) {
    const QString path = saved_path("PLANT.TDN");
    write_all(path, one_stage_project(QStringLiteral("Plant")));
    auto reads = std::make_shared<std::atomic<int>>(0);
    const QString then = QString::fromUtf8(c.project_then);
    make_window({QStringLiteral("tridano.exe"), path}, [&](window_options& options) {
      options.load_project = [reads, then, keep_time = c.keep_time](
                                 const QString& file, const std::vector<QStringList>& shown,
                                 const project::read_watch& watch) {
        auto loaded = load_watched(file, shown, watch);
        // The first read done, the file changes before the second look.
        if (reads->fetch_add(1) == 0 && then != QStringLiteral("Plant")) {
          const QDateTime time = QFileInfo(file).lastModified();
          write_all(file, one_stage_project(then));
          if (keep_time) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
          }
        }
        return loaded;
      };
    });
    // make_window has waited for the second look to end.
    EXPECT_FALSE(w->busy_with_files()) << c.name;
    EXPECT_EQ(reads->load(), c.reads) << c.name;
    EXPECT_TRUE(boxes.shown.empty()) << c.name;
    EXPECT_EQ(field("ent_project")->text(), then) << c.name;
    EXPECT_EQ(row_count(), 1) << c.name;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - PLANT.TDN")) << c.name;
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("undo_action"))->isEnabled()) << c.name;
  }
}

}  // namespace
