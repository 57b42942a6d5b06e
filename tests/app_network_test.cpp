// The drop along the network in the window: the network window, the drop
// profile and the size suggestion, driven as a user drives them.

#include <gtest/gtest.h>

#include "qt_print.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "app/drop_profile_view.h"
#include "app/elide.h"
#include "app/main_window.h"
#include "app/network_points_model.h"
#include "app/network_window.h"
#include "app/size_dialog.h"
#include "app/stage_table_model.h"
#include "app/theme.h"
#include "calc/cable_table.h"
#include "calc/number.h"
#include "calc/row_form.h"
#include "calc/size_suggestion.h"
#include "calc/stage.h"
#include "calc/stage_list.h"
#include "calc/totals.h"
#include "network_wait.h"
#include "panel/choice_box.h"
#include "project/project_file.h"
#include "scripted_dialogs.h"

namespace {

// One stage as the panel would hold it; the figure from the cable table.
calc::stage_row plant_stage(const char* from, const char* to, const char* power, const char* size,
                            const char* length, const char* phase = "3-Phase",
                            const char* voltage = "400", const char* insulation = "XLPE",
                            const char* pf = "0.85") {
  calc::form_values v;
  v.from = QString::fromUtf8(from);
  v.to = QString::fromUtf8(to);
  v.phase = QString::fromUtf8(phase);
  v.voltage = QString::fromUtf8(voltage);
  v.power = QString::fromUtf8(power);
  v.unit = QStringLiteral("kW");
  v.power_factor = QString::fromUtf8(pf);
  v.material = QStringLiteral("Copper");
  v.core_type = QStringLiteral("Multi-Core");
  v.insulation = QString::fromUtf8(insulation);
  v.formation = QStringLiteral("Flat");
  v.size = QString::fromUtf8(size);
  v.mv_amp = calc::number_text(*calc::cable_table().lookup_mv_amp(
      v.core_type, v.material, v.insulation, v.formation, v.size));
  v.length = QString::fromUtf8(length);
  v.runs = QStringLiteral("1");
  return calc::compute_stage(v).value();
}

// A transformer, a main board, two sub-boards, two motors and a lighting circuit.
std::vector<calc::stage_row> plant() {
  return {plant_stage("Transformer", "MDB", "250", "240", "20"),
          plant_stage("MDB", "SDB-1", "120", "95", "60"),
          plant_stage("MDB", "SDB-2", "80", "50", "80"),
          plant_stage("SDB-1", "Pump P-101", "45", "16", "70"),
          plant_stage("SDB-1", "Fan F-201", "30", "10", "50"),
          plant_stage("SDB-2", "Lighting L-1", "8", "6", "90", "1-Phase", "230", "PVC", "0.95")};
}

QStringList column_texts(const QAbstractItemModel& model, int column) {
  QStringList out;
  for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, column).data().toString();
  return out;
}

void click_row(QTableView& view, int row) {
  const QRect cell = view.visualRect(view.model()->index(row, 0));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
}

void retype(QLineEdit& field, const QString& text) {
  field.setFocus();
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClicks(&field, text);
}

// Lets the window's queued refresh run, and the networks of the stage
// tables come in.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  wait_for_file_work();
  wait_for_networks();
}

QString output_path(const char* name) {
  return QDir(QStringLiteral(TRIDANO_TEST_BINARY_DIR)).filePath(QString::fromUtf8(name));
}

// Pixels of roughly this colour in the image.
int pixels_like(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
          std::abs(c.blue() - colour.blue()) < 30)
        ++n;
    }
  }
  return n;
}

class network_window_test : public testing::Test {
 protected:
  void SetUp() override {
    list.assign(calc::records_of(plant()));
    window = std::make_unique<network_window>(model, nullptr);
    window->show();
    settle();
  }
  void TearDown() override { window.reset(); }
  // The same as the free settle, with the network of this table, which no
  // view shows, come in too.
  void settle() {
    ::settle();
    wait_for_network(model);
  }

  calc::stage_list list;
  stage_table_model model{list};
  std::unique_ptr<network_window> window;
};

// The window takes each network from the table's worker: no change, nor the
// own limit typed, evaluates one on the UI thread, and the list, the worst
// point and the profile still follow each change.
TEST_F(network_window_test, follows_the_table_with_the_networks_of_its_worker) {
  const unsigned long long here = model.networks_evaluated_here();
  list.append(plant_stage("Pump P-101", "Valve V-1", "2", "1.5", "30"));
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 7);
  // The lighting's cable shortened to 10 m: the valve below the pump
  // is the worst point now.
  list.place(calc::stage_record(plant_stage("SDB-2", "Lighting L-1", "8", "6", "10", "1-Phase",
                                            "230", "PVC", "0.95")),
             {list.at(5).id});
  settle();
  EXPECT_TRUE(window->worst_label()->text().startsWith(QStringLiteral("Worst point: Valve V-1")));
  retype(*window->limit_field(), QStringLiteral("1"));
  settle();
  EXPECT_TRUE(window->sources_label()->text().contains(QStringLiteral("1.00 % at every point")));
  EXPECT_FALSE(window->worst_label()->styleSheet().isEmpty());  // above 1 %
  list.remove({list.at(6).id});
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 6);
  EXPECT_EQ(window->profile()->highlighted_names().front(), QStringLiteral("Transformer"));
  EXPECT_EQ(model.networks_evaluated_here(), here);
  // A tooltip of the list answers from the network shown.
  EXPECT_TRUE(window->points_model()
                  ->index(0, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .startsWith(QStringLiteral("At ")));
  EXPECT_EQ(model.networks_evaluated_here(), here);
}

