// The main window under the offscreen platform: its start state, layout,
// appearance, assets and the posts of its workers.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QScreen>
#include <optional>

#include "app/window_fit.h"
#include "app_window_fixture.h"

namespace {

// The window opens at its designed size where the screen has room for it
// and its frame, otherwise as large as the screen's area allows, the frame
// wholly on the screen. Run on a 1366x768 screen too (tests/CMakeLists.txt).
TEST_F(window_test, opens_wholly_on_its_screen) {
  const QRect available = w->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(w->frameGeometry()))
      << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " on "
      << available.width() << "x" << available.height();
  const QSize frame = w->frameGeometry().size() - w->geometry().size();
  EXPECT_EQ(w->size(), QSize(1350, 950).boundedTo(available.size() - frame));
}

struct fit_case {
  const char* name;
  QRect available;
  QSize size;
  std::optional<QPoint> position;
};

class fit_rule : public testing::TestWithParam<fit_case> {};

TEST_P(fit_rule, designed_size_where_there_is_room) {
  const window_fit fit = fit_window(QSize(1350, 950), GetParam().available);
  EXPECT_EQ(fit.size, GetParam().size);
  EXPECT_EQ(fit.position, GetParam().position);
}

const fit_case fit_cases[] = {
    {"full_hd_has_room", QRect(0, 0, 1920, 1040), QSize(1350, 950), std::nullopt},
    {"exactly_the_designed_size", QRect(0, 0, 1350, 950), QSize(1350, 950), std::nullopt},
    {"laptop_is_too_low", QRect(0, 0, 1366, 728), QSize(1350, 728), QPoint(0, 0)},
    {"small_screen_with_a_bar_on_top", QRect(0, 30, 1024, 570), QSize(1024, 570), QPoint(0, 30)},
    {"second_screen_to_the_left", QRect(-1280, 0, 1280, 984), QSize(1280, 950), QPoint(-1280, 0)},
};

