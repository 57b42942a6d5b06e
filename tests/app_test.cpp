// The main window under the offscreen platform: start state, the panel's
// reactions, adding, the editing cycle through the table, and the assets.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <regex>
#include <thread>

#include "app/dialogs.h"
#include "app/stage_table_model.h"
#include "app/tridano.h"
#include "project/project_file.h"

#ifndef _WIN32
#include <poppler-document.h>
#include <poppler-page.h>
#endif

namespace {

// Records every box and answers file dialogs from a script; never blocks.
struct scripted_dialogs : dialogs {
  struct box {
    calc::box_kind kind;
    QString title, text;
  };
  std::vector<box> shown;
  std::deque<QString> paths;
  struct save_request {
    QString caption, proposed_name, default_suffix, filter_label, pattern;
  };
  std::vector<save_request> save_requests;
  void show_message(calc::box_kind kind, const QString& title, const QString& text) override {
    shown.push_back({kind, title, text});
  }
  QString ask_save_path(const QString& caption, const QString& proposed, const QString& suffix,
                        const QString& label, const QString& pattern) override {
    save_requests.push_back({caption, proposed, suffix, label, pattern});
    return next_path();
  }
  struct open_request {
    QString filter_label, pattern;
  };
  std::vector<open_request> open_requests;
  QString ask_open_path(const QString&, const QString& label, const QString& pattern) override {
    open_requests.push_back({label, pattern});
    return next_path();
  }
  QString next_path() {
    if (paths.empty()) return {};
    QString p = paths.front();
    paths.pop_front();
    return p;
  }
};

QString source_dir() { return QStringLiteral(TRIDANO_TEST_SOURCE_DIR); }

// A program folder laid out as an installation: _internal with the assets.
void install_assets(const QString& program_dir) {
  QDir(program_dir).mkpath(QStringLiteral("_internal"));
  for (const char* name : {"logo.ico", "logo.png", "formating.png"}) {
    QFile::copy(source_dir() + QStringLiteral("/assets/") + QLatin1String(name),
                program_dir + QStringLiteral("/_internal/") + QLatin1String(name));
  }
}

class window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_dir.isValid());
    install_assets(program_dir.path());
    make_window();
  }

  void make_window(QStringList args = {QStringLiteral("tridano.exe")}) {
    w.reset();
    w = std::make_unique<tridano>(boxes, std::move(args),
                                  window_options{program_dir.path(), program_dir.path()});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    settle();
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // A user's pick of `text` from a drop-down.
  static void pick(panel::choice_box* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    emit box->activated(index);
    settle();
  }
  // Replaces the field's text by typing, as a user does.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

  void fill_first_example() {
    type(w->ent_from, QStringLiteral("Source"));
    type(w->ent_to, QStringLiteral("Load"));
    type(w->ent_p_val, QStringLiteral("100"));
    pick(w->opt_csa, QStringLiteral("95"));
  }

  QPoint row_point(int row) const { return w->tree->visualRect(w->model->index(row, 1)).center(); }
  void click_row(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(w->tree->viewport(), Qt::LeftButton, mods, row_point(row));
    settle();
  }
  // Rows given by their voltage cell, so each is easy to tell apart.
  void add_rows(std::initializer_list<const char*> voltages) {
    fill_first_example();
    for (const char* v : voltages) {
      type(w->ent_volt, QString::fromUtf8(v));
      w->add_stage();
      settle();
    }
  }
  QString cell(int row, int column) const { return w->stages.at(row).cells.at(column); }

  QTemporaryDir program_dir;
  scripted_dialogs boxes;
  std::unique_ptr<tridano> w;
};