TEST_F(network_window_test, lists_the_points_worst_first_above_the_limit_in_red) {
  const network_points_model& points = *window->points_model();
  EXPECT_EQ(column_texts(points, network_points_model::point),
            (QStringList{"Lighting L-1", "Fan F-201", "Pump P-101", "SDB-2", "SDB-1", "MDB"}));
  // The VD (%) cells along each path: MDB 0.39; SDB-1 1.06, SDB-2 1.50; the
  // pump 1.71, the fan 1.97, the lighting 7.45.
  EXPECT_EQ(column_texts(points, network_points_model::percent),
            (QStringList{"9.34", "3.42", "3.16", "1.89", "1.45", "0.39"}));
  EXPECT_EQ(points.index(2, network_points_model::path).data().toString(),
            QStringLiteral("Transformer → MDB → SDB-1 → Pump P-101"));
  // 230 V under 400 V is one system: not marked, its volts not added to the 400 V ones
  EXPECT_EQ(points.index(0, network_points_model::note).data().toString(),
            QStringLiteral("V of several voltage levels: not added"));
  EXPECT_EQ(points.index(0, network_points_model::volts).data().toString(), QStringLiteral("–"));
  EXPECT_EQ(points.index(2, network_points_model::volts).data().toString(),
            QStringLiteral("12.67"));
  // Each point's own stage, limit, verdict and voltage: the lighting's route
  // is 20 + 80 m and half its 90 m loop, 145 m, so its limit is 5 % + 0.225 %.
  EXPECT_EQ(column_texts(points, network_points_model::stage_percent),
            (QStringList{"7.45", "1.97", "1.71", "1.50", "1.06", "0.39"}));
  EXPECT_EQ(column_texts(points, network_points_model::limit),
            (QStringList{"5.22", "5.15", "5.25", "5.00", "5.00", "5.00"}));
  EXPECT_EQ(column_texts(points, network_points_model::verdict),
            (QStringList{"above", "within", "within", "within", "within", "within"}));
  EXPECT_EQ(column_texts(points, network_points_model::length),
            (QStringList{"145.0", "130.0", "150.0", "100.0", "80.0", "20.0"}));
  EXPECT_EQ(points.index(0, network_points_model::voltage).data().toString(),
            QStringLiteral("208.52"));
  EXPECT_TRUE(points.headerData(network_points_model::length, Qt::Horizontal, Qt::ToolTipRole)
                  .toString()
                  .contains(QStringLiteral("a single-phase stage counts half its cable length")));
  const auto red = [&points](int row) {
    return points.index(row, network_points_model::percent).data(Qt::ForegroundRole) ==
           QVariant(QColor(calc::total_colour_over));
  };
  EXPECT_TRUE(red(0));
  EXPECT_FALSE(red(1));
  EXPECT_EQ(window->worst_label()->text(),
            QStringLiteral("Worst point: Lighting L-1: 9.34 % from Transformer, 7.45 % in its own "
                           "stage; 208.52 V there; above the limit of 5.22 %"));
  EXPECT_EQ(window->issues_view()->count(), 0);
  EXPECT_FALSE(window->issues_view()->isVisible());
  EXPECT_EQ(window->sources_label()->text(),
            QStringLiteral("Source: Transformer. Points held to limits by IEC 60364-5-52 Annex G "
                           "for a public low-voltage supply."));

  // The worst point is chosen at first; the profile draws its limit. An own
  // limit of 3.3 holds for every point and turns the fan red too.
  EXPECT_EQ(window->chosen_point(), QStringLiteral("Lighting L-1"));
  EXPECT_DOUBLE_EQ(window->profile()->limit(), 5.225);
  EXPECT_FALSE(window->own_limit().has_value());
  retype(*window->limit_field(), QStringLiteral("3.3"));
  EXPECT_EQ(window->own_limit(), 3.3);
  settle();  // the network under the new limit comes from the table's worker
  EXPECT_TRUE(red(1));
  EXPECT_FALSE(red(2));
  EXPECT_EQ(window->profile()->limit(), 3.3);
  // the table's tooltips follow it
  EXPECT_TRUE(model.index(4, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .section(u'\n', 0, 0)
                  .endsWith(QStringLiteral("above the limit of 3.30 %")));
  // A text that is not yet a number keeps the last limit; an empty field
  // gives each point its circuit's limit again.
  window->limit_field()->setText(QStringLiteral("."));
  EXPECT_EQ(window->own_limit(), 3.3);
  retype(*window->limit_field(), QString());
  EXPECT_FALSE(window->own_limit().has_value());
  settle();
  EXPECT_FALSE(red(1));
}

TEST_F(network_window_test, the_chosen_point_keeps_its_red_and_the_note_is_not_cut_off) {
  window->resize(1100, 700);
  settle();
  QTableView& view = *window->points_view();
  const auto red_in_row = [&view](int row) {
    const QImage image = view.viewport()->grab().toImage();
    const QRect r = view.visualRect(view.model()->index(row, network_points_model::point));
    return pixels_like(image.copy(0, r.top(), image.width(), r.height()),
                       QColor(calc::total_colour_over));
  };
  // The lighting, chosen and above its limit: its row is red, not the selection's blue.
  ASSERT_EQ(window->chosen_point(), QStringLiteral("Lighting L-1"));
  const int chosen_red = red_in_row(0);
  click_row(view, 1);
  const int unchosen_red = red_in_row(0);
  EXPECT_GT(chosen_red, 10 * std::max(unchosen_red, 1)) << chosen_red << " " << unchosen_red;
  // The fan within its limit is chosen in blue.
  EXPECT_EQ(red_in_row(1), 0);

  const int note = network_points_model::note;
  const QString text = view.model()->index(0, note).data().toString();
  EXPECT_GE(view.columnWidth(note), view.fontMetrics().horizontalAdvance(text));
  EXPECT_LE(view.columnViewportPosition(note) + view.columnWidth(note), view.viewport()->width());
}

TEST_F(network_window_test, marked_rows_apart_from_those_that_cannot_be_followed) {
  // 110 V under 400 V is another system: followed, but marked.
  list.append(plant_stage("MDB", "Tools", "2", "1.5", "10", "1-Phase", "110"));
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 7);
  EXPECT_FALSE(window->issues_view()->isVisible());
  ASSERT_EQ(window->marked_view()->count(), 1);
  EXPECT_TRUE(window->marked_view()->item(0)->text().startsWith(
      QStringLiteral("Row 7: 110.0 V here, 400.0 V at its feeding point MDB")));
  // a second source is shown, and a name that differs from a point's only in case
  list.append(plant_stage("mdb", "Socket", "1", "1.5", "10"));
  settle();
  EXPECT_EQ(window->sources_label()->text().left(52),
            QStringLiteral("2 sources: Transformer, mdb ('mdb' looks like 'MDB')"));
  EXPECT_FALSE(window->sources_label()->styleSheet().isEmpty());
  // a row fed twice is listed among those that cannot be followed, and its
  // number in the table carries the mark
  list.append(plant_stage("Generator", "SDB-1", "1", "1.5", "10"));
  settle();
  EXPECT_TRUE(window->issues_view()->isVisible());
  EXPECT_EQ(window->issues_view()->count(), 4);  // SDB-1 fed twice, the pump and fan below it
  EXPECT_EQ(window->marked_view()->count(), 1);
  wait_for_network(model);
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("⚠ 2"));
  EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
  EXPECT_EQ(model.headerData(6, Qt::Vertical).toString(), QStringLiteral("7"));
  EXPECT_EQ(model.headerData(3, Qt::Vertical, Qt::ToolTipRole).toString(),
            QStringLiteral("Not followed: the point SDB-1 that it starts from cannot be followed"));
}

