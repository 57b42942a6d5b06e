// The editing cycle through the table: a selected row copied into the
// panel, replace, delete, the keys, the clipboard, and the table's model.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

#include <QTemporaryDir>
#include <thread>

#include "app/cell_widths.h"
#include "app/elide.h"
#include "app/stage_table_model.h"
#include "app/stage_table_view.h"
#include "app_window_fixture.h"
#include "project/project_file.h"
#include "worked_examples.h"

namespace {

TEST_F(window_test, selecting_a_row_copies_it_into_the_panel) {
  add_rows({"400"});
  // Move the panel away from the row's values first.
  type(field("ent_from"), QStringLiteral("X"));
  pick(box("opt_p_unit"), QStringLiteral("kVA"));
  pick(box("opt_mat"), QStringLiteral("Aluminium"));
  pick(box("opt_ins"), QStringLiteral("PVC"));
  pick(box("opt_core"), QStringLiteral("Single-Core"));
  pick(box("opt_form"), QStringLiteral("Trefoil"));
  type(field("ent_len"), QStringLiteral("7"));

  click_row(0);
  EXPECT_EQ(field("ent_from")->text(), QStringLiteral("Source"));
  EXPECT_EQ(field("ent_to")->text(), QStringLiteral("Load"));
  EXPECT_EQ(shown("opt_phase"), QStringLiteral("3-Phase"));
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("400.0"));
  EXPECT_EQ(field("ent_pf")->text(), QStringLiteral("0.8"));
  EXPECT_EQ(shown("opt_p_unit"), QStringLiteral("kW"));
  EXPECT_EQ(field("ent_p_val")->text(), QStringLiteral("100.0"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Copper"));
  EXPECT_EQ(shown("opt_ins"), QStringLiteral("XLPE"));
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Multi-Core"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Flat"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("95"));
  EXPECT_EQ(field("ent_runs")->text(), QStringLiteral("1"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("0.347"));
  EXPECT_EQ(field("ent_len")->text(), QStringLiteral("50.0"));
  EXPECT_EQ(button("add_btn")->text(), QStringLiteral("Update Selected Row"));
  EXPECT_EQ(fill_of(button("add_btn")), QColor(QStringLiteral("#e67e22")));
}

TEST_F(window_test, selection_changes_are_handled_after_the_code_that_made_them) {
  add_rows({"400", "410"});
  type(field("ent_volt"), QStringLiteral("999"));
  view()->selectionModel()->select(view()->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Still inside the code that selected: nothing copied yet.
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("999"));
  EXPECT_FALSE(editing());
  settle();
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("410.0"));
  EXPECT_TRUE(editing());
}

TEST_F(window_test, copy_keeps_a_typed_figure_and_kva) {
  fill_first_example();
  pick(box("opt_p_unit"), QStringLiteral("kVA"));
  type(field("ent_p_val"), QStringLiteral("5"));
  type(field("ent_mv_amp"), QStringLiteral("0.957"));
  button("add_btn")->click();
  pick(box("opt_p_unit"), QStringLiteral("kW"));
  click_row(0);
  EXPECT_EQ(shown("opt_p_unit"), QStringLiteral("kVA"));
  EXPECT_EQ(field("ent_p_val")->text(), QStringLiteral("5.0"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("0.957"));
}

TEST_F(window_test, copy_of_an_older_thirteen_cell_row) {
  pick(box("opt_core"), QStringLiteral("Single-Core"));
  pick(box("opt_form"), QStringLiteral("Trefoil"));
  load_rows({{"A", "B", "3-Phase", "400.0", "0.8", "10.0 kW", "18.04", "1", " 2.5 Aluminium/PVC",
              "1.5", "20.0", "0.54", "0.14"}});
  click_row(0);
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Single-Core"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Trefoil"));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(shown("opt_ins"), QStringLiteral("PVC"));
  // Single-core aluminium sizes, with the row's size shown although not offered.
  EXPECT_EQ(box("opt_csa")->entries(),
            *cables.list_csa_options(QStringLiteral("Single-Core"), QStringLiteral("Aluminium")));
  EXPECT_FALSE(box("opt_csa")->entries().contains(QStringLiteral("2.5")));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("2.5"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("1.5"));
  EXPECT_TRUE(editing());
}