TEST_F(window_test, start_state) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano"));
  EXPECT_EQ(w->size(), QSize(1350, 950));
  EXPECT_EQ(w->current_appearance(), appearance::light);
  EXPECT_EQ(w->stages.size(), 0);
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));
  EXPECT_TRUE(w->total_colour().isEmpty());  // the default colour until the first totals
  EXPECT_EQ(w->ent_project->text(), QString());
  EXPECT_EQ(w->ent_project->placeholderText(), QStringLiteral("e.g. Velmora Hospital"));
  EXPECT_EQ(w->ent_from->text(), QString());
  EXPECT_EQ(w->ent_to->text(), QString());
  EXPECT_EQ(w->var_phase->get(), QStringLiteral("3-Phase"));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("400"));
  EXPECT_EQ(w->var_p_unit->get(), QStringLiteral("kW"));
  EXPECT_EQ(w->ent_p_val->text(), QString());
  EXPECT_EQ(w->ent_p_val->placeholderText(), QStringLiteral("100"));
  EXPECT_EQ(w->ent_pf->text(), QStringLiteral("0.8"));
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Copper"));
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Multi-Core"));
  EXPECT_EQ(w->var_ins->get(), QStringLiteral("XLPE"));
  EXPECT_EQ(w->opt_form->shown_text(), QStringLiteral("Flat"));
  EXPECT_FALSE(w->opt_form->isEnabled());
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("1.5"));
  EXPECT_EQ(w->opt_csa->entries(),
            *w->db.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Copper")));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("20.341"));
  EXPECT_EQ(w->ent_len->text(), QStringLiteral("50"));
  EXPECT_EQ(w->ent_runs->text(), QStringLiteral("1"));
  EXPECT_EQ(w->theme_cb->shown_text(), QStringLiteral("Light"));
  EXPECT_EQ(w->add_btn->text(), QStringLiteral("ADD / Update"));
  EXPECT_EQ(w->add_button_fill(), QStringLiteral("#27ae60"));
  EXPECT_EQ(w->ver_label->text(), QStringLiteral("Version: 1.0.2"));
  EXPECT_FALSE(w->new_ver_label->isVisible());
  EXPECT_FALSE(w->update_btn->isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, panel_values_are_the_selection_values) {
  EXPECT_EQ(w->var_mat, &w->mat_var);
  EXPECT_EQ(w->var_core, &w->core_var);
  EXPECT_EQ(w->var_form, &w->form_var);
  EXPECT_EQ(w->var_csa, &w->csa_var);
  EXPECT_EQ(&w->opt_mat->value(), &w->mat_var);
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
  EXPECT_EQ(w->sidebar->width(), 380);
  EXPECT_EQ(w->version_frame->height(), 80);
  EXPECT_EQ(w->summary_frame->height(), 80);
  EXPECT_EQ(w->main_frame->width(), 1600 - 380 - 40);
  EXPECT_EQ(w->main_frame->height(), 1100 - 10 - 10 - 80 - 80 - 10 - 10);
  // The side panel ends level with the bottom of the version bar.
  EXPECT_EQ(w->sidebar->geometry().bottom(), w->version_frame->geometry().bottom());
  // No minimum size: the window can be made smaller than its contents ask for.
  w->resize(900, 500);
  settle();
  EXPECT_EQ(w->size(), QSize(900, 500));
  EXPECT_EQ(w->sidebar->width(), 380);
}

// The totals are the figure the user works for: a narrower window may wrap
// them but never cut them off, and a full-size one shows them on one line.
TEST_F(window_test, totals_line_stays_whole_when_the_window_narrows) {
  fill_first_example();
  type(w->ent_len, QStringLiteral("3000"));
  w->add_stage();
  settle();
  QLabel* label = w->total_label;
  ASSERT_GE(label->text().size(), QStringLiteral("Total VD: 100.00 V (10.00%)").size());
  const auto shown_whole = [&] {
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    const QRect in_bar(label->mapTo(w->summary_frame, QPoint(0, 0)), label->size());
    return needed.width() <= room.width() && needed.height() <= room.height() &&
           w->summary_frame->rect().contains(in_bar);
  };
  for (const QSize size : {QSize(1350, 950), QSize(1100, 700)}) {
    w->resize(size);
    settle();
    EXPECT_TRUE(shown_whole()) << size.width();
  }
  w->resize(1350, 950);
  settle();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
}

TEST_F(window_test, summary_buttons_read_left_to_right) {
  std::vector<std::pair<int, QString>> order;
  for (QPushButton* b : w->summary_frame->findChildren<QPushButton*>())
    order.emplace_back(b->mapTo(w.get(), QPoint(0, 0)).x(), b->text());
  std::sort(order.begin(), order.end());
  QStringList texts;
  for (const auto& [x, text] : order) texts << text;
  EXPECT_EQ(texts,
            (QStringList{"Save Project", "Load Project", "Export PDF Report", "RESET", "DELETE"}));
  EXPECT_EQ(w->pdf_btn->width(), 135);
  EXPECT_EQ(w->load_btn->width(), 100);
  EXPECT_EQ(w->save_btn->width(), 100);
  // The fills as drawn, not only as asked for.
  const std::pair<QPushButton*, const char*> fills[] = {
      {w->save_btn, "#34495e"},  {w->load_btn, "#34495e"},   {w->pdf_btn, "#2980b9"},
      {w->reset_btn, "#c0392b"}, {w->delete_btn, "#d35400"}, {w->add_btn, "#27ae60"}};
  for (const auto& [button, fill] : fills) {
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(QLatin1String(fill)))
        << button->text().toStdString();
  }
  EXPECT_LT(w->total_label->mapTo(w.get(), QPoint(0, 0)).x(), order.front().first);
  // Each button keeps 10 to either side, DELETE included at the bar's right edge.
  const int delete_right =
      w->delete_btn->mapTo(w->summary_frame, QPoint(w->delete_btn->width(), 0)).x();
  EXPECT_EQ(w->summary_frame->width() - delete_right, 10);
  const int reset_right =
      w->reset_btn->mapTo(w->summary_frame, QPoint(w->reset_btn->width(), 0)).x();
  EXPECT_EQ(w->delete_btn->mapTo(w->summary_frame, QPoint(0, 0)).x() - reset_right, 20);
}