// The network is evaluated on the model's worker: until it is in, the marks
// are those of the network shown before, while network() answers for the
// rows as they stand; of two changes in one turn only the last is shown.
TEST(stage_table_model_network, shown_once_in_and_asked_for_at_any_time) {
  calc::stage_list list;
  list.assign(calc::records_of(plant()));
  stage_table_model model{list};
  int shown = 0;
  model.on_network_shown(&model, [&] { ++shown; });
  EXPECT_FALSE(model.network_shown());
  wait_for_network(model);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
  const std::shared_ptr<const calc::network> before = model.shown_network();

  list.append(plant_stage("Generator", "SDB-1", "1", "1.5", "10"));  // SDB-1 fed twice
  EXPECT_FALSE(model.network_shown());
  EXPECT_EQ(model.shown_network(), before);
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
  EXPECT_EQ(model.network()->not_followed, 4);  // at once, for the rows as they stand
  list.append(plant_stage("Generator", "Spare", "1", "1.5", "10"));
  wait_for_network(model);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(model.shown_network()->points.size(), model.network()->points.size());
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("⚠ 2"));
  EXPECT_EQ(model.headerData(7, Qt::Vertical).toString(), QStringLiteral("8"));

  // a change while the worker runs: its result is dropped for the newer one
  list.remove({list.at(7).id});
  QCoreApplication::processEvents();  // the worker starts on it
  list.remove({list.at(6).id});
  wait_for_network(model);
  EXPECT_EQ(model.shown_network()->not_followed, 0);
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
  EXPECT_EQ(model.headerData(6, Qt::Vertical).toString(), QString());
}