TEST_F(window_test, copy_of_malformed_rows_is_silent) {
  // A bad cable cell ends only the cable block; a bad numeric cell empties
  // its field. (Where a short row stops the copy is the row's own rule.)
  load_rows({{"A", "B", "1-Phase", "abc", "0.9", "7 kVA", "1", "3", "nonsense", "2.2", "11", "1",
              "1", "Multi-Core", "Flat"}});
  click_row(0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(field("ent_volt")->text(), QString());
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Copper"));  // block ended at the missing piece
  EXPECT_EQ(field("ent_runs")->text(), QStringLiteral("3"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("2.2"));
  EXPECT_EQ(field("ent_len")->text(), QStringLiteral("11"));
  EXPECT_TRUE(editing());
}

TEST_F(window_test, copy_of_a_fourteen_cell_row_ends_the_cable_block_at_the_formation) {
  // Core type is there, formation is not: the block ends before the size
  // list is refilled; the rest of the row is still copied.
  load_rows({{"A", "B", "3-Phase", "400.0", "0.8", "10.0 kW", "18.04", "2", " 25 Aluminium/PVC",
              "1.5", "20.0", "0.54", "0.14", "Single-Core"}});
  click_row(0);
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(shown("opt_ins"), QStringLiteral("PVC"));
  EXPECT_EQ(shown("opt_core"), QStringLiteral("Single-Core"));
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Flat"));
  EXPECT_EQ(box("opt_csa")->entries(),
            *cables.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Copper")));
  EXPECT_EQ(field("ent_runs")->text(), QStringLiteral("2"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("1.5"));
  EXPECT_EQ(field("ent_len")->text(), QStringLiteral("20.0"));
  EXPECT_TRUE(box("opt_form")->isEnabled());
  EXPECT_TRUE(editing());
}

TEST_F(window_test, only_the_left_button_selects_rows) {
  add_rows({"400", "410"});
  type(field("ent_volt"), QStringLiteral("999"));
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mousePress(view()->viewport(), button, {}, row_point(1));
    QTest::mouseRelease(view()->viewport(), button, {}, row_point(1));
    settle();
    EXPECT_TRUE(selected_rows().empty()) << button;
    EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("999")) << button;
    EXPECT_FALSE(editing()) << button;
  }
  // Nor does any other button end the editing of a selected row.
  click_row(0);
  ASSERT_TRUE(editing());
  QTest::mouseClick(view()->viewport(), Qt::RightButton, {},
                    QPoint(30, view()->viewport()->height() - 5));
  settle();
  EXPECT_EQ(selected_rows(), (std::vector<int>{0}));
  EXPECT_TRUE(editing());
}

TEST_F(window_test, replace_keeps_the_place_and_ends_editing) {
  add_rows({"400", "410", "420"});
  click_row(1);
  ASSERT_EQ(field("ent_volt")->text(), QStringLiteral("410.0"));
  type(field("ent_volt"), QStringLiteral("415"));
  QTest::keyClick(field("ent_volt"), Qt::Key_Return);
  settle();
  ASSERT_EQ(row_count(), 3);
  EXPECT_EQ(cell(1, calc::cell::volts), QStringLiteral("415.0"));
  EXPECT_EQ(cell(0, calc::cell::volts), QStringLiteral("400.0"));
  EXPECT_EQ(cell(2, calc::cell::volts), QStringLiteral("420.0"));
  EXPECT_TRUE(selected_rows().empty());
  EXPECT_FALSE(editing());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, with_rows_one_and_three_selected_add_replaces_row_one) {
  add_rows({"400", "410", "420"});
  click_row(2);
  click_row(0, Qt::ControlModifier);
  ASSERT_EQ(selected_rows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(field("ent_volt")->text(),
            QStringLiteral("400.0"));  // the topmost, whatever came first
  type(field("ent_volt"), QStringLiteral("401"));
  button("add_btn")->click();
  settle();
  EXPECT_EQ(cell(0, calc::cell::volts), QStringLiteral("401.0"));
  EXPECT_EQ(cell(2, calc::cell::volts), QStringLiteral("420.0"));
  EXPECT_EQ(selected_rows(), (std::vector<int>{2}));
  // Row 3 is copied into the panel once the add has finished.
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("420.0"));
  EXPECT_EQ(button("add_btn")->text(), QStringLiteral("Update Selected Row"));
}

TEST_F(window_test, press_off_the_rows_ends_editing) {
  add_rows({"400", "410"});
  for (bool on_headings : {false, true}) {
    click_row(1);
    ASSERT_TRUE(editing());
    if (on_headings)
      QTest::mouseClick(view()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    else
      QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                        QPoint(30, view()->viewport()->height() - 5));
    settle();
    EXPECT_TRUE(selected_rows().empty()) << on_headings;
    EXPECT_EQ(button("add_btn")->text(), QStringLiteral("ADD / Update"));
    EXPECT_EQ(fill_of(button("add_btn")), QColor(QStringLiteral("#27ae60")));
    EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("410.0"));  // the panel keeps the copy
  }
  button("add_btn")->click();
  EXPECT_EQ(row_count(), 3);
  EXPECT_EQ(cell(2, calc::cell::volts), QStringLiteral("410.0"));
}

TEST_F(window_test, delete_while_editing_keeps_the_caption_and_next_add_appends) {
  add_rows({"400", "410"});
  click_row(0);
  button("delete_btn")->click();
  settle();
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(cell(0, calc::cell::volts), QStringLiteral("410.0"));
  EXPECT_EQ(button("add_btn")->text(), QStringLiteral("Update Selected Row"));
  button("add_btn")->click();
  settle();
  EXPECT_EQ(row_count(), 2);
  EXPECT_EQ(cell(1, calc::cell::volts), QStringLiteral("400.0"));
}

TEST_F(window_test, reset_and_load_while_editing_keep_the_caption_and_next_add_appends) {
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("two.tdn"));
  for (bool by_load : {false, true}) {
    button("reset_btn")->click();
    add_rows({"400", "410"});
    if (by_load) {
      boxes.paths.push_back(path);
      button("save_btn")->click();
      settle();
      boxes.shown.clear();
    }
    click_row(1);
    ASSERT_TRUE(editing());
    if (by_load)
      load(path);
    else
      button("reset_btn")->click();
    settle();
    EXPECT_TRUE(boxes.shown.empty()) << by_load;
    EXPECT_TRUE(selected_rows().empty()) << by_load;
    EXPECT_EQ(button("add_btn")->text(), QStringLiteral("Update Selected Row")) << by_load;
    EXPECT_EQ(fill_of(button("add_btn")), QColor(QStringLiteral("#e67e22"))) << by_load;
    const int before = row_count();
    button("add_btn")->click();
    settle();
    EXPECT_EQ(row_count(), before + 1) << by_load;
    EXPECT_EQ(cell(before, calc::cell::volts), QStringLiteral("410.0")) << by_load;
  }
}