TEST_F(window_test, table_shows_headings_only_centred) {
  const QStringList headings{
      "From",        "To",          "Phase",        "Volt (V)",   "PF",     "Load",  "Current (A)",
      "No. of Runs", "Cable (mm²)", "mv/AMP/Meter", "Length (m)", "VD (V)", "VD (%)"};
  ASSERT_EQ(w->model->columnCount(), 13);
  for (int c = 0; c < 13; ++c)
    EXPECT_EQ(w->model->headerData(c, Qt::Horizontal).toString(), headings.at(c));
  EXPECT_FALSE(w->tree->verticalHeader()->isVisible());
  EXPECT_EQ(w->tree->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(w->tree->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(w->tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  add_rows({"400"});
  EXPECT_EQ(w->model->data(w->model->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignCenter);
  // The columns share the view's width; given room, each has at least its
  // set width (110 for the cable column, 60 for the others).
  w->resize(2400, 950);
  settle();
  const QHeaderView* header = w->tree->horizontalHeader();
  int total = 0;
  for (int c = 0; c < 13; ++c) {
    EXPECT_GE(header->sectionSize(c), c == 8 ? 110 : 60) << c;
    EXPECT_LE(header->sectionSize(c), header->sectionSize(8)) << c;
    total += header->sectionSize(c);
  }
  EXPECT_EQ(total, w->tree->viewport()->width());
}

TEST_F(window_test, add_at_start_asks_for_missing_data) {
  w->add_btn->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, calc::box_kind::warning);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Missing Data"));
  EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Please fill all electrical parameters."));
  EXPECT_EQ(w->stages.size(), 0);
}

TEST_F(window_test, cable_picks_refill_sizes_and_figure) {
  pick(w->opt_mat, QStringLiteral("Aluminium"));
  EXPECT_EQ(w->opt_csa->entries().front(), QStringLiteral("16"));
  EXPECT_EQ(w->opt_csa->entries().back(), QStringLiteral("400"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("16"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("3.479"));

  pick(w->opt_mat, QStringLiteral("Copper"));
  pick(w->opt_core, QStringLiteral("Single-Core"));
  EXPECT_TRUE(w->opt_form->isEnabled());
  EXPECT_EQ(w->opt_csa->entries().front(), QStringLiteral("4"));
  EXPECT_EQ(w->opt_csa->entries().back(), QStringLiteral("630"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("4"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("8.337"));
  pick(w->opt_form, QStringLiteral("Trefoil"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("8.277"));
  pick(w->opt_ins, QStringLiteral("PVC"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("7.77"));

  pick(w->opt_core, QStringLiteral("Multi-Core"));
  EXPECT_FALSE(w->opt_form->isEnabled());
  EXPECT_EQ(w->opt_form->shown_text(), QStringLiteral("Trefoil"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("1.5"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("20.345"));
}

TEST_F(window_test, repicking_the_shown_material_resets_the_size) {
  pick(w->opt_csa, QStringLiteral("95"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("0.347"));
  pick(w->opt_mat, QStringLiteral("Copper"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("1.5"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("20.341"));
}

TEST_F(window_test, typed_figure_survives_phase_and_unit_picks) {
  type(w->ent_mv_amp, QStringLiteral("0.5"));
  pick(w->opt_phase, QStringLiteral("1-Phase"));
  pick(w->opt_p_unit, QStringLiteral("kVA"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("0.5"));
}

TEST_F(window_test, typed_figure_is_replaced_by_any_cable_pick) {
  struct case_ {
    panel::choice_box* tridano::*box;
    const char* entry;
  };
  const case_ cases[] = {{&tridano::opt_ins, "XLPE"},
                         {&tridano::opt_csa, "1.5"},
                         {&tridano::opt_mat, "Copper"},
                         {&tridano::opt_core, "Multi-Core"}};
  for (const case_& c : cases) {
    type(w->ent_mv_amp, QStringLiteral("0.5"));
    pick((*w).*c.box, QString::fromUtf8(c.entry));
    EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("20.341")) << c.entry;
  }
  // The formation counts only for single-core cable, but its pick refills too.
  pick(w->opt_core, QStringLiteral("Single-Core"));
  type(w->ent_mv_amp, QStringLiteral("0.5"));
  pick(w->opt_form, QStringLiteral("Flat"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("8.337"));
}

TEST_F(window_test, numeric_fields_refuse_letters_free_fields_take_them) {
  type(w->ent_volt, QStringLiteral("4a0"));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("40"));
  type(w->ent_from, QStringLiteral("Main-Board 1"));
  EXPECT_EQ(w->ent_from->text(), QStringLiteral("Main-Board 1"));
  for (QLineEdit* numeric :
       {w->ent_volt, w->ent_p_val, w->ent_pf, w->ent_mv_amp, w->ent_len, w->ent_runs})
    EXPECT_EQ(numeric->validator(), w->vcmd) << numeric->objectName().toStdString();
  for (QLineEdit* free : {w->ent_project, w->ent_from, w->ent_to})
    EXPECT_EQ(free->validator(), nullptr);
  // Emptying is allowed and reads as the empty text, hint or not.
  type(w->ent_pf, QString());
  EXPECT_EQ(w->ent_pf->text(), QString());
  EXPECT_EQ(w->read_form().power_factor, QString());
}

struct worked_example {
  const char* phase;
  const char* volt;
  const char* power;
  const char* unit;
  const char* pf;
  const char* core;
  const char* material;
  const char* size;
  const char* insulation;
  const char* formation;
  const char* figure;  // typed over the table's figure when not null
  const char* length;
  const char* runs;
  QStringList expected;  // cells 2 to 14
};

class add_flow : public window_test, public ::testing::WithParamInterface<worked_example> {};

TEST_P(add_flow, worked_example_row) {
  const worked_example& e = GetParam();
  type(w->ent_from, QStringLiteral("Source"));
  type(w->ent_to, QStringLiteral("Load"));
  pick(w->opt_phase, QLatin1String(e.phase));
  type(w->ent_volt, QLatin1String(e.volt));
  pick(w->opt_p_unit, QLatin1String(e.unit));
  type(w->ent_p_val, QLatin1String(e.power));
  type(w->ent_pf, QLatin1String(e.pf));
  pick(w->opt_mat, QLatin1String(e.material));
  pick(w->opt_core, QLatin1String(e.core));
  pick(w->opt_ins, QLatin1String(e.insulation));
  if (w->opt_form->isEnabled()) pick(w->opt_form, QLatin1String(e.formation));
  pick(w->opt_csa, QLatin1String(e.size));
  if (e.figure) type(w->ent_mv_amp, QLatin1String(e.figure));
  type(w->ent_len, QLatin1String(e.length));
  type(w->ent_runs, QLatin1String(e.runs));
  w->add_btn->click();
  settle();

  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(w->stages.size(), 1);
  const QStringList cells = w->stages.at(0).cells;
  ASSERT_EQ(cells.size(), 15);
  EXPECT_EQ(cells.mid(0, 2), (QStringList{"Source", "Load"}));
  EXPECT_EQ(cells.mid(2), e.expected);
  EXPECT_EQ(w->total_label->text(),
            QStringLiteral("Total VD: %1 V (%2%)").arg(cells.at(11), cells.at(12)));
  EXPECT_EQ(w->total_colour(), QStringLiteral("white"));
  // Nothing is cleared after an add.
  EXPECT_EQ(w->ent_p_val->text(), QLatin1String(e.power));
  EXPECT_EQ(w->ent_from->text(), QStringLiteral("Source"));
}

INSTANTIATE_TEST_SUITE_P(
    examples, add_flow,
    ::testing::Values(
        worked_example{"3-Phase",
                       "400",
                       "100",
                       "kW",
                       "0.8",
                       "Multi-Core",
                       "Copper",
                       "95",
                       "XLPE",
                       "Flat",
                       nullptr,
                       "50",
                       "1",
                       {"3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "1", " 95 Copper/XLPE",
                        "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"}},
        worked_example{"3-Phase",
                       "400",
                       "100",
                       "kVA",
                       "0.8",
                       "Multi-Core",
                       "Copper",
                       "95",
                       "XLPE",
                       "Flat",
                       nullptr,
                       "50",
                       "1",
                       {"3-Phase", "400.0", "0.8", "100.0 kVA", "144.34", "1", " 95 Copper/XLPE",
                        "0.347", "50.0", "2.50", "0.63", "Multi-Core", "Flat"}},
        worked_example{"1-Phase",
                       "230",
                       "5",
                       "kVA",
                       "0.9",
                       "Single-Core",
                       "Aluminium",
                       "16",
                       "PVC",
                       "Trefoil",
                       nullptr,
                       "30",
                       "2.7",
                       {"1-Phase", "230.0", "0.9", "5.0 kVA", "21.74", "2", " 16 Aluminium/PVC",
                        "3.283", "30.0", "1.07", "0.47", "Single-Core", "Trefoil"}},
        worked_example{"3-Phase",
                       "400",
                       "100",
                       "kW",
                       "0.8",
                       "Multi-Core",
                       "Copper",
                       "95",
                       "XLPE",
                       "Flat",
                       "0.9570",
                       "120",
                       "2",
                       {"3-Phase", "400.0", "0.8", "100.0 kW", "180.42", "2", " 95 Copper/XLPE",
                        "0.957", "120.0", "10.36", "2.59", "Multi-Core", "Flat"}}));

TEST_F(window_test, failures_reach_the_user_and_add_nothing) {
  fill_first_example();
  type(w->ent_volt, QStringLiteral("0"));
  w->add_stage();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown.back().title, QStringLiteral("Error"));
  EXPECT_TRUE(boxes.shown.back().text.startsWith(QStringLiteral("An unexpected error occurred: ")));
  type(w->ent_volt, QStringLiteral("400"));
  type(w->ent_mv_amp, QStringLiteral("."));
  w->add_stage();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown.back().title, QStringLiteral("Input Error"));
  EXPECT_EQ(boxes.shown.back().text,
            QStringLiteral("Please enter a valid number for mV/AMP/Meter."));
  EXPECT_EQ(w->stages.size(), 0);
  EXPECT_TRUE(w->total_colour().isEmpty());
}

TEST_F(window_test, totals_turn_red_above_five_percent) {
  fill_first_example();
  type(w->ent_len, QStringLiteral("400"));
  w->add_stage();  // 6.26 % in one stage
  ASSERT_EQ(w->stages.size(), 1);
  EXPECT_EQ(cell(0, 12), QStringLiteral("6.26"));
  EXPECT_EQ(w->total_colour(), QStringLiteral("#e74c3c"));
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: %1 V (6.26%)").arg(cell(0, 11)));
  EXPECT_TRUE(w->total_label->styleSheet().contains(QStringLiteral("#e74c3c")));
  w->reset();
  EXPECT_EQ(w->stages.size(), 0);
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));
  EXPECT_EQ(w->total_colour(), QStringLiteral("white"));
}

TEST_F(window_test, a_bad_loaded_row_keeps_the_new_row_and_the_old_totals) {
  QStringList bad(15, QStringLiteral("x"));
  w->stages.append(bad);
  fill_first_example();
  w->add_stage();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Input Error"));
  EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Please enter valid numeric values."));
  EXPECT_EQ(w->stages.size(), 2);
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));

  w->stages.clear();
  w->stages.append(QStringList{QStringLiteral("short")});
  w->add_stage();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].title, QStringLiteral("Error"));
  EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("An unexpected error occurred: ")));
  EXPECT_EQ(w->stages.size(), 2);
  // DELETE and RESET contain the failure.
  w->delete_btn->click();
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(window_test, selecting_a_row_copies_it_into_the_panel) {
  add_rows({"400"});
  // Move the panel away from the row's values first.
  type(w->ent_from, QStringLiteral("X"));
  pick(w->opt_p_unit, QStringLiteral("kVA"));
  pick(w->opt_mat, QStringLiteral("Aluminium"));
  pick(w->opt_ins, QStringLiteral("PVC"));
  type(w->ent_len, QStringLiteral("7"));

  click_row(0);
  EXPECT_EQ(w->ent_from->text(), QStringLiteral("Source"));
  EXPECT_EQ(w->ent_to->text(), QStringLiteral("Load"));
  EXPECT_EQ(w->var_phase->get(), QStringLiteral("3-Phase"));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("400.0"));
  EXPECT_EQ(w->ent_pf->text(), QStringLiteral("0.8"));
  EXPECT_EQ(w->var_p_unit->get(), QStringLiteral("kW"));
  EXPECT_EQ(w->ent_p_val->text(), QStringLiteral("100.0"));
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Copper"));
  EXPECT_EQ(w->var_ins->get(), QStringLiteral("XLPE"));
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Multi-Core"));
  EXPECT_EQ(w->var_form->get(), QStringLiteral("Flat"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("95"));
  EXPECT_EQ(w->ent_runs->text(), QStringLiteral("1"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("0.347"));
  EXPECT_EQ(w->ent_len->text(), QStringLiteral("50.0"));
  EXPECT_EQ(w->add_btn->text(), QStringLiteral("Update Selected Row"));
  EXPECT_EQ(w->add_button_fill(), QStringLiteral("#e67e22"));
  // What is drawn is the editing fill, not just a remembered state.
  const QImage button = w->add_btn->grab().toImage();
  EXPECT_EQ(button.pixelColor(8, button.height() / 2), QColor(QStringLiteral("#e67e22")));
}

TEST_F(window_test, selection_changes_are_handled_after_the_code_that_made_them) {
  add_rows({"400", "410"});
  type(w->ent_volt, QStringLiteral("999"));
  w->tree->selectionModel()->select(w->model->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Still inside the code that selected: nothing copied yet.
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("999"));
  EXPECT_FALSE(w->add_button_editing());
  settle();
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("410.0"));
  EXPECT_TRUE(w->add_button_editing());
}

TEST_F(window_test, arabic_indic_digits_are_computed) {
  fill_first_example();
  w->ent_volt->setFocus();
  w->ent_volt->selectAll();
  for (QChar digit : QStringLiteral("\u0664\u0660\u0660")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(digit));
    QApplication::sendEvent(w->ent_volt, &press);
  }
  ASSERT_EQ(w->ent_volt->text(), QStringLiteral("\u0664\u0660\u0660"));
  w->add_stage();
  ASSERT_EQ(w->stages.size(), 1);
  EXPECT_EQ(cell(0, 3), QStringLiteral("400.0"));
  EXPECT_EQ(cell(0, 11), QStringLiteral("3.13"));
}

TEST_F(window_test, copy_keeps_a_typed_figure_and_kva) {
  fill_first_example();
  pick(w->opt_p_unit, QStringLiteral("kVA"));
  type(w->ent_p_val, QStringLiteral("5"));
  type(w->ent_mv_amp, QStringLiteral("0.957"));
  w->add_stage();
  pick(w->opt_p_unit, QStringLiteral("kW"));
  click_row(0);
  EXPECT_EQ(w->var_p_unit->get(), QStringLiteral("kVA"));
  EXPECT_EQ(w->ent_p_val->text(), QStringLiteral("5.0"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("0.957"));
}

TEST_F(window_test, copy_of_an_older_thirteen_cell_row) {
  pick(w->opt_core, QStringLiteral("Single-Core"));
  pick(w->opt_form, QStringLiteral("Trefoil"));
  w->stages.append({"A", "B", "3-Phase", "400.0", "0.8", "10.0 kW", "18.04", "1",
                    " 2.5 Aluminium/PVC", "1.5", "20.0", "0.54", "0.14"});
  click_row(0);
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Single-Core"));
  EXPECT_EQ(w->var_form->get(), QStringLiteral("Trefoil"));
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Aluminium"));
  EXPECT_EQ(w->var_ins->get(), QStringLiteral("PVC"));
  // Single-core aluminium sizes, with the row's size shown although not offered.
  EXPECT_EQ(w->opt_csa->entries(),
            *w->db.list_csa_options(QStringLiteral("Single-Core"), QStringLiteral("Aluminium")));
  EXPECT_FALSE(w->opt_csa->entries().contains(QStringLiteral("2.5")));
  EXPECT_EQ(w->opt_csa->shown_text(), QStringLiteral("2.5"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("1.5"));
  EXPECT_TRUE(w->add_button_editing());
}

TEST_F(window_test, copy_of_malformed_rows_is_silent) {
  // A bad cable cell ends only the cable block; a bad numeric cell empties
  // its field; a short row stops the copy where its cells end.
  w->stages.append({"A", "B", "1-Phase", "abc", "0.9", "7 kVA", "1", "3", "nonsense", "2.2", "11",
                    "1", "1", "Multi-Core", "Flat"});
  w->stages.append({"C", "D", "3-Phase", "230"});
  click_row(0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->ent_volt->text(), QString());
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Copper"));  // block ended at the missing piece
  EXPECT_EQ(w->ent_runs->text(), QStringLiteral("3"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("2.2"));
  EXPECT_EQ(w->ent_len->text(), QStringLiteral("11"));
  EXPECT_TRUE(w->add_button_editing());

  click_row(1);
  EXPECT_EQ(w->ent_from->text(), QStringLiteral("C"));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("230"));
  EXPECT_EQ(w->ent_pf->text(), QStringLiteral("0.9"));  // left from the first copy
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, copy_of_a_short_row_keeps_the_button_state) {
  // A row that ends before cell 7 stops the copy there: the button stays as
  // it was, and so does everything after the last cell copied.
  w->stages.append({"C", "D", "1-Phase", "230"});
  click_row(0);
  EXPECT_EQ(w->ent_from->text(), QStringLiteral("C"));
  EXPECT_EQ(w->var_phase->get(), QStringLiteral("1-Phase"));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("230"));
  EXPECT_EQ(w->ent_pf->text(), QStringLiteral("0.8"));
  EXPECT_FALSE(w->add_button_editing());
  EXPECT_EQ(w->add_btn->text(), QStringLiteral("ADD / Update"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, copy_of_a_fourteen_cell_row_ends_the_cable_block_at_the_formation) {
  // Core type is there, formation is not: the block ends before the size
  // list is refilled; the rest of the row is still copied.
  w->stages.append({"A", "B", "3-Phase", "400.0", "0.8", "10.0 kW", "18.04", "2",
                    " 25 Aluminium/PVC", "1.5", "20.0", "0.54", "0.14", "Single-Core"});
  click_row(0);
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Aluminium"));
  EXPECT_EQ(w->var_ins->get(), QStringLiteral("PVC"));
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Single-Core"));
  EXPECT_EQ(w->form_var.get(), QStringLiteral("Flat"));
  EXPECT_EQ(w->opt_csa->entries(),
            *w->db.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Copper")));
  EXPECT_EQ(w->ent_runs->text(), QStringLiteral("2"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("1.5"));
  EXPECT_EQ(w->ent_len->text(), QStringLiteral("20.0"));
  EXPECT_TRUE(w->opt_form->isEnabled());
  EXPECT_TRUE(w->add_button_editing());
}

TEST_F(window_test, only_the_left_button_selects_rows) {
  add_rows({"400", "410"});
  type(w->ent_volt, QStringLiteral("999"));
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mousePress(w->tree->viewport(), button, {}, row_point(1));
    QTest::mouseRelease(w->tree->viewport(), button, {}, row_point(1));
    settle();
    EXPECT_TRUE(w->selected_rows().empty()) << button;
    EXPECT_EQ(w->ent_volt->text(), QStringLiteral("999")) << button;
    EXPECT_FALSE(w->add_button_editing()) << button;
  }
  // Nor does any other button end the editing of a selected row.
  click_row(0);
  ASSERT_TRUE(w->add_button_editing());
  QTest::mouseClick(w->tree->viewport(), Qt::RightButton, {},
                    QPoint(30, w->tree->viewport()->height() - 5));
  settle();
  EXPECT_EQ(w->selected_rows(), (std::vector<int>{0}));
  EXPECT_TRUE(w->add_button_editing());
}

TEST_F(window_test, replace_keeps_the_place_and_ends_editing) {
  add_rows({"400", "410", "420"});
  click_row(1);
  ASSERT_EQ(w->ent_volt->text(), QStringLiteral("410.0"));
  const calc::row_id id = w->stages.at(1).id;
  type(w->ent_volt, QStringLiteral("415"));
  QTest::keyClick(w->ent_volt, Qt::Key_Return);
  settle();
  ASSERT_EQ(w->stages.size(), 3);
  EXPECT_EQ(w->stages.at(1).id, id);
  EXPECT_EQ(cell(1, 3), QStringLiteral("415.0"));
  EXPECT_EQ(cell(0, 3), QStringLiteral("400.0"));
  EXPECT_EQ(cell(2, 3), QStringLiteral("420.0"));
  EXPECT_TRUE(w->selected_rows().empty());
  EXPECT_FALSE(w->add_button_editing());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, with_rows_one_and_three_selected_add_replaces_row_one) {
  add_rows({"400", "410", "420"});
  click_row(2);
  click_row(0, Qt::ControlModifier);
  ASSERT_EQ(w->selected_rows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("400.0"));  // the topmost, whatever came first
  type(w->ent_volt, QStringLiteral("401"));
  w->add_btn->click();
  settle();
  EXPECT_EQ(cell(0, 3), QStringLiteral("401.0"));
  EXPECT_EQ(cell(2, 3), QStringLiteral("420.0"));
  EXPECT_EQ(w->selected_rows(), (std::vector<int>{2}));
  // Row 3 is copied into the panel once the add has finished.
  EXPECT_EQ(w->ent_volt->text(), QStringLiteral("420.0"));
  EXPECT_EQ(w->add_btn->text(), QStringLiteral("Update Selected Row"));
}

TEST_F(window_test, press_off_the_rows_ends_editing) {
  add_rows({"400", "410"});
  for (bool on_headings : {false, true}) {
    click_row(1);
    ASSERT_TRUE(w->add_button_editing());
    if (on_headings)
      QTest::mouseClick(w->tree->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    else
      QTest::mouseClick(w->tree->viewport(), Qt::LeftButton, {},
                        QPoint(30, w->tree->viewport()->height() - 5));
    settle();
    EXPECT_TRUE(w->selected_rows().empty()) << on_headings;
    EXPECT_EQ(w->add_btn->text(), QStringLiteral("ADD / Update"));
    EXPECT_EQ(w->add_button_fill(), QStringLiteral("#27ae60"));
    EXPECT_EQ(w->ent_volt->text(), QStringLiteral("410.0"));  // the panel keeps the copy
  }
  w->add_stage();
  EXPECT_EQ(w->stages.size(), 3);
  EXPECT_EQ(cell(2, 3), QStringLiteral("410.0"));
}

TEST_F(window_test, delete_while_editing_keeps_the_caption_and_next_add_appends) {
  add_rows({"400", "410"});
  click_row(0);
  w->delete_btn->click();
  settle();
  ASSERT_EQ(w->stages.size(), 1);
  EXPECT_EQ(cell(0, 3), QStringLiteral("410.0"));
  EXPECT_EQ(w->add_btn->text(), QStringLiteral("Update Selected Row"));
  w->add_stage();
  settle();
  EXPECT_EQ(w->stages.size(), 2);
  EXPECT_EQ(cell(1, 3), QStringLiteral("400.0"));
}

TEST_F(window_test, reset_and_load_while_editing_keep_the_caption_and_next_add_appends) {
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("two.tdn"));
  for (bool by_load : {false, true}) {
    w->reset();
    add_rows({"400", "410"});
    if (by_load) {
      boxes.paths.push_back(path);
      w->save_file();
      boxes.shown.clear();
    }
    click_row(1);
    ASSERT_TRUE(w->add_button_editing());
    if (by_load)
      w->load_file(path);
    else
      w->reset_btn->click();
    settle();
    EXPECT_TRUE(boxes.shown.empty()) << by_load;
    EXPECT_TRUE(w->selected_rows().empty()) << by_load;
    EXPECT_EQ(w->add_btn->text(), QStringLiteral("Update Selected Row")) << by_load;
    EXPECT_EQ(w->add_button_fill(), QStringLiteral("#e67e22")) << by_load;
    const int before = w->stages.size();
    w->add_stage();
    settle();
    EXPECT_EQ(w->stages.size(), before + 1) << by_load;
    EXPECT_EQ(cell(before, 3), QStringLiteral("410.0")) << by_load;
  }
}

TEST_F(window_test, delete_with_nothing_selected_still_recomputes_totals) {
  w->delete_btn->click();
  EXPECT_EQ(w->total_colour(), QStringLiteral("white"));
}

TEST_F(window_test, return_adds_from_any_field_or_drop_down) {
  fill_first_example();
  QTest::keyClick(w->ent_from, Qt::Key_Return);
  QTest::keyClick(w->opt_phase, Qt::Key_Return);
  QTest::keyClick(w->ent_runs, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(w->tree, Qt::Key_Return);
  QTest::keyClick(w->theme_cb, Qt::Key_Return);
  QTest::keyClick(w->opt_csa, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(w->add_btn, Qt::Key_Return);
  QTest::keyClick(w->ent_project, Qt::Key_Return, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(w->stages.size(), 8);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, appearance_switches_both_ways) {
  const QString light = w->styleSheet();
  pick(w->theme_cb, QStringLiteral("Dark"));
  EXPECT_EQ(w->current_appearance(), appearance::dark);
  EXPECT_NE(w->styleSheet(), light);
  EXPECT_LT(w->palette().color(QPalette::Window).lightness(), 80);
  pick(w->theme_cb, QStringLiteral("Light"));
  EXPECT_EQ(w->current_appearance(), appearance::light);
  EXPECT_EQ(w->styleSheet(), light);
}

// In an open drop-down the entry that Return or a click would pick stands
// out from its neighbours, in both appearances.
TEST_F(window_test, open_drop_down_marks_the_entry_to_be_picked) {
  for (const char* mode : {"Light", "Dark"}) {
    pick(w->theme_cb, QString::fromLatin1(mode));
    panel::choice_box* box = w->opt_csa;
    box->showPopup();
    settle();
    QAbstractItemView* list = box->view();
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
    box->hidePopup();
    settle();
  }
}

TEST_F(window_test, assets_from_the_support_folder) {
  EXPECT_TRUE(w->runs_installed());
  EXPECT_EQ(w->asset_path(QStringLiteral("logo.ico")),
            QDir(program_dir.path()).filePath(QStringLiteral("_internal/logo.ico")));
  EXPECT_FALSE(w->windowIcon().availableSizes().isEmpty());
  EXPECT_FALSE(w->img_label->pixmap().isNull());
  EXPECT_EQ(w->img_label->pixmap().size(), QSize(280, 150));
  EXPECT_TRUE(w->img_label->text().isEmpty());
}

TEST_F(window_test, missing_assets_fall_back_silently) {
  QTemporaryDir bare;
  w.reset();
  w = std::make_unique<tridano>(boxes, QStringList{QStringLiteral("tridano.exe")},
                                window_options{bare.path(), bare.path()});
  EXPECT_FALSE(w->runs_installed());
  // Outside an installation assets are looked up in the working directory.
  EXPECT_EQ(w->asset_path(QStringLiteral("logo.png")), QDir(bare.path()).filePath("logo.png"));
  EXPECT_TRUE(w->windowIcon().availableSizes().isEmpty());
  EXPECT_EQ(w->img_label->text(), QStringLiteral("[Image: Flat vs Trefoil]"));
  EXPECT_TRUE(w->img_label->pixmap().isNull());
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
  w->save_btn->click();
  w->load_btn->click();
  w->pdf_btn->click();
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(stage_table_model, passes_the_model_tester_through_every_list_change) {
  calc::stage_list list;
  stage_table_model model(list);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QStringList row(15, QStringLiteral("1.00"));
  list.append(row);
  list.append(row);
  const calc::row_id third = list.append(row);
  EXPECT_EQ(model.rowCount(), 3);
  QStringList changed = row;
  changed[0] = QStringLiteral("changed");
  list.place(changed, {third});
  EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("changed"));
  list.remove({list.at(0).id, third});
  EXPECT_EQ(model.rowCount(), 1);
  list.assign({row, QStringList{QStringLiteral("short")}, row});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(1, 12)).toString(), QString());  // short row: empty cell
  list.clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 13);
}

// ---------------------------------------------------------------- PDF export

#ifdef _WIN32
// poppler has no Windows build here, and Wine cannot wait for a program of
// this machine: a Windows test sees that a PDF was written, and the
// end-to-end test (tests/windows/end_to_end.sh) reads a report that the
// Windows program wrote back with poppler.
bool is_pdf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
#else
std::string pdf_text(const QString& path) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
  if (!doc) return {};
  std::string all;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    auto bytes = page->text().to_utf8();
    all.append(bytes.begin(), bytes.end());
    all.push_back('\n');
  }
  return all;
}
#endif

TEST_F(window_test, export_writes_the_rows_and_totals_text_of_the_moment) {
  fill_first_example();
  w->add_stage();
  settle();
  QTemporaryDir out;
  const QString target = out.filePath(QStringLiteral("report.pdf"));
  boxes.paths.push_back(target);
  w->export_pdf();

  ASSERT_EQ(boxes.save_requests.size(), 1u);
  const auto& req = boxes.save_requests[0];
  EXPECT_EQ(req.proposed_name, QStringLiteral("Voltage Drop .pdf"));  // empty project name
  EXPECT_EQ(req.default_suffix, QStringLiteral(".pdf"));
  EXPECT_EQ(req.filter_label, QStringLiteral("PDF files"));
  EXPECT_EQ(req.pattern, QStringLiteral("*.pdf"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Success"));
  EXPECT_EQ(boxes.shown[0].text, QStringLiteral("PDF Exported Successfully"));

#ifdef _WIN32
  EXPECT_TRUE(is_pdf(target));
#else
  const std::string text = pdf_text(target);
  EXPECT_NE(text.find("Total VD: 3.13 V (0.78%)"), std::string::npos) << text;
  EXPECT_NE(text.find("Project: General Project"), std::string::npos);
  EXPECT_NE(text.find("180.42"), std::string::npos);
#endif
  // The window is unchanged by an export.
  EXPECT_EQ(w->stages.size(), 1);
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 3.13 V (0.78%)"));
}

TEST_F(window_test, export_proposes_the_project_name_and_cancel_does_nothing) {
  type(w->ent_project, QStringLiteral("Velmora Hospital"));
  w->export_pdf();  // no path scripted: the dialog is cancelled
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name,
            QStringLiteral("Voltage Drop Velmora Hospital.pdf"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, export_to_a_place_that_cannot_be_written_reports_the_failure) {
  QTemporaryDir out;
  // A folder in the way cannot be replaced; a missing folder cannot be written into.
  const QString blocked = out.filePath(QStringLiteral("blocked.pdf"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  for (const QString& target :
       {out.filePath(QStringLiteral("missing/folder/report.pdf")), blocked}) {
    boxes.shown.clear();
    boxes.paths.push_back(target);
    w->export_pdf();
    ASSERT_EQ(boxes.shown.size(), 1u) << target.toStdString();
    EXPECT_EQ(boxes.shown[0].kind, calc::box_kind::error);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Failed to export PDF: ")))
        << boxes.shown[0].text.toStdString();
  }
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("missing/folder/report.pdf"))));
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// ---------------------------------------------------------------- project files

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

std::vector<QStringList> rows_of(const tridano& w) {
  std::vector<QStringList> rows;
  for (const auto& r : w.stages.rows()) rows.push_back(r.cells);
  return rows;
}

class project_window_test : public window_test {
 protected:
  // Two stages and a single-core aluminium choice in the panel.
  void make_project() {
    type(w->ent_project, QStringLiteral("Velmora Hospital"));
    fill_first_example();
    w->add_stage();
    pick(w->opt_core, QStringLiteral("Single-Core"));
    pick(w->opt_mat, QStringLiteral("Aluminium"));
    pick(w->opt_form, QStringLiteral("Trefoil"));
    type(w->ent_from, QStringLiteral("007"));
    w->add_stage();
    settle();
    ASSERT_EQ(w->stages.size(), 2);
    boxes.shown.clear();
  }
  QString saved_path(const char* name) { return files.filePath(QString::fromUtf8(name)); }

  // The window's whole visible state, to prove that a failed load changed nothing.
  QStringList snapshot() const {
    QStringList s{w->windowTitle(),     w->total_label->text(), w->ent_project->text(),
                  w->var_p_unit->get(), w->var_phase->get(),    w->mat_var.get(),
                  w->core_var.get(),    w->var_ins->get(),      w->form_var.get(),
                  w->csa_var.get(),     w->ent_mv_amp->text()};
    for (const auto& r : w->stages.rows()) s << r.cells.join(u'|');
    return s;
  }

  QTemporaryDir files;
};

TEST_F(project_window_test, save_writes_the_rows_and_choices_and_load_brings_them_back) {
  make_project();
  const QString path = saved_path("plant.tdn");
  const QString totals = w->total_label->text();
  boxes.paths.push_back(path);
  w->save_file();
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
  EXPECT_EQ(read_all(path), project::write_project(expected, rows_of(*w)));
  const auto saved_rows = rows_of(*w);

  // A fresh window opens it from the open dialog.
  make_window();
  boxes.shown.clear();
  boxes.paths.push_back(path);
  w->load_file();
  settle();
  ASSERT_EQ(boxes.open_requests.size(), 1u);
  EXPECT_EQ(boxes.open_requests[0].filter_label, QStringLiteral("Tridano"));
  EXPECT_EQ(boxes.open_requests[0].pattern, QStringLiteral("*.tdn"));
  EXPECT_TRUE(boxes.shown.empty());
  auto loaded = rows_of(*w);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], saved_rows[0]);
  EXPECT_EQ(loaded[1][0], QStringLiteral("7"));  // a whole-number cell is saved as an integer
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - plant.tdn"));
  EXPECT_EQ(w->ent_project->text(), QStringLiteral("Velmora Hospital"));
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Single-Core"));
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Aluminium"));
  EXPECT_EQ(w->form_var.get(), QStringLiteral("Trefoil"));
  EXPECT_TRUE(w->opt_form->isEnabled());
  // The size is the first of the loaded cable's list, not the rows' size,
  // and the figure is the table's for it.
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("16"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("3.5"));
  EXPECT_EQ(w->total_label->text(), totals);
  EXPECT_EQ(w->stages.size(), 2);
}

TEST_F(project_window_test, empty_name_proposes_project_and_cancel_writes_nothing) {
  w->save_file();
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name, QStringLiteral("Project.tdn"));
  EXPECT_TRUE(boxes.shown.empty());
  w->load_file();  // open dialog cancelled
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(project_window_test, failed_save_keeps_the_previous_file) {
  make_project();
  const QString blocked = saved_path("blocked.tdn");
  ASSERT_TRUE(QDir().mkpath(blocked));  // a folder where the file should go
  boxes.paths.push_back(blocked);
  w->save_file();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Could not save project: ")));
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(project_window_test, a_file_that_cannot_be_loaded_changes_nothing) {
  make_project();
  const QStringList before = snapshot();
  const QByteArray good = project::write_project({}, rows_of(*w));
  struct bad_file {
    const char* name;
    QByteArray bytes;
  };
  QByteArray bad_cell = good;
  bad_cell.replace("\"3.13\"", "\"abc\"");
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
  };
  for (const bad_file& c : cases) {
    const QString path = saved_path("bad.tdn");
    write_all(path, c.bytes);
    boxes.shown.clear();
    w->load_file(path);
    settle();
    ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error")) << c.name;
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Could not load data: "))) << c.name;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
  boxes.shown.clear();
  w->load_file(saved_path("does-not-exist.tdn"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(project_window_test, files_without_context_replace_only_the_rows) {
  make_project();
  const QString choices = w->mat_var.get() + w->core_var.get() + w->ent_project->text();
  QStringList row(15, QStringLiteral("x"));
  row[11] = QStringLiteral("1.00");
  row[12] = QStringLiteral("6.00");
  const QString path = saved_path("rows.tdn");
  write_all(
      path,
      QByteArrayLiteral(
          "[[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",1,\"i\",\"j\",\"k\",\"1.00\",\"6.00\"]]"));
  w->load_file(path);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(w->stages.size(), 1);
  EXPECT_EQ(w->stages.at(0).cells.size(), 13);
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 1.00 V (6.00%)"));
  EXPECT_EQ(w->total_colour(), QStringLiteral("#e74c3c"));
  EXPECT_EQ(w->mat_var.get() + w->core_var.get() + w->ent_project->text(), choices);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - rows.tdn"));

  // A context with members missing sets those choices to their defaults,
  // and a material the table does not hold is shown as it is.
  write_all(path, QByteArrayLiteral(
                      "{\"project_context\": {\"material\": \"Gold\"}, \"table_data\": []}"));
  const QString size_before = w->csa_var.get();
  w->load_file(path);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->stages.size(), 0);
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Gold"));
  EXPECT_EQ(w->opt_mat->shown_text(), QStringLiteral("Gold"));
  EXPECT_EQ(w->core_var.get(), QStringLiteral("Multi-Core"));
  EXPECT_EQ(w->form_var.get(), QStringLiteral("Flat"));
  EXPECT_EQ(w->ent_project->text(), QString());
  EXPECT_EQ(w->csa_var.get(), size_before);  // no size list for Gold: the size stays
  EXPECT_EQ(w->total_label->text(), QStringLiteral("Total VD: 0.00 V (0.00%)"));
}

TEST_F(project_window_test, project_named_on_the_command_line_opens_at_start_up) {
  const QString path = saved_path("PLANT.TDN");
  project::project_context c;
  c.project_name = QStringLiteral("Plant");
  c.material = QStringLiteral("Aluminium");
  QStringList row(15, QStringLiteral("s"));
  row[11] = QStringLiteral("1.50");
  row[12] = QStringLiteral("0.50");
  write_all(path, project::write_project(c, {row}));

  make_window({QStringLiteral("tridano.exe"), path});
  // Construction alone (the first load, then the figure filled for its
  // choices) already ends in the loaded state.
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - PLANT.TDN"));
  EXPECT_EQ(w->mat_var.get(), QStringLiteral("Aluminium"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("16"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("3.479"));
  // The second, scheduled load runs once the event loop does; it ends in the same state.
  QTest::qWait(400);
  settle();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Tridano - PLANT.TDN"));
  EXPECT_EQ(w->stages.size(), 1);
  EXPECT_EQ(w->ent_project->text(), QStringLiteral("Plant"));
  EXPECT_EQ(w->csa_var.get(), QStringLiteral("16"));
  EXPECT_EQ(w->ent_mv_amp->text(), QStringLiteral("3.479"));  // the figure for the loaded choices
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
  make_window({QStringLiteral("tridano.exe"), broken});
  EXPECT_EQ(boxes.shown.size(), 1u);
  for (int i = 0; i < 100 && boxes.shown.size() < 2; ++i) QTest::qWait(50);
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const auto& b : boxes.shown)
    EXPECT_TRUE(b.text.startsWith(QStringLiteral("Could not load data: ")));
}

TEST_F(project_window_test, window_export_and_command_line_report_agree_but_for_the_date) {
  make_project();
  const QString project_path = saved_path("plant.tdn");
  const QString from_window = saved_path("window.pdf");
  const QString from_cli = saved_path("cli.pdf");
  boxes.paths.push_back(project_path);
  w->save_file();
  boxes.paths.push_back(from_window);
  w->export_pdf();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, QStringLiteral("PDF Exported Successfully"));

  QProcess cli;
  cli.start(QStringLiteral(TRIDANO_CLI),
            {QStringLiteral("report"), project_path, QStringLiteral("-o"), from_cli});
  ASSERT_TRUE(cli.waitForFinished(60000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

#ifdef _WIN32
  EXPECT_TRUE(is_pdf(from_window));
  EXPECT_TRUE(is_pdf(from_cli));
#else
  auto masked = [](std::string text) {
    static const std::regex date("Date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, date, "Date: -");
  };
  const std::string a = masked(pdf_text(from_window));
  const std::string b = masked(pdf_text(from_cli));
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("Project: Velmora Hospital"), std::string::npos);
#endif
}

}  // namespace