TEST_F(network_window_test, the_chosen_path_is_drawn_and_follows_the_table) {
  click_row(*window->points_view(), 2);
  EXPECT_EQ(window->chosen_point(), QStringLiteral("Pump P-101"));
  const drop_profile_view& profile = *window->profile();
  EXPECT_EQ(profile.highlighted_names(),
            (QStringList{"Transformer", "MDB", "SDB-1", "Pump P-101"}));
  ASSERT_EQ(profile.highlighted().size(), 4u);
  EXPECT_EQ(profile.highlighted()[0], QPointF(0, 0));
  EXPECT_EQ(profile.highlighted()[3].x(), 150);  // 20 + 60 + 70 m
  EXPECT_DOUBLE_EQ(profile.highlighted()[3].y(), 0.39 + 1.06 + 1.71);
  // Every path is drawn behind the chosen one, each stage once: the lighting's
  // from the source, the fan's from MDB, the pump's from SDB-1.
  ASSERT_EQ(profile.background().size(), 3u);
  EXPECT_EQ(profile.background()[0].size(), 4u);
  EXPECT_EQ(profile.background()[1].size(), 3u);
  EXPECT_EQ(profile.background()[2].size(), 2u);

  // A stage added below the pump: the window follows, the pump stays chosen.
  list.append(plant_stage("Pump P-101", "Valve V-1", "2", "1.5", "30"));
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 7);
  EXPECT_EQ(window->chosen_point(), QStringLiteral("Pump P-101"));
  // The pump's row replaced so that it is fed twice: it leaves the list.
  list.append(plant_stage("MDB", "Pump P-101", "45", "16", "70"));
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 5);
  EXPECT_EQ(window->issues_view()->count(), 3);  // fed twice (2), the valve below
  EXPECT_EQ(window->marked_view()->count(), 0);
  EXPECT_EQ(window->chosen_point(), QStringLiteral("Lighting L-1"));  // the worst, chosen again
  list.clear();
  settle();
  EXPECT_EQ(window->points_model()->rowCount(), 0);
  EXPECT_TRUE(window->profile()->highlighted().empty());
  EXPECT_EQ(window->worst_label()->text(), QStringLiteral("No stages yet."));
}

TEST_F(network_window_test, the_profile_picture) {
  click_row(*window->points_view(), 2);
  window->profile()->resize(640, 320);
  const QImage image = window->profile()->grab().toImage();
  ASSERT_TRUE(image.save(output_path("drop_profile.png")));
  // The limit line in the totals line's red, the chosen path in the accent blue.
  EXPECT_GT(pixels_like(image, QColor(calc::total_colour_over)), 200);
  EXPECT_GT(pixels_like(image, QColor(accent_blue)), 300);

  // The worst path, above the limit: its last point and name in red, at the
  // top of the picture, where the pump's path has no red at all.
  click_row(*window->points_view(), 0);
  const QImage worst = window->profile()->grab().toImage();
  ASSERT_TRUE(worst.save(output_path("drop_profile_worst.png")));
  const auto top_quarter = [](const QImage& i) { return i.copy(0, 0, i.width(), i.height() / 4); };
  EXPECT_EQ(pixels_like(top_quarter(image), QColor(calc::total_colour_over)), 0);
  EXPECT_GT(pixels_like(top_quarter(worst), QColor(calc::total_colour_over)), 50);
}

// A source named with 300,000 characters (a file may hold such a name): the
// window shows it cut to what fits, in the list, the worst point's line, the
// tooltips and the profile, and lays out no more than that.
TEST(network_window_long_names, names_are_cut_to_what_fits) {
  const QString source(300000, u'T');
  std::vector<calc::stage_row> rows = plant();
  rows[0][0] = source;
  calc::stage_list list;
  list.assign(calc::records_of(rows));
  stage_table_model model{list};
  network_window window(model, nullptr);
  window.show();
  settle();
  const int screen = widest_line();
  const network_points_model& points = *window.points_model();
  for (int r = 0; r < points.rowCount(); ++r) {
    for (int c : {int{network_points_model::point}, int{network_points_model::path}}) {
      EXPECT_LE(points.index(r, c).data().toString().size(), screen + 3) << r << "," << c;
    }
    EXPECT_LE(points.index(r, 0).data(Qt::ToolTipRole).toString().size(), screen + 3);
  }
  const QString worst = window.worst_label()->text();
  EXPECT_TRUE(worst.startsWith(QStringLiteral("Worst point: Lighting L-1: 9.34 % from TTT")))
      << worst.left(100).toStdString();
  EXPECT_LE(window.worst_label()->fontMetrics().horizontalAdvance(worst), screen);
  EXPECT_TRUE(worst.endsWith(QChar(0x2026)));
  EXPECT_LE(window.sources_label()->fontMetrics().horizontalAdvance(window.sources_label()->text()),
            screen);
  // The profile names the whole path in its title, elided in its middle.
  click_row(*window.points_view(), 0);
  window.profile()->resize(640, 320);
  EXPECT_FALSE(window.profile()->grab().toImage().isNull());
  EXPECT_TRUE(model.index(1, 0).data(Qt::ToolTipRole).toString().startsWith("At SDB-1: 1.45 % ("));
  EXPECT_LE(model.index(1, 0).data(Qt::ToolTipRole).toString().size(), screen + 3);
}