TEST_F(window_test, delete_with_nothing_selected_still_recomputes_totals) {
  button("delete_btn")->click();
  EXPECT_EQ(total_colour(), QStringLiteral("white"));
}

TEST_F(window_test, escape_ends_editing_as_a_press_off_the_rows_does) {
  add_rows({"400", "410"});
  for (const char* focus : {"tree", "ent_volt", "opt_mat"}) {
    click_row(1);
    ASSERT_TRUE(editing()) << focus;
    QTest::keyClick(find<QWidget>(focus), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(selected_rows().empty()) << focus;
    EXPECT_EQ(button("add_btn")->text(), QStringLiteral("ADD / Update")) << focus;
    EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("410.0")) << focus;  // the copy stays
  }
  button("add_btn")->click();
  settle();
  EXPECT_EQ(row_count(), 3);  // appended, as after a press off the rows
}

TEST_F(window_test, delete_key_deletes_the_selected_rows_like_the_button) {
  add_rows({"400", "410", "420"});
  click_row(0);
  click_row(2, Qt::ControlModifier);
  QTest::keyClick(view(), Qt::Key_Delete);
  settle();
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(cell(0, calc::cell::volts), QStringLiteral("410.0"));
  EXPECT_EQ(label("total_label")->text(),
            QStringLiteral("Total VD: %1 V (%2%)")
                .arg(cell(0, calc::cell::vd_volts), cell(0, calc::cell::vd_percent)));
  EXPECT_TRUE(editing());  // as after DELETE: the caption stays
  // With no row selected the key deletes nothing; in a field it edits the text.
  QTest::keyClick(view(), Qt::Key_Delete);
  type(field("ent_volt"), QStringLiteral("400"));
  click_row(0);
  field("ent_volt")->setFocus();
  field("ent_volt")->setCursorPosition(0);
  QTest::keyClick(field("ent_volt"), Qt::Key_Delete);
  settle();
  EXPECT_EQ(row_count(), 1);
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("10.0"));
}

