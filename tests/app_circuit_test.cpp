// The panel's "Circuit" group: a stage's load type and the project's supply,
// which choose the drop limit at every point, through the window as a user
// works it.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/network_points_model.h"
#include "app/network_window.h"
#include "app_window_fixture.h"
#include "project/project_file.h"
#include "qt_print.h"

namespace {

class circuit_test : public window_test {
 protected:
  // Source -> Load (other uses), then Load -> Lamp (lighting when asked):
  // 0.78 % each, 100 m of route to the lamp, so no allowance.
  void make_circuit(const QString& lamp_load = QStringLiteral("Lighting")) {
    fill_first_example();
    button("add_btn")->click();
    settle();
    type(field("ent_from"), QStringLiteral("Load"));
    type(field("ent_to"), QStringLiteral("Lamp"));
    pick(box("opt_load_type"), lamp_load);
    button("add_btn")->click();
    settle();
    ASSERT_EQ(row_count(), 2);
  }
  // The first line of a row's tooltip: the drop at its To point and its verdict.
  QString verdict(int row) const {
    return view()->model()->index(row, 0).data(Qt::ToolTipRole).toString().section(u'\n', 0, 0);
  }
  bool held_to(int row, const char* limit) const {
    return verdict(row).endsWith(QStringLiteral("within the limit of %1 %").arg(limit));
  }
  // "Drop along the network..." from the table's menu.
  network_window* open_network() {
    const QPoint at = row_point(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view()->viewport(), &event);
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String("Drop along the network...")) a->trigger();
    menu->close();
    settle();
    return w->findChild<network_window*>(QStringLiteral("network_window"));
  }
  // Ctrl+Z, Ctrl+Y: the window's "Undo" and "Redo", also while the network
  // window is the active one.
  void press(Qt::Key key) {
    find<QAction>(key == Qt::Key_Z ? "undo_action" : "redo_action")->trigger();
    settle();
  }
  QString save(const char* name) {
    const QString path = program_dir.filePath(QLatin1String(name));
    boxes.paths.push_back(path);
    button("save_btn")->click();
    settle();
    EXPECT_EQ(boxes.shown.size(), 1u);  // "Project and settings saved successfully"
    boxes.shown.clear();
    return path;
  }
  static QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(circuit_test, a_lighting_stage_is_held_to_the_lighting_limit) {
  EXPECT_EQ(shown("opt_load_type"), QStringLiteral("Other uses"));
  make_circuit();
  EXPECT_TRUE(held_to(0, "5.00")) << verdict(0).toStdString();
  EXPECT_TRUE(held_to(1, "3.00")) << verdict(1).toStdString();

  // A row copied back into the panel shows its load type.
  click_row(0);
  EXPECT_EQ(shown("opt_load_type"), QStringLiteral("Other uses"));
  click_row(1);
  EXPECT_EQ(shown("opt_load_type"), QStringLiteral("Lighting"));

  // "Update Selected Row" changes it, and undo brings it back.
  pick(box("opt_load_type"), QStringLiteral("Other uses"));
  button("add_btn")->click();
  settle();
  EXPECT_TRUE(held_to(1, "5.00")) << verdict(1).toStdString();
  press(Qt::Key_Z);
  EXPECT_TRUE(held_to(1, "3.00")) << verdict(1).toStdString();
  press(Qt::Key_Y);
  EXPECT_TRUE(held_to(1, "5.00"));
  press(Qt::Key_Z);

  // Saved with the stage, and loaded again into a new window.
  const QString path = save("lighting.tdn");
  const auto saved = project::load_project_file(path);
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_TRUE(saved->rows[0].extras().empty());  // other uses: nothing kept
  EXPECT_EQ(saved->rows[1].extras().load, calc::load_type::lighting);
  EXPECT_FALSE(saved->context->extras.supply.has_value());
  make_window();
  load(path);
  EXPECT_TRUE(held_to(1, "3.00")) << verdict(1).toStdString();
  click_row(1);
  EXPECT_EQ(shown("opt_load_type"), QStringLiteral("Lighting"));
  EXPECT_TRUE(boxes.shown.empty())
      << (boxes.shown.empty() ? std::string() : boxes.shown.front().text.toStdString());
}

TEST_F(circuit_test, a_change_of_supply_holds_every_point_to_its_limits_and_is_undone) {
  make_circuit();
  network_window* net = open_network();
  ASSERT_NE(net, nullptr);
  const auto limits_listed = [net] {
    QStringList out;
    const network_points_model& points = *net->points_model();
    for (int r = 0; r < points.rowCount(); ++r)
      out << points.index(r, network_points_model::limit).data().toString();
    out.sort();
    return out;
  };
  EXPECT_EQ(limits_listed(), (QStringList{"3.00", "5.00"}));

  pick(box("opt_supply"), QStringLiteral("Private supply"));
  EXPECT_TRUE(held_to(0, "8.00")) << verdict(0).toStdString();
  EXPECT_TRUE(held_to(1, "6.00")) << verdict(1).toStdString();
  EXPECT_TRUE(
      label("worst_label")->toolTip().endsWith(QStringLiteral("within the limit of 6.00 %")))
      << label("worst_label")->toolTip().toStdString();
  EXPECT_EQ(limits_listed(), (QStringList{"6.00", "8.00"}));
  EXPECT_TRUE(net->sources_label()->text().contains(QStringLiteral("for a private supply")));

  // Undo and redo, as every change of the project.
  press(Qt::Key_Z);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Public low-voltage supply"));
  EXPECT_TRUE(held_to(0, "5.00")) << verdict(0).toStdString();
  EXPECT_TRUE(held_to(1, "3.00"));
  EXPECT_EQ(limits_listed(), (QStringList{"3.00", "5.00"}));
  EXPECT_TRUE(
      net->sources_label()->text().contains(QStringLiteral("for a public low-voltage supply")));
  press(Qt::Key_Z);  // the lighting row itself
  EXPECT_EQ(row_count(), 1);
  press(Qt::Key_Y);
  press(Qt::Key_Y);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Private supply"));
  EXPECT_TRUE(held_to(1, "6.00"));

  // The pick of the supply shown is no change.
  pick(box("opt_supply"), QStringLiteral("Private supply"));
  press(Qt::Key_Z);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Public low-voltage supply"));
  press(Qt::Key_Y);

  // Saved with the project; a new window shows it again after the load.
  const QString path = save("private.tdn");
  const auto saved = project::load_project_file(path);
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_EQ(saved->context->extras.supply, calc::supply::private_supply);
  make_window();
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Public low-voltage supply"));
  load(path);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Private supply"));
  EXPECT_TRUE(held_to(0, "8.00")) << verdict(0).toStdString();
  // The undo of the load brings back the supply before it.
  press(Qt::Key_Z);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Public low-voltage supply"));
  EXPECT_TRUE(boxes.shown.empty())
      << (boxes.shown.empty() ? std::string() : boxes.shown.front().text.toStdString());
}

// The undo of a change of supply takes back the supply alone: what the
// project was given since, outside the history (an own limit typed in the
// network window, the project's default conditions), stays.
TEST_F(circuit_test, the_undo_of_a_change_of_supply_keeps_what_was_set_since) {
  make_circuit();
  pick(box("opt_supply"), QStringLiteral("Private supply"));
  network_window* net = open_network();
  ASSERT_NE(net, nullptr);
  QLineEdit& own = *net->limit_field();
  own.setFocus();
  QTest::keyClicks(&own, QStringLiteral("4"));
  settle();
  EXPECT_TRUE(held_to(1, "4.00")) << verdict(1).toStdString();
  type(field("ent_grouped"), QStringLiteral("3"));
  button("default_conditions_btn")->click();
  settle();

  press(Qt::Key_Z);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Public low-voltage supply"));
  EXPECT_EQ(own.text(), QStringLiteral("4"));
  EXPECT_TRUE(held_to(0, "4.00")) << verdict(0).toStdString();
  EXPECT_TRUE(held_to(1, "4.00")) << verdict(1).toStdString();
  const QString path = save("own_limit.tdn");
  const auto saved = project::load_project_file(path);
  ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
  EXPECT_FALSE(saved->context->extras.supply.has_value());
  EXPECT_EQ(saved->context->extras.own_limit_percent, 4.0);
  ASSERT_TRUE(saved->context->extras.default_conditions.has_value());
  EXPECT_EQ(saved->context->extras.default_conditions->circuits, 3);

  press(Qt::Key_Y);
  EXPECT_EQ(shown("opt_supply"), QStringLiteral("Private supply"));
  EXPECT_TRUE(held_to(1, "4.00")) << verdict(1).toStdString();
}

// A project whose file holds no extra data is saved as it was, and one that
// names the defaults keeps naming them, while the controls are not touched.
TEST_F(circuit_test, untouched_controls_keep_the_file_as_it_was) {
  make_circuit(QStringLiteral("Other uses"));
  const QString plain = save("plain.tdn");
  EXPECT_FALSE(bytes_of(plain).contains("format_version"));

  auto loaded = project::load_project_file(plain);
  ASSERT_TRUE(loaded.ok());
  std::vector<calc::stage_record> rows = loaded->rows;
  for (calc::stage_record& r : rows) r.set_extras({calc::load_type::other_uses});
  project::project_context context = *loaded->context;
  context.extras.supply = calc::supply::public_low_voltage;
  const QString named = program_dir.filePath(QStringLiteral("named.tdn"));
  ASSERT_TRUE(project::save_project_stages(named, context, rows).ok());
  make_window();
  load(named);
  // A row updated with the load type it names keeps naming it.
  click_row(1);
  button("add_btn")->click();
  settle();
  EXPECT_EQ(bytes_of(save("named_again.tdn")), bytes_of(named));
}

}  // namespace