// ---------------------------------------------------------------- the suggestion dialog

TEST(size_dialog, sizes_their_drops_and_the_smallest_within_the_limit) {
  const std::vector<calc::stage_row> rows = plant();
  const calc::network net = calc::evaluate_network(rows);
  const calc::cable_table db;
  const calc::form_values lighting = calc::form_of_row(rows[5], {}, {});
  QString used;
  size_dialog dialog(
      lighting, calc::upstream_at(net, calc::records_of(rows), 5), stage_caption(5, lighting), {},
      db, [&used](const QString& size) { used = size; }, nullptr);
  dialog.show();
  settle();
  QTableWidget& sizes = *dialog.sizes_view();
  ASSERT_EQ(sizes.rowCount(), 17);
  EXPECT_EQ(sizes.item(0, 0)->text(), QStringLiteral("1.5"));
  EXPECT_EQ(sizes.horizontalHeaderItem(5)->text(), QStringLiteral("At Lighting L-1 (%)"));
  // 6 mm², the row's own size, gives the table's own figures.
  EXPECT_EQ(sizes.item(3, 0)->text(), QStringLiteral("6"));
  EXPECT_EQ(sizes.item(3, 2)->text(), calc::cell_text(rows[5], calc::cell::vd_volts));
  EXPECT_EQ(sizes.item(3, 3)->text(), calc::cell_text(rows[5], calc::cell::vd_percent));
  // SDB-2 has reached 1.89 % (7.57 V): 6 mm² gives 1.89 + 7.45 = 9.34 %, 10 mm²
  // 1.89 + 4.44 = 6.33 %, 16 mm² 1.89 + 1.83 = 3.72 % (7.57 + 4.20 = 11.77 V).
  EXPECT_EQ(sizes.item(3, 5)->text(), QStringLiteral("9.34"));
  EXPECT_EQ(sizes.item(4, 5)->text(), QStringLiteral("6.33"));
  EXPECT_EQ(dialog.smallest_size(), QStringLiteral("16"));
  EXPECT_EQ(dialog.chosen_size(), QStringLiteral("16"));
  EXPECT_EQ(dialog.verdict_label()->text(),
            QStringLiteral("Smallest size within 5.00 %: 16 mm², 3.72 % at Lighting L-1."));
  EXPECT_EQ(sizes.item(4, 5)->foreground().color(), QColor(calc::total_colour_over));

  // A limit of 3 % asks for 35 mm² (1.89 + 1.04 %); one of 2 % for no size at all.
  retype(*dialog.limit_field(), QStringLiteral("3"));
  EXPECT_EQ(dialog.smallest_size(), QStringLiteral("35"));
  retype(*dialog.limit_field(), QStringLiteral("2"));
  EXPECT_EQ(dialog.smallest_size(), QString());
  EXPECT_FALSE(dialog.use_button()->isEnabled());
  EXPECT_EQ(dialog.verdict_label()->text(),
            QStringLiteral("No size in the cable table keeps Lighting L-1 within 2.00 %."));

  // Another size picked in the list is the one handed over.
  retype(*dialog.limit_field(), QStringLiteral("5"));
  const QRect cell = sizes.visualItemRect(sizes.item(6, 0));
  QTest::mouseClick(sizes.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog.chosen_size(), QStringLiteral("25"));
  QTest::mouseClick(dialog.use_button(), Qt::LeftButton);
  EXPECT_EQ(used, QStringLiteral("25"));
  EXPECT_FALSE(dialog.isVisible());
}

// ---------------------------------------------------------------- in the main window