TEST_F(window_test, copy_puts_the_selected_rows_on_the_clipboard_as_a_table) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));
  if (clipboard->text() != QLatin1String("before")) GTEST_SKIP() << "no clipboard here";
  add_rows({"400", "410", "420"});
  click_row(2);
  click_row(0, Qt::ControlModifier);
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = clipboard->text().split(u'\n');
  ASSERT_EQ(lines.size(), 4) << clipboard->text().toStdString();
  EXPECT_EQ(lines[0], calc::stage_headings().join(u'\t'));
  EXPECT_EQ(lines[1], shown_row(0).join(u'\t'));  // table order, whichever was picked first
  EXPECT_EQ(lines[2], shown_row(2).join(u'\t'));
  EXPECT_EQ(lines[3], QString());
  // Without a selection the clipboard keeps what it held.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                    QPoint(30, view()->viewport()->height() - 5));
  settle();
  clipboard->setText(QStringLiteral("kept"));
  QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

TEST(stage_table_model, passes_the_model_tester_through_every_list_change) {
  calc::stage_list list;
  stage_table_model model(list);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QStringList row(calc::stage_cell_count, QStringLiteral("1.00"));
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
  list.append(row);
  EXPECT_EQ(list.take_range(0, 0).size(), 1u);
  EXPECT_EQ(model.rowCount(), 1);
  list.assign({row, QStringList{QStringLiteral("short")}, row});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(1, calc::shown_cell_count - 1)).toString(),
            QString());  // short row: empty cell
  // What undo and redo do: rows taken out and put back, every row swapped
  // at once, one row's stage swapped; each row keeps its identity.
  const calc::row_id middle = list.at(1).id;
  std::vector<calc::stage_list_row> taken = list.take_range(1, 2);
  EXPECT_EQ(model.rowCount(), 1);
  list.insert(1, std::move(taken));
  EXPECT_EQ(list.at(1).id, middle);
  EXPECT_EQ(list.index_of(middle), 1);
  std::vector<calc::stage_list_row> all = list.swap_all({list.make_row(row)});
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_NE(list.at(0).id, middle);
  all = list.swap_all(std::move(all));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(list.index_of(middle), 1);
  const calc::stage_record old = list.swap_stage(1, changed);
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("changed"));
  EXPECT_EQ(list.at(1).id, middle);
  list.insert(0, list.take_range(0, 2));  // every row out and back
  EXPECT_EQ(list.index_of(middle), 1);
  list.clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 13);
}

// Rows from a file may hold texts of any length: the table draws and measures
// a 300,000-character name only as far as a cell could show it.
TEST_F(window_test, a_very_long_name_is_drawn_cut_to_its_cell) {
  const QString from(300000, u'S');
  calc::stage_row row = worked::examples[0].row();
  row[0] = from;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("long.tdn"));
  ASSERT_TRUE(project::save_project_file(path, {}, {row}).ok());
  make_window({QStringLiteral("tridano.exe"), path});
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(view()->model()->index(0, 0).data().toString(), from);  // the cell keeps it whole
  // The first line names the point; the rating follows on a line of its own.
  const QString tip =
      view()->model()->index(0, 0).data(Qt::ToolTipRole).toString().section(u'\n', 0, 0);
  EXPECT_LE(tip.size(), widest_line() + 3);
  EXPECT_TRUE(tip.endsWith(QChar(0x2026)));
  EXPECT_FALSE(view()->grab().isNull());
  EXPECT_LE(view()->horizontalHeader()->sectionSize(0), view()->viewport()->width());
}