INSTANTIATE_TEST_SUITE_P(window_fit, fit_rule, testing::ValuesIn(fit_cases),
                         [](const testing::TestParamInfo<fit_case>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(window_fit, the_frame_is_brought_onto_the_screen) {
  const QRect screen(0, 0, 1366, 728);
  // Inside already: left where it is.
  EXPECT_EQ(fit_frame(QRect(10, 10, 800, 600), QRect(12, 40, 796, 568), screen), std::nullopt);
  // A title bar of 30 and borders of 2 below the top: the window shrinks by
  // the frame and its frame starts at the top.
  EXPECT_EQ(fit_frame(QRect(0, 0, 1354, 760), QRect(2, 30, 1350, 728), screen),
            QRect(2, 30, 1350, 696));
  // Off the right edge: moved back, its size kept.
  EXPECT_EQ(fit_frame(QRect(900, 100, 604, 432), QRect(902, 130, 600, 400), screen),
            QRect(764, 130, 600, 400));
}

TEST_F(window_test, start_state) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));
  EXPECT_EQ(w->size(), QSize(1350, 950));
  EXPECT_EQ(shown_appearance(), appearance::light);
  EXPECT_EQ(row_count(), 0);
  EXPECT_EQ(label("total_label")->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));
  EXPECT_TRUE(total_colour().isEmpty());  // the default colour until the first totals
  EXPECT_EQ(field("ent_project")->text(), QString());
  EXPECT_EQ(field("ent_project")->placeholderText(), QStringLiteral("e.g. Velmora Hospital"));
  EXPECT_EQ(field("ent_from")->text(), QString());
  EXPECT_EQ(field("ent_to")->text(), QString());
  EXPECT_EQ(shown("opt_phase"), QStringLiteral("3-Phase"));
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("400"));
  EXPECT_EQ(shown("opt_p_unit"), QStringLiteral("kW"));
  EXPECT_EQ(field("ent_p_val")->text(), QString());
  EXPECT_EQ(field("ent_p_val")->placeholderText(), QStringLiteral("100"));
  EXPECT_EQ(field("ent_pf")->text(), QStringLiteral("0.8"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Copper"));
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Multi-Core"));
  EXPECT_EQ(shown("opt_ins"), QStringLiteral("XLPE"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Flat"));
  EXPECT_FALSE(box("opt_form")->isEnabled());
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("1.5"));
  EXPECT_EQ(box("opt_csa")->entries(),
            *cables.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Copper")));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("20.341"));
  EXPECT_EQ(field("ent_len")->text(), QStringLiteral("50"));
  EXPECT_EQ(field("ent_runs")->text(), QStringLiteral("1"));
  EXPECT_EQ(shown("theme_cb"), QStringLiteral("Light"));
  EXPECT_EQ(button("add_btn")->text(), QStringLiteral("ADD / Update"));
  EXPECT_EQ(fill_of(button("add_btn")), QColor(QStringLiteral("#27ae60")));
  EXPECT_EQ(label("ver_label")->text(), QStringLiteral("Version: %1").arg(CURRENT_VERSION));
  EXPECT_FALSE(label("new_ver_label")->isVisible());
  EXPECT_FALSE(button("update_btn")->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

// At the start-up size the whole panel fits: "ADD / Update" needs no
// scrolling to be reached (a wider fallback face than the window's pushed it
// below the panel's visible part under Wine).
TEST_F(window_test, add_button_is_in_sight_at_the_start_up_size) {
  ASSERT_EQ(w->size(), QSize(1350, 950));
  auto* sidebar = find<QScrollArea>("sidebar");
  QPushButton* add = button("add_btn");
  ASSERT_TRUE(add->isVisible());
  const QRect in_view(add->mapTo(sidebar->viewport(), QPoint(0, 0)), add->size());
  EXPECT_TRUE(sidebar->viewport()->rect().contains(in_view))
      << "the button at " << in_view.y() << ".." << in_view.bottom() << " in a panel of height "
      << sidebar->viewport()->height();
}

// The panel's groups lie below what the first frame shows: a window not yet
// painted holds them hidden, styled as the rest of the panel and with their
// values; its first frame shows them.
TEST_F(window_test, the_panel_groups_are_shown_once_the_first_frame_is_painted) {
  window_options options{program_dir.path(), program_dir.path()};
  options.settings_file = program_dir.filePath(QStringLiteral("settings.ini"));
  main_window unpainted(boxes, {QStringLiteral("tridano.exe")}, options);
  const auto in = [](main_window& window, const char* name) {
    return window.findChild<QWidget*>(QLatin1String(name));
  };
  const auto expect_groups = [&](main_window& window, bool painted) {
    for (const char* name : {"conditions_group", "circuit_group"}) {
      ASSERT_NE(in(window, name), nullptr) << name;
      EXPECT_EQ(in(window, name)->isHidden(), !painted) << name;
    }
    // A group's field, drop-down and button against those above the groups.
    for (const auto& [grouped, above] :
         {std::pair{"ent_ambient", "ent_volt"}, std::pair{"opt_supply", "opt_phase"},
          std::pair{"default_conditions_btn", "add_btn"}}) {
      ASSERT_FALSE(in(window, above)->styleSheet().isEmpty()) << above;
      EXPECT_EQ(in(window, grouped)->styleSheet(), in(window, above)->styleSheet()) << grouped;
    }
  };
  expect_groups(unpainted, false);
  expect_groups(*w, true);
  EXPECT_EQ(unpainted.findChild<panel::choice_box*>(QStringLiteral("opt_supply"))->shown_text(),
            shown("opt_supply"));

  unpainted.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&unpainted));
  settle();
  expect_groups(unpainted, true);
}

// Every field of the panel, those of the installation conditions too, lies
// wholly within the side panel's width: a long entry (a method's description)
// once widened the panel and cut every field at the right.
TEST_F(window_test, every_field_fits_the_width_of_the_side_panel) {
  auto* sidebar = find<QScrollArea>("sidebar");
  const int width = sidebar->viewport()->width();
  for (const char* name :
       {"ent_project", "ent_volt", "opt_phase", "opt_csa", "ent_mv_amp", "ent_runs",
        "opt_load_type", "opt_supply", "opt_method", "opt_arrangement", "opt_figure_source"}) {
    auto* field = w->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(field, nullptr) << name;
    const int right = field->mapTo(sidebar->viewport(), QPoint(field->width(), 0)).x();
    EXPECT_LE(right, width) << name << " ends at " << right << " in a panel " << width << " wide";
  }
}

// The worst point reads whole under the totals at the start-up size and on
// a laptop's width, beside the buttons; a name too long for the bar gives
// way in its middle, and its figure still shows. The row labels of the side
// panel, its groups' too, are not cut ("Circuits grouped:" lost its colon).
// Run on a 1366x768 screen too (tests/CMakeLists.txt).
TEST_F(window_test, worst_point_and_row_labels_show_whole) {
  const struct {
    QString name;
    bool whole;
  } names[] = {
      {QStringLiteral("Distribution Board 7"), true},
      {QStringLiteral("Sub-distribution board of the east wing, second floor, riser B"), false}};
  const auto fits = [](const QLabel* l) {
    return l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
  };
  fill_first_example();
  type(field("ent_len"), QStringLiteral("700"));
  for (const auto& [name, whole] : names) {
    button("reset_btn")->click();
    type(field("ent_to"), name);
    button("add_btn")->click();
    settle();
    ASSERT_EQ(row_count(), 1);
    for (const QSize size : {QSize(1350, 950), QSize(1366, 768)}) {
      w->resize(size.boundedTo(w->screen()->availableGeometry().size()));
      settle();
      const QString at = name + QStringLiteral(" at ") + QString::number(w->width());
      QLabel* worst = label("worst_label");
      const QString text = worst->text();
      EXPECT_TRUE(text.startsWith(QStringLiteral("Worst point: "))) << at.toStdString();
      EXPECT_TRUE(text.endsWith(QStringLiteral(" 10.96 %"))) << text.toStdString();
      EXPECT_EQ(text == QStringLiteral("Worst point: %1 10.96 %").arg(name), whole)
          << text.toStdString();
      if (!whole) {
        EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
      }
      EXPECT_TRUE(worst->toolTip().contains(name)) << at.toStdString();
      EXPECT_TRUE(fits(worst)) << at.toStdString() << ": "
                               << worst->fontMetrics().horizontalAdvance(text) << " in "
                               << worst->contentsRect().width();
      // The totals and the buttons keep their room beside it.
      EXPECT_TRUE(fits(label("total_label"))) << at.toStdString();
      EXPECT_EQ(button("pdf_btn")->width(), 135);
      const QRect bar = region("summary_frame")->rect();
      for (QWidget* shown :
           {static_cast<QWidget*>(worst), static_cast<QWidget*>(button("delete_btn"))})
        EXPECT_TRUE(
            bar.contains(QRect(shown->mapTo(region("summary_frame"), QPoint(0, 0)), shown->size())))
            << at.toStdString() << " " << shown->objectName().toStdString();
    }
  }
  const QList<QLabel*> rows = region("sidebar")->findChildren<QLabel*>(QStringLiteral("row_label"));
  ASSERT_FALSE(rows.isEmpty());
  for (const QLabel* row : rows) EXPECT_TRUE(fits(row)) << row->text().toStdString();
}

TEST_F(window_test, named_widgets_carry_their_names) {
  for (const char* name :
       {"sidebar",    "main_frame",  "version_frame", "summary_frame", "tree",      "total_label",
        "theme_cb",   "img_label",   "add_btn",       "pdf_btn",       "ver_label", "new_ver_label",
        "update_btn", "ent_project", "ent_from",      "ent_to",        "ent_volt",  "ent_p_val",
        "ent_pf",     "ent_mv_amp",  "ent_len",       "ent_runs",      "opt_phase", "opt_p_unit",
        "opt_mat",    "opt_core",    "opt_ins",       "opt_form",      "opt_csa"}) {
    EXPECT_NE(w->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
  }
}

TEST_F(window_test, regions_keep_their_sizes_when_the_window_grows) {
  w->resize(1600, 1100);
  settle();
  EXPECT_EQ(region("sidebar")->width(), 380);
  EXPECT_EQ(region("version_frame")->height(), 80);
  EXPECT_EQ(region("summary_frame")->height(), 80);
  EXPECT_EQ(region("main_frame")->width(), 1600 - 380 - 40);
  EXPECT_EQ(region("main_frame")->height(), 1100 - 10 - 10 - 80 - 80 - 10 - 10);
  // The side panel ends level with the bottom of the version bar.
  EXPECT_EQ(region("sidebar")->geometry().bottom(), region("version_frame")->geometry().bottom());
  // No minimum size: the window can be made smaller than its contents ask for.
  w->resize(900, 500);
  settle();
  EXPECT_EQ(w->size(), QSize(900, 500));
  EXPECT_EQ(region("sidebar")->width(), 380);
}

// The totals are the figure the user works for: a narrower window may wrap
// them but never cut them off, and a full-size one shows them on one line.
TEST_F(window_test, totals_line_stays_whole_when_the_window_narrows) {
  fill_first_example();
  type(field("ent_len"), QStringLiteral("3000"));
  button("add_btn")->click();
  settle();
  QLabel* totals = label("total_label");
  ASSERT_GE(totals->text().size(), QStringLiteral("Total VD: 100.00 V (10.00%)").size());
  const auto shown_whole = [&] {
    const QRect room = totals->contentsRect();
    const int flags = int(totals->alignment()) | (totals->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = totals->fontMetrics().boundingRect(room, flags, totals->text());
    const QRect in_bar(totals->mapTo(region("summary_frame"), QPoint(0, 0)), totals->size());
    return needed.width() <= room.width() && needed.height() <= room.height() &&
           region("summary_frame")->rect().contains(in_bar);
  };
  for (const QSize size : {QSize(1350, 950), QSize(1100, 700)}) {
    w->resize(size);
    settle();
    EXPECT_TRUE(shown_whole()) << size.width();
  }
  w->resize(1350, 950);
  settle();
  EXPECT_LE(totals->fontMetrics().horizontalAdvance(totals->text()),
            totals->contentsRect().width());
}

TEST_F(window_test, summary_buttons_read_left_to_right) {
  std::vector<std::pair<int, QString>> order;
  for (QPushButton* b : region("summary_frame")->findChildren<QPushButton*>())
    order.emplace_back(b->mapTo(w.get(), QPoint(0, 0)).x(), b->text());
  std::sort(order.begin(), order.end());
  QStringList texts;
  for (const auto& [x, text] : order) texts << text;
  EXPECT_EQ(texts,
            (QStringList{"Save Project", "Load Project", "Export PDF Report", "RESET", "DELETE"}));
  EXPECT_EQ(button("pdf_btn")->width(), 135);
  EXPECT_EQ(button("load_btn")->width(), 100);
  EXPECT_EQ(button("save_btn")->width(), 100);
  // The fills as drawn, not only as asked for.
  const std::pair<QPushButton*, const char*> fills[] = {
      {button("save_btn"), "#34495e"},   {button("load_btn"), "#34495e"},
      {button("pdf_btn"), "#2980b9"},    {button("reset_btn"), "#c0392b"},
      {button("delete_btn"), "#d35400"}, {button("add_btn"), "#27ae60"}};
  for (const auto& [button, fill] : fills) {
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(QLatin1String(fill)))
        << button->text().toStdString();
  }
  EXPECT_LT(label("total_label")->mapTo(w.get(), QPoint(0, 0)).x(), order.front().first);
  // Each button keeps 10 to either side, DELETE included at the bar's right edge.
  const int delete_right =
      button("delete_btn")
          ->mapTo(region("summary_frame"), QPoint(button("delete_btn")->width(), 0))
          .x();
  EXPECT_EQ(region("summary_frame")->width() - delete_right, 10);
  const int reset_right =
      button("reset_btn")
          ->mapTo(region("summary_frame"), QPoint(button("reset_btn")->width(), 0))
          .x();
  EXPECT_EQ(button("delete_btn")->mapTo(region("summary_frame"), QPoint(0, 0)).x() - reset_right,
            20);
}

TEST_F(window_test, version_bar_exports_fit_beside_the_version) {
  for (const QSize size : {QSize(1350, 950), QSize(1100, 700)}) {
    w->resize(size);
    settle();
    QWidget* bar = region("version_frame");
    const auto in_bar = [&](QWidget* widget) {
      return QRect(widget->mapTo(bar, QPoint(0, 0)), widget->size());
    };
    int left = in_bar(label("ver_label")).right();
    for (const char* name : {"design_btn", "schedule_btn", "report_settings_btn"}) {
      QPushButton* b = button(name);
      ASSERT_TRUE(b->isVisible()) << name;
      EXPECT_TRUE(bar->rect().contains(in_bar(b))) << name << " at " << size.width();
      EXPECT_GE(b->width(), b->sizeHint().width()) << name << ": its caption is whole";
      EXPECT_LT(left, in_bar(b).left()) << name << " left to right, apart";
      left = in_bar(b).right();
    }
  }
}

TEST_F(window_test, table_shows_headings_and_row_numbers_centred) {
  const QStringList headings{
      "From",        "To",          "Phase",        "Volt (V)",   "PF",     "Load",  "Current (A)",
      "No. of Runs", "Cable (mm²)", "mv/AMP/Meter", "Length (m)", "VD (V)", "VD (%)"};
  ASSERT_EQ(view()->model()->columnCount(), 13);
  for (int c = 0; c < 13; ++c)
    EXPECT_EQ(view()->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c));
  EXPECT_TRUE(view()->verticalHeader()->isVisible());
  EXPECT_EQ(view()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(view()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  add_rows({"400"});
  EXPECT_EQ(view()
                ->model()
                ->data(view()->model()->index(0, 0), Qt::TextAlignmentRole)
                .value<Qt::Alignment>(),
            Qt::AlignCenter);
  // The columns share the view's width; given room, each has at least its
  // set width (110 for the cable column, 60 for the others).
  w->resize(2400, 950);
  settle();
  const QHeaderView* header = view()->horizontalHeader();
  const int cable = static_cast<int>(calc::index_of(calc::cell::cable));
  int total = 0;
  for (int c = 0; c < 13; ++c) {
    EXPECT_GE(header->sectionSize(c), c == cable ? 110 : 60) << c;
    EXPECT_LE(header->sectionSize(c), header->sectionSize(cable)) << c;
    total += header->sectionSize(c);
  }
  EXPECT_EQ(total, view()->viewport()->width());
}

TEST_F(window_test, appearance_switches_both_ways) {
  // The fill of a text field as drawn.
  const auto field_fill = [this] {
    const QImage image = field("ent_volt")->grab().toImage();
    return image.pixelColor(image.width() - 4, image.height() / 2);
  };
  const QColor light = field_fill();
  pick(box("theme_cb"), QStringLiteral("Dark"));
  EXPECT_EQ(shown_appearance(), appearance::dark);
  EXPECT_LT(field_fill().lightness(), light.lightness() - 100);
  EXPECT_LT(w->palette().color(QPalette::Window).lightness(), 80);
  pick(box("theme_cb"), QStringLiteral("Light"));
  EXPECT_EQ(shown_appearance(), appearance::light);
  EXPECT_EQ(field_fill(), light);
}

// The window as the sheet over the whole window styled it, the look that
// styling each region and widget on its own must keep.
void whole_window_sheet(QWidget& window, appearance mode) {
  window.setPalette(appearance_palette(mode));
  window.setStyleSheet(appearance_style_sheet(mode));
}

// Screenshots of the window styled widget by widget against the same window
// under the whole-window sheet, pixel by pixel, in one appearance.
class look_test : public window_test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    window_test::SetUp();
    window_options whole{program_dir.path(), program_dir.path()};
    whole.style = whole_window_sheet;
    reference = std::make_unique<main_window>(reference_boxes,
                                              QStringList{QStringLiteral("tridano.exe")}, whole);
    reference->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
    for (main_window* each : windows()) pick(in(*each, "theme_cb"), QLatin1String(GetParam()));
  }

  std::vector<main_window*> windows() const { return {w.get(), reference.get()}; }
  template <class T = panel::choice_box>
  static T* in(main_window& window, const char* name) {
    return window.findChild<T*>(QLatin1String(name));
  }

  // What `part` of each window draws while that window is the active one,
  // so that the focus shows as it does for a user.
  void expect_same_pixels(const std::function<QWidget*(main_window&)>& part, const char* what) {
    QImage shot[2];
    for (int i = 0; i < 2; ++i) {
      main_window& window = *windows()[std::size_t(i)];
      QApplication::setActiveWindow(&window);
      settle();
      QWidget* widget = part(window);
      ASSERT_NE(widget, nullptr) << what;
      shot[i] = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    ASSERT_EQ(shot[0].size(), shot[1].size()) << what;
    int differing = 0;
    QPoint first;
    for (int y = 0; y < shot[0].height(); ++y)
      for (int x = 0; x < shot[0].width(); ++x)
        if (shot[0].pixel(x, y) != shot[1].pixel(x, y) && differing++ == 0) first = {x, y};
    if (differing == 0) return;
    // Both pictures stay behind for a look at the difference.
    QTemporaryDir kept;
    kept.setAutoRemove(false);
    shot[0].save(kept.filePath(QStringLiteral("per_widget.png")));
    shot[1].save(kept.filePath(QStringLiteral("whole_window_sheet.png")));
    ADD_FAILURE() << what << ": " << differing << " pixels differ, the first at (" << first.x()
                  << ", " << first.y() << "): " << QColor(shot[0].pixel(first)).name().toStdString()
                  << " against " << QColor(shot[1].pixel(first)).name().toStdString()
                  << "; both pictures in " << kept.path().toStdString();
  }

  // The two windows side by side through a user's steps: the start, a field
  // marked as missing, a row added and selected, a field with the focus, an
  // open drop-down and a message box.
  void expect_same_looks();

  scripted_dialogs reference_boxes;
  std::unique_ptr<main_window> reference;
};

void look_test::expect_same_looks() {
  const auto whole = [](main_window& window) -> QWidget* { return &window; };
  // At start: the hints, the disabled formation drop-down, the empty table.
  expect_same_pixels(whole, "the window at start");

  // An add without the power value: the field is marked as missing.
  for (main_window* each : windows()) in<QPushButton>(*each, "add_btn")->click();
  settle();
  expect_same_pixels(whole, "a field marked as missing");

  // A row added and selected: the table with its headings and selection, the
  // totals in their colour, the add button in its editing state.
  for (main_window* each : windows()) {
    auto* power = in<QLineEdit>(*each, "ent_p_val");
    power->setFocus();
    QTest::keyClicks(power, QStringLiteral("100"));
    in<QPushButton>(*each, "add_btn")->click();
    settle();
    auto* table = in<QTableView>(*each, "tree");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 1)).center());
    settle();
  }
  expect_same_pixels(whole, "a row added and selected");

  // A text field with the focus.
  for (main_window* each : windows()) in<QLineEdit>(*each, "ent_len")->setFocus();
  expect_same_pixels(whole, "a field with the focus");

  // The open list of a drop-down.
  for (main_window* each : windows()) {
    in(*each, "opt_csa")->showPopup();
    settle();
  }
  expect_same_pixels([](main_window& window) { return in(window, "opt_csa")->view()->window(); },
                     "an open drop-down");
  for (main_window* each : windows()) in(*each, "opt_csa")->hidePopup();

  // A message box over the window, a window of its own.
  std::vector<std::unique_ptr<QMessageBox>> notes;
  for (main_window* each : windows()) {
    notes.push_back(std::make_unique<QMessageBox>(
        QMessageBox::Warning, QStringLiteral("Input Error"),
        QStringLiteral("Please enter valid numeric values."), QMessageBox::Ok, each));
    notes.back()->show();
    settle();
  }
  expect_same_pixels([](main_window& window) { return window.findChild<QMessageBox*>(); },
                     "a message box");
}

TEST_P(look_test, each_widget_styled_on_its_own_draws_as_the_whole_window_sheet) {
  expect_same_looks();
}

// The other appearance leaves nothing behind: neither in the application's
// palette, for a window built while another window had it, nor in a window
// switched to it and back.
TEST_P(look_test, the_other_appearance_and_back_draws_as_this_one) {
  const QString mode = QLatin1String(GetParam());
  const QString other =
      mode == QLatin1String("Dark") ? QStringLiteral("Light") : QStringLiteral("Dark");
  pick(in(*w, "theme_cb"), other);
  make_window();
  for (main_window* each : windows()) pick(in(*each, "theme_cb"), mode);
  expect_same_looks();

  // With a row in the table and the focus in a field.
  pick(in(*w, "theme_cb"), other);
  pick(in(*w, "theme_cb"), mode);
  expect_same_pixels([](main_window& window) -> QWidget* { return &window; },
                     "the window switched to the other appearance and back");
}

INSTANTIATE_TEST_SUITE_P(appearances, look_test, ::testing::Values("Light", "Dark"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                           return std::string(case_info.param);
                         });

// In an open drop-down the entry that Return or a click would pick stands
// out from its neighbours, in both appearances.
TEST_F(window_test, open_drop_down_marks_the_entry_to_be_picked) {
  for (const char* mode : {"Light", "Dark"}) {
    pick(box("theme_cb"), QString::fromLatin1(mode));
    panel::choice_box* sizes = box("opt_csa");
    sizes->showPopup();
    settle();
    QAbstractItemView* list = sizes->view();
    ASSERT_TRUE(list->isVisible()) << mode;
    list->setCurrentIndex(list->model()->index(3, 0));
    settle();
    const QImage image = list->viewport()->grab().toImage();
    const auto fill_of = [&](int row) {
      const QRect r = list->visualRect(list->model()->index(row, 0));
      // Right of the short size texts, where only the fill shows.
      return QColor(image.pixel(r.right() - 4, r.center().y()));
    };
    const QColor marked = fill_of(3), plain = fill_of(5);
    const int distance = std::abs(marked.red() - plain.red()) +
                         std::abs(marked.green() - plain.green()) +
                         std::abs(marked.blue() - plain.blue());
    EXPECT_GT(distance, 150) << mode << " " << marked.name().toStdString() << " vs "
                             << plain.name().toStdString();
    sizes->hidePopup();
    settle();
  }
}

TEST_F(window_test, assets_from_the_support_folder) {
  EXPECT_EQ(w->asset_path(QStringLiteral("logo.ico")),
            QDir(program_dir.path()).filePath(QStringLiteral("_internal/logo.ico")));
  // Every image of the icon file: the sizes a window shows, none to be
  // scaled down at start-up.
  EXPECT_EQ(w->windowIcon().availableSizes(),
            (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
  EXPECT_FALSE(label("img_label")->pixmap().isNull());
  EXPECT_EQ(label("img_label")->pixmap().size(), QSize(280, 150));
  // The picture is shipped at the size it is shown at.
  EXPECT_EQ(QImage(source_dir() + QStringLiteral("/assets/formating.png")).size(), QSize(280, 150));
  EXPECT_TRUE(label("img_label")->text().isEmpty());
}

TEST_F(window_test, missing_assets_fall_back_silently) {
  QTemporaryDir bare;
  w.reset();
  w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                    window_options{bare.path(), bare.path()});
  // Outside an installation assets are looked up in the working directory.
  EXPECT_EQ(w->asset_path(QStringLiteral("logo.png")), QDir(bare.path()).filePath("logo.png"));
  EXPECT_TRUE(w->windowIcon().availableSizes().isEmpty());
  EXPECT_EQ(label("img_label")->text(), QStringLiteral("[Image: Flat vs Trefoil]"));
  EXPECT_TRUE(label("img_label")->pixmap().isNull());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, posts_from_a_worker_run_on_the_ui_thread_in_order) {
  QStringList log;
  const auto ui = QThread::currentThread();
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i)
      w->post([&log, ui, i] {
        log << QString::number(i) + (QThread::currentThread() == ui ? "ui" : "?");
      });
  });
  worker.join();
  EXPECT_TRUE(log.isEmpty());  // queued, not run on the worker
  settle();
  EXPECT_EQ(log, (QStringList{"0ui", "1ui", "2ui"}));
}

TEST_F(window_test, file_buttons_do_nothing_when_their_dialog_is_cancelled) {
  button("save_btn")->click();
  button("load_btn")->click();
  button("pdf_btn")->click();
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