// The main window with the plant loaded through "Load Project", as a user loads it.
class window_network_test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plant.tdn"));
    project::project_context context;
    context.project_name = QStringLiteral("Plant");
    ASSERT_TRUE(project::save_project_file(path, context, plant()).ok());
    w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                      window_options{dir.path(), dir.path()});
    w->show();
    settle();
    boxes.paths.push_back(path);
    QTest::mouseClick(button(QStringLiteral("Load Project")), Qt::LeftButton);
    settle();
    tree = w->findChild<QTableView*>(QStringLiteral("tree"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->model()->rowCount(), 6);
  }
  void TearDown() override {
    w.reset();
    settle();
  }

  QPushButton* button(const QString& text) const {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  template <class T>
  T* child(const char* name) const {
    return w->findChild<T*>(QLatin1String(name));
  }
  QPoint row_centre(int row) const {
    return tree->visualRect(tree->model()->index(row, 1)).center();
  }
  std::vector<int> selected() const {
    std::vector<int> rows;
    for (const QModelIndex& i : tree->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // A right click on a row: the press and release, then the context menu
  // that the window system sends with it. Gives the menu that opened.
  QMenu* right_click(int row) {
    const QPoint at = row_centre(row);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    settle();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  static QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  static void pick(QMenu* menu, const QString& text) {
    QAction* a = entry(menu, text);
    ASSERT_NE(a, nullptr) << text.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    settle();
  }

  QTemporaryDir dir;
  scripted_dialogs boxes;
  std::unique_ptr<main_window> w;
  QTableView* tree = nullptr;
};

TEST_F(window_network_test, each_row_tells_the_drop_at_its_to_point) {
  const auto tip = [this](int row, int column) {
    // The first line; the rating follows on the next.
    return tree->model()->index(row, column).data(Qt::ToolTipRole).toString().section(u'\n', 0, 0);
  };
  EXPECT_EQ(tip(3, 0), QStringLiteral("At Pump P-101: 3.16 % (12.67 V) from Transformer, 1.71 % "
                                      "in its own stage; 387.36 V there; within the limit of "
                                      "5.25 %"));
  EXPECT_EQ(tip(3, 12), tip(3, 0));  // the whole row says it
  EXPECT_EQ(tip(0, 4), QStringLiteral("At MDB: 0.39 % (1.57 V) from Transformer; 398.44 V there; "
                                      "within the limit of 5.00 %"));
  EXPECT_EQ(tip(5, 0), QStringLiteral("At Lighting L-1: 9.34 % from Transformer, 7.45 % in its "
                                      "own stage; 208.52 V there; above the limit of 5.22 %"));
  // The rows are numbered, as tooltips and reasons name them.
  EXPECT_TRUE(tree->verticalHeader()->isVisible());
  EXPECT_EQ(tree->model()->headerData(5, Qt::Vertical).toString(), QStringLiteral("6"));
  // Beside the totals line, the worst point, red above its limit.
  QLabel* worst = child<QLabel>("worst_label");
  ASSERT_NE(worst, nullptr);
  EXPECT_EQ(worst->text(), QStringLiteral("Worst point: Lighting L-1 9.34 %"));
  EXPECT_TRUE(worst->styleSheet().contains(calc::total_colour_over));
  EXPECT_TRUE(worst->isVisible());
}

TEST_F(window_network_test, the_right_button_selects_the_row_outside_the_selection) {
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row_centre(0));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, row_centre(3));
  settle();
  ASSERT_EQ(selected(), (std::vector<int>{0, 3}));

  // On a selected row the selection stays.
  QMenu* menu = right_click(3);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(selected(), (std::vector<int>{0, 3}));
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Copy", "Undo", "Redo", "Drop along the network...",
                                "Suggest cable size..."}));

  QApplication::clipboard()->clear();
  pick(menu, QStringLiteral("Copy"));
  const QStringList lines = QApplication::clipboard()->text().split(u'\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], calc::stage_headings().join(u'\t'));
  EXPECT_EQ(lines[1], plant()[0].mid(0, calc::shown_cell_count).join(u'\t'));
  EXPECT_EQ(lines[2], plant()[3].mid(0, calc::shown_cell_count).join(u'\t'));
  EXPECT_EQ(selected(), (std::vector<int>{0, 3}));
  EXPECT_TRUE(boxes.shown.empty());

  // A row outside the selection is selected first, and the menu acts on it.
  menu = right_click(5);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(selected(), (std::vector<int>{5}));
  EXPECT_TRUE(entry(menu, QStringLiteral("Suggest cable size..."))->isEnabled());
  menu->close();
  settle();
  EXPECT_EQ(child<QLineEdit>("ent_to")->text(), QStringLiteral("Lighting L-1"));

  // Without a selection, off the rows, there is nothing to copy or to size.
  const QPoint below(5, tree->viewport()->height() - 3);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
  settle();
  ASSERT_TRUE(selected().empty());
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, tree->viewport()->mapToGlobal(below));
  QApplication::sendEvent(tree->viewport(), &event);
  settle();
  menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(entry(menu, QStringLiteral("Copy"))->isEnabled());
  EXPECT_FALSE(entry(menu, QStringLiteral("Suggest cable size..."))->isEnabled());
  EXPECT_TRUE(entry(menu, QStringLiteral("Drop along the network..."))->isEnabled());
  menu->close();
}