// The headings and the row numbers keep the sizes they measured: the sizes
// are those a plain header in the same place measures, also after the rules
// give the headers another font.
TEST_F(window_test, headers_measure_as_a_plain_header_through_a_change_of_font) {
  add_rows({"400", "230"});
  QHeaderView* const headers[] = {view()->horizontalHeader(), view()->verticalHeader()};
  const auto expect_plain_sizes = [&](const char* when) {
    for (QHeaderView* header : headers) {
      QHeaderView plain(header->orientation(), view());
      plain.setModel(view()->model());
      plain.setMinimumSectionSize(header->minimumSectionSize());
      for (int section = 0; section < header->count(); ++section)
        EXPECT_EQ(header->sectionSizeHint(section), plain.sectionSizeHint(section))
            << when << ", " << (header->orientation() == Qt::Horizontal ? "heading " : "row ")
            << section;
    }
  };
  expect_plain_sizes("at start");
  const int heading_before = headers[0]->sectionSizeHint(0);
  auto* frame = region("main_frame");
  frame->setStyleSheet(frame->styleSheet() + QStringLiteral("QHeaderView { font-size: 23px; }"));
  settle();
  EXPECT_GT(headers[0]->sectionSizeHint(0), heading_before);
  expect_plain_sizes("with the larger font");
}

// The eliding rule: what fits is kept, what does not is cut with an
// ellipsis where the mode says, and a character outside the first plane is
// never split.
TEST(elide, texts_are_cut_to_their_width) {
  const QFontMetrics metrics(QApplication::font());
  const QString short_name = QStringLiteral("Pump P-101");
  EXPECT_EQ(elide_to_fit(short_name, metrics, 1000), short_name);
  const QString huge(300000, u'x');
  for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
    const QString cut = elide_to_fit(huge, metrics, 200, mode);
    EXPECT_LE(metrics.horizontalAdvance(cut), 200) << mode;
    EXPECT_TRUE(cut.contains(QChar(0x2026))) << mode;
  }
  EXPECT_TRUE(elide_to_fit(huge, metrics, 200).startsWith(u'x'));
  EXPECT_TRUE(elide_to_fit(huge, metrics, 200, Qt::ElideLeft).endsWith(u'x'));
  QString pictures;
  for (int i = 0; i < 2000; ++i) pictures += QString::fromUtf8("\xf0\x9f\x94\x8c");  // U+1F50C
  const QString cut = elide_to_fit(pictures, metrics, 100);
  for (qsizetype i = 0; i < cut.size(); ++i) {
    if (cut.at(i).isHighSurrogate()) {
      ASSERT_LT(i + 1, cut.size());
      EXPECT_TRUE(cut.at(i + 1).isLowSurrogate());
    }
  }
  EXPECT_GE(bounded_advance(huge, metrics, 500), 500);
  EXPECT_EQ(bounded_advance(short_name, metrics, 500), metrics.horizontalAdvance(short_name));
  EXPECT_EQ(elide_lines_to_fit(QStringLiteral("a\nb"), metrics, 100), QStringLiteral("a\nb"));
}

