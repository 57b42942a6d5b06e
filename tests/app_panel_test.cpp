// The panel's reactions in the window: cable picks refill the sizes and the
// figure, what the fields take, and Return as an add.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <algorithm>

#include "app_window_fixture.h"

namespace {

// These tests drive the window as a user would, with picks, typed text, clicks and key presses,
// then read back the shown texts, the table rows and the recorded message boxes. A pick of
// material, core, insulation, formation or size refills the voltage drop figure, while phase and
// power unit leave it alone. Material and core picks also rebuild the size list and select its
// first entry. Expected figures therefore depend on the order of the picks, since each one builds
// on the choices left by those before it.
TEST_F(window_test, cable_picks_refill_sizes_and_figure) {
  pick(box("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(box("opt_csa")->entries().front(), QStringLiteral("16"));
  EXPECT_EQ(box("opt_csa")->entries().back(), QStringLiteral("400"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("16"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("3.479"));

  pick(box("opt_mat"), QStringLiteral("Copper"));
  pick(box("opt_core"), QStringLiteral("Single-Core"));
  EXPECT_TRUE(box("opt_form")->isEnabled());
  EXPECT_EQ(box("opt_csa")->entries().front(), QStringLiteral("4"));
  EXPECT_EQ(box("opt_csa")->entries().back(), QStringLiteral("630"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("4"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("8.337"));
  pick(box("opt_form"), QStringLiteral("Trefoil"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("8.277"));
  pick(box("opt_ins"), QStringLiteral("PVC"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("7.77"));

  // Insulation is still PVC here, so the figure is 20.345 and not the 20.341 that XLPE gives at
  // the same 1.5 size. The disabled formation box keeps its last choice.
  pick(box("opt_core"), QStringLiteral("Multi-Core"));
  EXPECT_FALSE(box("opt_form")->isEnabled());
  EXPECT_EQ(shown("opt_form"), QStringLiteral("Trefoil"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("1.5"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("20.345"));
}

TEST_F(window_test, repicking_the_shown_material_resets_the_size) {
  pick(box("opt_csa"), QStringLiteral("95"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("0.347"));
  // Copper is already shown, so the shown text does not change, yet the size must fall from 95 to
  // 1.5 and the figure go from 0.347 to 20.341. A refill tied only to a changed text would miss
  // this.
  pick(box("opt_mat"), QStringLiteral("Copper"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("1.5"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("20.341"));
}

TEST_F(window_test, typed_figure_survives_phase_and_unit_picks) {
  type(field("ent_mv_amp"), QStringLiteral("0.5"));
  pick(box("opt_phase"), QStringLiteral("1-Phase"));
  pick(box("opt_p_unit"), QStringLiteral("kVA"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("0.5"));
}

TEST_F(window_test, typed_figure_is_replaced_by_any_cable_pick) {
  struct case_ {
    const char* box;
    const char* entry;
  };
  const case_ cases[] = {
      {"opt_ins", "XLPE"}, {"opt_csa", "1.5"}, {"opt_mat", "Copper"}, {"opt_core", "Multi-Core"}};
  for (const case_& c : cases) {
    // Each pick overwrites the field, so the figure is typed again in every round. The entries all
    // lead to the same cable, hence the one expected value.
    type(field("ent_mv_amp"), QStringLiteral("0.5"));
    pick(box(c.box), QString::fromUtf8(c.entry));
    EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("20.341")) << c.box;
  }
  // The formation counts only for single-core cable, but its pick refills too.
  pick(box("opt_core"), QStringLiteral("Single-Core"));
  // The single-core pick has just filled in 8.337, the very value expected below. Without typing
  // over it, the check would pass even if the formation pick did nothing.
  type(field("ent_mv_amp"), QStringLiteral("0.5"));
  pick(box("opt_form"), QStringLiteral("Flat"));
  EXPECT_EQ(field("ent_mv_amp")->text(), QStringLiteral("8.337"));
}

TEST_F(window_test, numeric_fields_refuse_letters_free_fields_take_them) {
  // Only the refused letter is lost: the digits on both sides of it stay and join to 40.
  type(field("ent_volt"), QStringLiteral("4a0"));
  EXPECT_EQ(field("ent_volt")->text(), QStringLiteral("40"));
  type(field("ent_from"), QStringLiteral("Main-Board 1"));
  EXPECT_EQ(field("ent_from")->text(), QStringLiteral("Main-Board 1"));
  for (const char* numeric :
       {"ent_volt", "ent_p_val", "ent_pf", "ent_mv_amp", "ent_len", "ent_runs"}) {
    type(field(numeric), QStringLiteral("7x"));
    EXPECT_EQ(field(numeric)->text(), QStringLiteral("7")) << numeric;
  }
  for (const char* free : {"ent_project", "ent_from", "ent_to"}) {
    type(field(free), QStringLiteral("7x"));
    EXPECT_EQ(field(free)->text(), QStringLiteral("7x")) << free;
  }
  // Emptying is allowed and reads as the empty text, hint or not: the add
  // then asks for the missing figure.
  fill_first_example();
  // The example fills a complete circuit, so this emptied field is the only reason for the box.
  type(field("ent_pf"), QString());
  EXPECT_EQ(field("ent_pf")->text(), QString());
  button("add_btn")->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Missing Data"));
}

// A decimal comma is never dropped: in a numeric field it is the point.
TEST_F(window_test, a_typed_decimal_comma_is_a_point_in_numeric_fields_only) {
  fill_first_example();
  type(field("ent_p_val"), QStringLiteral("2,5"));
  type(field("ent_len"), QStringLiteral("35,5"));
  type(field("ent_from"), QStringLiteral("Board 1,2"));
  EXPECT_EQ(field("ent_p_val")->text(), QStringLiteral("2.5"));
  EXPECT_EQ(field("ent_len")->text(), QStringLiteral("35.5"));
  EXPECT_EQ(field("ent_from")->text(), QStringLiteral("Board 1,2"));
  button("add_btn")->click();
  settle();
  // Stops the test here if no row was added, because the cell reads below need row 0.
  ASSERT_EQ(row_count(), 1);
  EXPECT_EQ(cell(0, calc::cell::load), QStringLiteral("2.5 kW"));
  EXPECT_EQ(cell(0, calc::cell::length), QStringLiteral("35.5"));
}

TEST_F(window_test, return_adds_from_any_field_or_drop_down) {
  // The fields stay filled after an add, so one example serves all eight key presses.
  fill_first_example();
  QTest::keyClick(field("ent_from"), Qt::Key_Return);
  QTest::keyClick(box("opt_phase"), Qt::Key_Return);
  QTest::keyClick(field("ent_runs"), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(view(), Qt::Key_Return);
  QTest::keyClick(box("theme_cb"), Qt::Key_Return);
  QTest::keyClick(box("opt_csa"), Qt::Key_Enter, Qt::KeypadModifier);
  // The focused button must turn Return into exactly one add; handling it twice would give nine
  // rows.
  QTest::keyClick(button("add_btn"), Qt::Key_Return);
  QTest::keyClick(field("ent_project"), Qt::Key_Return, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(row_count(), 8);
  EXPECT_TRUE(boxes.shown.empty());
}

// The open lists of the circuit's and the installation's drop-downs show
// their entries whole, also the long method descriptions the box itself
// elides, as they stand at the opening.
TEST_F(window_test, open_lists_of_long_entries_show_each_entry_whole) {
  for (const char* name : {"opt_load_type", "opt_supply", "opt_method", "opt_arrangement"}) {
    panel::choice_box* list_box = box(name);
    // With an empty list the widest entry would stay 0 and the width check below would prove
    // nothing.
    ASSERT_GT(list_box->count(), 0) << name;
    list_box->showPopup();
    settle();
    QAbstractItemView* list = list_box->view();
    int widest = 0;
    for (int i = 0; i < list_box->count(); ++i)
      widest = std::max(widest, list->fontMetrics().horizontalAdvance(list_box->itemText(i)));
    // The text widths are measured with the list's own font, and the visible area must be strictly
    // wider than the longest.
    EXPECT_GT(list->viewport()->width(), widest) << name;
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone) << name;
    list_box->hidePopup();
    settle();
  }
}

}  // namespace