TEST_F(window_network_test, the_network_window_follows_the_stages_entered) {
  pick(right_click(0), QStringLiteral("Drop along the network..."));
  network_window* net = w->findChild<network_window*>(QStringLiteral("network_window"));
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(net->isVisible());
  EXPECT_EQ(net->windowTitle(), QStringLiteral("Drop along the network"));
  EXPECT_EQ(net->points_model()->rowCount(), 6);
  EXPECT_EQ(net->chosen_point(), QStringLiteral("Lighting L-1"));
  // The right click chose row 1; a click off the rows ends that.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    QPoint(5, tree->viewport()->height() - 3));
  settle();

  // The user types a stage below the fan into the panel and adds it.
  const auto type = [this](const char* field, const char* text) {
    retype(*child<QLineEdit>(field), QString::fromUtf8(text));
  };
  type("ent_from", "Fan F-201");
  type("ent_to", "Damper D-1");
  type("ent_p_val", "2");
  type("ent_len", "40");
  QTest::mouseClick(child<QPushButton>("add_btn"), Qt::LeftButton);
  settle();
  EXPECT_EQ(net->points_model()->rowCount(), 7);
  EXPECT_TRUE(column_texts(*net->points_model(), network_points_model::point)
                  .contains(QStringLiteral("Damper D-1")));

  // Opened again, the same window comes to the front.
  pick(right_click(1), QStringLiteral("Drop along the network..."));
  EXPECT_EQ(w->findChildren<QWidget*>(QStringLiteral("network_window")).size(), 1);
}