// Widths kept per text are those bounded_advance measures, in the font and
// up to the limit they were measured in, whichever thread measured them; a
// text measured before is not measured again, and widths of another font or
// limit are never taken.
TEST(text_widths, are_bounded_advances_in_their_own_font_on_any_thread) {
  const QFont font = QApplication::font();
  QFont bigger = font;
  bigger.setPointSizeF(font.pointSizeF() * 2);
  constexpr int limit = 500;
  const QString texts[] = {QStringLiteral("Pump P-101"),
                           QString(),
                           QStringLiteral("3-Phase"),
                           QString::fromUtf8("\xe5\x8f\x98\xe5\x8e\x8b\xe5\x99\xa8"),
                           QString::fromUtf8("Cafe\xcc\x81 \xf0\x9f\x94\x8c"),
                           QString(300000, u'W')};
  const QFontMetrics metrics(font);
  text_widths here(font, limit);
  text_widths on_a_worker(font, limit);
  std::thread([&] {
    for (const QString& text : texts) on_a_worker.width(text);
  }).join();
  for (const QString& text : texts) {
    const int expected = bounded_advance(text, metrics, limit);
    EXPECT_EQ(here.width(text), expected) << text.left(20).toStdString();
    EXPECT_EQ(here.width(text), expected) << text.left(20).toStdString();
    EXPECT_EQ(on_a_worker.width(text), expected) << text.left(20).toStdString();
  }
  EXPECT_TRUE(here.measures(font, limit));
  EXPECT_FALSE(here.measures(bigger, limit));
  EXPECT_FALSE(here.measures(font, limit + 1));
  // Widths of a bigger font are left out.
  text_widths big(bigger, limit);
  const QString name = QStringLiteral("Transformer T1");
  ASSERT_GT(big.width(name), bounded_advance(name, metrics, limit));
  text_widths kept(font, limit);
  kept.add(big);
  EXPECT_EQ(kept.width(name), bounded_advance(name, metrics, limit));
}

// The widths of a table's columns after its font changed, or after a load
// whose cells were measured on the load's worker, are those of a view that
// measured every cell afresh in the font it shows them in.
std::vector<int> column_widths(const QTableView& table) {
  std::vector<int> widths;
  for (int c = 0; c < table.model()->columnCount(); ++c)
    widths.push_back(table.horizontalHeader()->sectionSize(c));
  return widths;
}

std::vector<int> widths_measured_afresh(const QTableView& shown) {
  stage_table_view fresh;
  fresh.verticalHeader()->setVisible(shown.verticalHeader()->isVisible());
  fresh.setFont(shown.font());
  fresh.resize(shown.size());
  fresh.setModel(shown.model());
  fresh.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(fresh.viewport()->width(), shown.viewport()->width());
  return column_widths(fresh);
}

TEST(stage_table_view, columns_fit_their_cells_in_the_font_they_are_shown_in) {
  calc::stage_list list;
  stage_table_model model(list);
  calc::stage_row row = worked::examples[0].row();
  row[0] = QStringLiteral("Main switchboard MSB-01 north");
  row[1] = QStringLiteral("Distribution board DB-7");
  list.append(row);
  stage_table_view table;
  // The row numbers' width follows the font too: without them the cells
  // have the same room in both views.
  table.verticalHeader()->hide();
  table.resize(2400, 300);
  table.setModel(&model);
  table.show();
  QCoreApplication::processEvents();
  const std::vector<int> in_the_first_font = column_widths(table);
  QFont bigger = table.font();
  bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
  table.setFont(bigger);
  QCoreApplication::processEvents();
  EXPECT_GT(column_widths(table)[0], in_the_first_font[0]);
  EXPECT_EQ(column_widths(table), widths_measured_afresh(table));
  list.set_observer(nullptr);
}

// A load's cells measured on its worker give the columns of the same file
// measured on the UI thread: opened from the command line, before the
// window shows.
TEST_F(window_test, columns_after_a_load_are_those_of_the_file_measured_on_the_ui_thread) {
  calc::stage_row row = worked::examples[0].row();
  std::vector<calc::stage_row> rows;
  for (int i = 0; i < 150; ++i) {
    row[0] = QStringLiteral("Board %1").arg(i);
    row[1] = i == 140 ? QStringLiteral("Distribution board of the north wing DB-140")
                      : QStringLiteral("Load %1").arg(i);
    rows.push_back(row);
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("rows.tdn"));
  ASSERT_TRUE(project::save_project_file(path, {}, rows).ok());
  // Wide enough for what every column wants.
  const auto widths_in = [&](const QStringList& args, bool through_load) {
    make_window(args);
    w->resize(2200, w->height());
    settle();
    if (through_load) load(path);
    EXPECT_EQ(row_count(), 150);
    return column_widths(*view());
  };
  const std::vector<int> loaded = widths_in({QStringLiteral("tridano.exe")}, true);
  const std::vector<int> opened = widths_in({QStringLiteral("tridano.exe"), path}, false);
  EXPECT_EQ(loaded, opened);
  EXPECT_NE(loaded[1], loaded[2]);  // the long name widened its column
}

}  // namespace
