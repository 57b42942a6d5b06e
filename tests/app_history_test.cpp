// Undo and redo through the window: every change of the rows and of the
// project taken back and made again, by keys and by the table's menu.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <string>

#include "app_window_fixture.h"
#include "project/project_file.h"
#include "qt_print.h"

namespace {

// The window with the state that undo brings back.
class history_window_test : public project_window_test {
 protected:
  // The title, the totals line, the project's supply and the rows.
  QStringList rows_state() const {
    QStringList s{w->windowTitle(), label("total_label")->text(), shown("opt_supply")};
    for (int row = 0; row < row_count(); ++row) s << shown_row(row).join(u'|');
    return s;
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(view(), key, modifiers);
    settle();
  }
};

class history_test;

struct history_case {
  std::string name;
  // The change, made on a window that shows make_project's two stages.
  void (history_test::*change)();
  // True when the change is a load, whose undo brings back the panel's choices too.
  bool loads = false;
};

class history_test : public history_window_test,
                     public ::testing::WithParamInterface<history_case> {
 public:
  void add_third() {
    fill_first_example();
    type(field("ent_volt"), QStringLiteral("230"));
    button("add_btn")->click();
  }
  void update_first() {
    click_row(0);
    type(field("ent_len"), QStringLiteral("80"));
    button("add_btn")->click();
  }
  void change_supply() { pick(box("opt_supply"), QStringLiteral("Private supply")); }
  void delete_first() {
    click_row(0);
    button("delete_btn")->click();
  }
  void delete_both() {
    click_row(0);
    click_row(1, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Delete);
  }
  void reset_all() { button("reset_btn")->click(); }
  // A project of one row with other choices and a name of its own.
  void load_other() {
    project::project_context other;
    other.project_name = QStringLiteral("Harbour Works");
    other.material = QStringLiteral("Aluminium");
    other.insulation = QStringLiteral("PVC");
    const QString path = saved_path("harbour.tdn");
    ASSERT_TRUE(project::save_project_file(path, other, {project_rows()[1]}).ok());
    load(path);
  }
  // An older file of rows alone: the title and the rows change, the choices stay.
  void load_rows_alone() { load_rows({project_rows()[0]}); }

 protected:
  // The project as the change and its undo touch it: the whole window for
  // a load; the title, totals and rows otherwise (a row's selection copies
  // it into the panel, which undo leaves as it is).
  QStringList state() const {
    if (GetParam().loads) return snapshot();
    return rows_state();
  }
};

// Each change, then Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z: the window is as it was
// before, then as after, then as after again; the model passes the tester
// all along and the tooltips (the network) follow.
TEST_P(history_test, undo_takes_the_change_back_and_redo_makes_it_again) {
  make_project();
  QAbstractItemModelTester tester(view()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto tips = [this] {
    QStringList t;
    for (int row = 0; row < row_count(); ++row)
      t << view()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    return t;
  };
  const QStringList before = state();
  const QStringList tips_before = tips();
  (this->*GetParam().change)();
  settle();
  const QStringList after = state();
  const QStringList tips_after = tips();
  ASSERT_NE(after, before);

  press(Qt::Key_Z);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(tips(), tips_before);
  EXPECT_FALSE(editing());
  press(Qt::Key_Y);
  EXPECT_EQ(state(), after);
  EXPECT_EQ(tips(), tips_after);
  press(Qt::Key_Z);
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(state(), after);
  EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    changes, history_test,
    ::testing::Values(history_case{"add", &history_test::add_third},
                      history_case{"update", &history_test::update_first},
                      history_case{"delete", &history_test::delete_first},
                      history_case{"delete_every_row", &history_test::delete_both},
                      history_case{"reset", &history_test::reset_all},
                      history_case{"change_supply", &history_test::change_supply},
                      history_case{"load", &history_test::load_other, true},
                      history_case{"load_rows_alone", &history_test::load_rows_alone, true}),
    [](const ::testing::TestParamInfo<history_case>& c) { return c.param.name; });

// Several steps back and forth: each undo takes back one change, in order,
// and a new change drops what could have been made again.
TEST_F(history_window_test, undo_steps_back_through_the_changes_in_order) {
  make_project();
  const QStringList two = rows_state();
  button("reset_btn")->click();
  const QStringList none = rows_state();
  add_rows({"230"});
  const QStringList one = rows_state();

  press(Qt::Key_Z);
  EXPECT_EQ(rows_state(), none);
  press(Qt::Key_Z);
  EXPECT_EQ(rows_state(), two);
  press(Qt::Key_Y);
  EXPECT_EQ(rows_state(), none);
  add_rows({"240"});
  press(Qt::Key_Y);  // nothing to make again
  EXPECT_EQ(row_count(), 1);
  EXPECT_EQ(cell(0, calc::cell::volts), QStringLiteral("240.0"));
  EXPECT_NE(rows_state(), one);
}

// A row deleted and brought back is a row of the table again: selecting
// and updating it replaces it, not another row.
TEST_F(history_window_test, a_row_brought_back_is_updated_in_place) {
  make_project();
  click_row(1);
  ASSERT_TRUE(editing());
  button("delete_btn")->click();
  settle();
  press(Qt::Key_Z);
  settle();
  ASSERT_EQ(row_count(), 2);
  // Updating the row brought back replaces it, not another row.
  click_row(1);
  type(field("ent_to"), QStringLiteral("Chiller"));
  button("add_btn")->click();
  settle();
  EXPECT_EQ(cell(1, calc::cell::to), QStringLiteral("Chiller"));
  EXPECT_EQ(cell(0, calc::cell::to), QStringLiteral("Load"));
}

// The table's menu holds "Undo" and "Redo", enabled when there is something
// to take back or make again.
TEST_F(history_window_test, the_table_menu_undoes_and_redoes) {
  make_project();
  const QStringList two = rows_state();
  const auto entry = [this](const QString& text) -> QAction* {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view()->viewport(), &event);
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return nullptr;
    QAction* found = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == text) found = a;
    menu->close();
    settle();
    return found;
  };
  button("reset_btn")->click();
  QAction* redo = entry(QStringLiteral("Redo"));
  ASSERT_NE(redo, nullptr);
  EXPECT_FALSE(redo->isEnabled());
  QAction* undo = entry(QStringLiteral("Undo"));
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(undo->isEnabled());
  undo->trigger();
  settle();
  EXPECT_EQ(rows_state(), two);
  EXPECT_TRUE(entry(QStringLiteral("Redo"))->isEnabled());
  entry(QStringLiteral("Redo"))->trigger();
  settle();
  EXPECT_EQ(row_count(), 0);
}

// A project named on the command line is where the history starts: nothing
// before it to take back.
TEST_F(history_window_test, the_project_opened_at_start_is_where_undo_ends) {
  make_project();
  const QString path = saved_path("plant.tdn");
  ASSERT_TRUE(project::save_project_file(path, {}, project_rows()).ok());
  make_window({QStringLiteral("tridano.exe"), path});
  QTest::qWait(300);  // the start-up's second load
  const QStringList opened = rows_state();
  ASSERT_EQ(row_count(), 2);
  press(Qt::Key_Z);
  settle();
  EXPECT_EQ(rows_state(), opened);
}

}  // namespace