// The worker's network reaches the window while it waits for events as the
// program's own event loop waits: the worst point beside the totals and the
// network window follow an updated row with nothing but that loop running,
// and no change evaluated a network on the UI thread.
TEST_F(window_network_test, the_worker_s_network_wakes_the_waiting_window) {
  pick(right_click(0), QStringLiteral("Drop along the network..."));
  network_window* net = w->findChild<network_window*>(QStringLiteral("network_window"));
  ASSERT_NE(net, nullptr);
  auto* model = dynamic_cast<stage_table_model*>(tree->model());
  ASSERT_NE(model, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row_centre(5));
  settle();
  const unsigned long long here = model->networks_evaluated_here();
  // The lighting's cable shortened to 10 m: the fan is the worst point now.
  retype(*child<QLineEdit>("ent_len"), QStringLiteral("10"));
  QTest::mouseClick(child<QPushButton>("add_btn"), Qt::LeftButton);
  ASSERT_FALSE(model->network_shown());

  QEventLoop loop;
  bool woken = false, given_up = false;
  model->on_network_shown(&loop, [&] {
    woken = true;
    loop.quit();
  });
  // Only a guard for a loop that is never woken: the wait ends, the test fails.
  QTimer::singleShot(std::chrono::seconds(30), &loop, [&] {
    given_up = !woken;
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(woken);
  EXPECT_FALSE(given_up);
  EXPECT_TRUE(
      child<QLabel>("worst_label")->text().startsWith(QStringLiteral("Worst point: Fan F-201 ")));
  EXPECT_TRUE(net->worst_label()->text().startsWith(QStringLiteral("Worst point: Fan F-201")));
  EXPECT_EQ(model->networks_evaluated_here(), here);
}

TEST_F(window_network_test, suggest_cable_size_for_the_lighting_circuit) {
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row_centre(5));
  settle();
  QPushButton* add = child<QPushButton>("add_btn");
  ASSERT_EQ(add->text(), QStringLiteral("Update Selected Row"));
  const std::vector<calc::stage_row> before = plant();

  pick(right_click(5), QStringLiteral("Suggest cable size..."));
  // The dialog goes when it is closed.
  QPointer<size_dialog> dialog = w->findChild<size_dialog*>(QStringLiteral("size_dialog"));
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("size_stage"))->text(),
            QStringLiteral("Row 6: SDB-2 → Lighting L-1, Multi-Core Copper/PVC, 90.0 m; the drop "
                           "where it starts: 1.89 %."));
  // The dialog starts at the point's own limit.
  EXPECT_EQ(dialog->limit(), 5.225);
  EXPECT_EQ(dialog->smallest_size(), QStringLiteral("16"));
  // A disabled "Use this size" looks disabled.
  const QImage enabled = dialog->use_button()->grab().toImage();
  retype(*dialog->limit_field(), QStringLiteral("2"));
  ASSERT_FALSE(dialog->use_button()->isEnabled());
  EXPECT_NE(dialog->use_button()->grab().toImage(), enabled);
  retype(*dialog->limit_field(), QStringLiteral("5"));
  ASSERT_TRUE(dialog->use_button()->isEnabled());
  EXPECT_EQ(dialog->use_button()->grab().toImage(), enabled);

  QTest::mouseClick(dialog->use_button(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  // The panel holds the size and its figure as a pick of it would; the table is unchanged.
  panel::choice_box* sizes = child<panel::choice_box>("opt_csa");
  EXPECT_EQ(sizes->shown_text(), QStringLiteral("16"));
  EXPECT_EQ(child<QLineEdit>("ent_mv_amp")->text(), QStringLiteral("1.275"));
  EXPECT_EQ(tree->model()->index(5, 8).data().toString(), before[5][8]);
  EXPECT_EQ(add->text(), QStringLiteral("Update Selected Row"));

  // "Update Selected Row" puts it in the table: the lighting is now at 3.72 %.
  QTest::mouseClick(add, Qt::LeftButton);
  settle();
  EXPECT_EQ(tree->model()->index(5, 8).data().toString(), QStringLiteral(" 16 Copper/PVC"));
  EXPECT_EQ(tree->model()->index(5, 0).data(Qt::ToolTipRole).toString().section(u'\n', 0, 0),
            QStringLiteral("At Lighting L-1: 3.72 % from Transformer, 1.83 % in its own stage; "
                           "221.44 V there; within the limit of 5.22 %"));
  EXPECT_EQ(child<QLabel>("worst_label")->text(),
            QStringLiteral("Worst point: Lighting L-1 3.72 %"));
  EXPECT_TRUE(child<QLabel>("worst_label")->styleSheet().isEmpty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_network_test, the_project_s_load_types_supply_and_own_limit) {
  // The lighting circuit marked as lighting, from a private supply: 6 % and
  // its 45 m of route beyond 100 m.
  std::vector<calc::stage_record> stages;
  for (const calc::stage_row& row : plant()) stages.emplace_back(row);
  stages[5].set_extras(calc::stage_extras{calc::load_type::lighting});
  project::project_context context;
  context.project_name = QStringLiteral("Plant");
  context.extras.supply = calc::supply::private_supply;
  const QString path = dir.filePath(QStringLiteral("extras.tdn"));
  ASSERT_TRUE(project::save_project_stages(path, context, stages).ok());
  boxes.paths.push_back(path);
  QTest::mouseClick(button(QStringLiteral("Load Project")), Qt::LeftButton);
  settle();
  EXPECT_TRUE(tree->model()
                  ->index(5, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .section(u'\n', 0, 0)
                  .endsWith(QStringLiteral("above the limit of 6.22 %")));
  EXPECT_TRUE(tree->model()
                  ->index(0, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .section(u'\n', 0, 0)
                  .endsWith(QStringLiteral("within the limit of 8.00 %")));

  // An own limit typed in the network window holds for every point and is
  // saved with the project.
  pick(right_click(0), QStringLiteral("Drop along the network..."));
  network_window* net = w->findChild<network_window*>(QStringLiteral("network_window"));
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(net->limit_field()->text().isEmpty());
  EXPECT_TRUE(net->sources_label()->text().contains(QStringLiteral("for a private supply")));
  retype(*net->limit_field(), QStringLiteral("10"));
  settle();
  EXPECT_TRUE(tree->model()
                  ->index(5, 0)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .section(u'\n', 0, 0)
                  .endsWith(QStringLiteral("within the limit of 10.00 %")));
  EXPECT_EQ(child<QLabel>("worst_label")->styleSheet(), QString());
  const QString saved = dir.filePath(QStringLiteral("saved.tdn"));
  boxes.paths.push_back(saved);
  QTest::mouseClick(button(QStringLiteral("Save Project")), Qt::LeftButton);
  settle();
  const auto back = project::load_project_file(saved);
  ASSERT_TRUE(back.ok()) << back.error().toStdString();
  ASSERT_TRUE(back->context.has_value());
  EXPECT_EQ(back->context->extras.own_limit_percent, 10.0);
  EXPECT_EQ(back->context->extras.supply, calc::supply::private_supply);
  EXPECT_EQ(back->rows[5].extras().load, calc::load_type::lighting);
  // An empty field gives each point its circuit's limit again; a figure a
  // project cannot keep changes nothing.
  retype(*net->limit_field(), QStringLiteral("0"));
  EXPECT_EQ(net->own_limit(), std::nullopt);
  retype(*net->limit_field(), QStringLiteral("150"));
  EXPECT_EQ(net->own_limit(), 15.0);  // the "15" typed on the way stays
}

TEST_F(window_network_test, a_row_that_cannot_be_computed_gives_its_box) {
  // A row of a file whose voltage is 0: the suggestion says why, through the window's boxes.
  std::vector<calc::stage_row> rows = plant();
  rows[2][calc::index_of(calc::cell::volts)] = QStringLiteral("0.0");
  const QString path = dir.filePath(QStringLiteral("zero.tdn"));
  ASSERT_TRUE(project::save_project_file(path, project::project_context{}, rows).ok());
  boxes.paths.push_back(path);
  QTest::mouseClick(button(QStringLiteral("Load Project")), Qt::LeftButton);
  settle();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row_centre(2));
  settle();
  pick(right_click(2), QStringLiteral("Suggest cable size..."));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
  EXPECT_EQ(boxes.shown[0].text, QStringLiteral("An unexpected error occurred: division by zero"));
  EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("size_dialog")), nullptr);
}

}  // namespace
