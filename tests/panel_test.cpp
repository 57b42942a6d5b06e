// Observable text values, drop-downs bound to them, and numeric fields.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "calc/cable_table.h"
#include "calc/row_copy.h"
#include "panel/choice_box.h"
#include "panel/input_panel.h"
#include "panel/numeric_field.h"
#include "panel/rows.h"
#include "panel/text_value.h"
#include "panel/wrapping_label.h"

namespace {

class panel_test : public ::testing::Test {
 protected:
  void SetUp() override {}
};

TEST_F(panel_test, text_value_notifies_every_write_in_order) {
  panel::text_value value(QStringLiteral("Copper"));
  QStringList log;
  value.on_write([&](const QString& t) { log << QStringLiteral("a:") + t; });
  value.on_write([&](const QString& t) { log << QStringLiteral("b:") + t; });
  value.set(QStringLiteral("Copper"));  // the text already held
  value.set(QStringLiteral("Aluminium"));
  EXPECT_EQ(log, (QStringList{"a:Copper", "b:Copper", "a:Aluminium", "b:Aluminium"}));
  EXPECT_EQ(value.get(), QStringLiteral("Aluminium"));
}

TEST_F(panel_test, text_value_listener_may_write_again_and_add_listeners) {
  panel::text_value value;
  QStringList log;
  value.on_write([&](const QString& t) {
    log << t;
    if (t == QLatin1String("first")) {
      value.on_write([&](const QString& u) { log << QStringLiteral("late:") + u; });
      value.set(QStringLiteral("second"));
    }
  });
  value.set(QStringLiteral("first"));
  // The nested write tells the old listener and the one just added; each call
  // sees the text of its own write.
  EXPECT_EQ(log, (QStringList{"first", "second", "late:second"}));
}

struct pick_fixture : panel_test {
  panel::text_value value{QStringLiteral("XLPE")};
  QStringList log;
  panel::choice_box box{value,
                        {QStringLiteral("XLPE"), QStringLiteral("PVC")},
                        [this](const QString& t) { log << QStringLiteral("pick:") + t; }};
  void SetUp() override {
    panel_test::SetUp();
    value.on_write([this](const QString& t) { log << QStringLiteral("write:") + t; });
  }
};

TEST_F(pick_fixture, user_pick_writes_value_then_calls_handler) {
  emit box.activated(1);  // what the popup does when the user picks "PVC"
  EXPECT_EQ(log, (QStringList{"write:PVC", "pick:PVC"}));
  EXPECT_EQ(box.shown_text(), QStringLiteral("PVC"));
  EXPECT_EQ(box.currentIndex(), 1);
}

TEST_F(pick_fixture, picking_the_shown_entry_still_writes_and_calls) {
  emit box.activated(box.currentIndex());
  EXPECT_EQ(log, (QStringList{"write:XLPE", "pick:XLPE"}));
}

// A box's size hints follow its style sheet whether the sheet came before
// the hints were first measured or after; only a box styled before both its
// hints and its open list were needed goes without the list until it opens.
TEST_F(panel_test, drop_down_hints_follow_a_sheet_given_before_or_after_measuring) {
  const QString sheet = QStringLiteral("QComboBox { padding: 9px 30px; min-height: 30px; }");
  const QStringList entries{QStringLiteral("XLPE"), QStringLiteral("PVC 70 degrees")};
  panel::text_value value_before{entries.front()}, value_after{entries.front()};
  panel::choice_box styled_first(value_before, entries, nullptr);
  panel::choice_box measured_first(value_after, entries, nullptr);
  const QSize plain_hint = measured_first.sizeHint(),
              plain_least = measured_first.minimumSizeHint();
  styled_first.setStyleSheet(sheet);
  measured_first.setStyleSheet(sheet);
  EXPECT_NE(measured_first.sizeHint(), plain_hint);
  EXPECT_NE(measured_first.minimumSizeHint(), plain_least);
  EXPECT_EQ(styled_first.sizeHint(), measured_first.sizeHint());
  EXPECT_EQ(styled_first.minimumSizeHint(), measured_first.minimumSizeHint());
  EXPECT_EQ(styled_first.findChild<QAbstractItemView*>(), nullptr);

  // Opened, it makes its list with the entries in it.
  styled_first.show();
  styled_first.showPopup();
  QAbstractItemView* list = styled_first.findChild<QAbstractItemView*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->model()->rowCount(), 2);
  styled_first.hidePopup();
}

// The heights a wrapping label keeps are those a plain label measures, also
// after each change of what the height depends on.
TEST_F(panel_test, wrapping_label_heights_follow_each_change_of_what_they_depend_on) {
  const QString words = QStringLiteral(
      "Limits by load type and supply, with the allowance for routes beyond one hundred metres.");
  panel::wrapping_label kept(words);
  QLabel measured(words);
  measured.setWordWrap(true);
  const auto expect_same_heights = [&](const char* after) {
    for (const int width : {40, 120, 200, 328, 340, 600, 120})
      EXPECT_EQ(kept.heightForWidth(width), measured.heightForWidth(width))
          << after << ", at width " << width;
  };
  expect_same_heights("made");
  EXPECT_GT(kept.heightForWidth(120), kept.heightForWidth(600));

  struct change {
    const char* name;
    std::function<void(QLabel&)> apply;
  };
  const change changes[] = {
      {"a new text", [](QLabel& l) { l.setText(l.text() + QStringLiteral(" And more words.")); }},
      {"a larger font",
       [](QLabel& l) {
         QFont font = l.font();
         font.setPixelSize(23);
         l.setFont(font);
       }},
      {"a margin", [](QLabel& l) { l.setMargin(9); }},
      {"an indent", [](QLabel& l) { l.setIndent(30); }},
      {"contents margins", [](QLabel& l) { l.setContentsMargins(25, 3, 40, 7); }},
      {"a frame",
       [](QLabel& l) {
         l.setFrameStyle(QFrame::Box | QFrame::Plain);
         l.setLineWidth(6);
       }},
      {"a least height", [](QLabel& l) { l.setMinimumHeight(400); }},
      {"a style sheet", [](QLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 30px;")); }},
      {"rich text", [](QLabel& l) { l.setTextFormat(Qt::RichText); }},
      {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
  };
  for (const change& c : changes) {
    c.apply(kept);
    c.apply(measured);
    expect_same_heights(c.name);
  }
}

TEST_F(pick_fixture, keyboard_pick_counts_as_a_pick) {
  box.show();
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(log, (QStringList{"write:PVC", "pick:PVC"}));
}

TEST_F(pick_fixture, program_write_changes_display_without_handler) {
  value.set(QStringLiteral("PVC"));
  EXPECT_EQ(log, (QStringList{"write:PVC"}));
  EXPECT_EQ(box.currentIndex(), 1);
  // A text outside the entries is still what the drop-down shows.
  value.set(QStringLiteral("Rubber"));
  EXPECT_EQ(box.shown_text(), QStringLiteral("Rubber"));
  EXPECT_EQ(box.currentIndex(), -1);
}

TEST_F(pick_fixture, replacing_entries_keeps_value_and_calls_nothing) {
  box.set_entries({QStringLiteral("A"), QStringLiteral("XLPE")});
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(box.entries(), (QStringList{"A", "XLPE"}));
  EXPECT_EQ(box.shown_text(), QStringLiteral("XLPE"));
  EXPECT_EQ(box.currentIndex(), 1);
  box.set_entries({});
  EXPECT_EQ(box.shown_text(), QStringLiteral("XLPE"));
}

TEST_F(pick_fixture, disabled_box_still_shows_its_value) {
  box.setEnabled(false);
  value.set(QStringLiteral("PVC"));
  EXPECT_EQ(box.shown_text(), QStringLiteral("PVC"));
}

struct numeric_fixture : panel_test {
  panel::numeric_rule rule;
  panel::numeric_field field{&rule};
  void SetUp() override {
    panel_test::SetUp();
    field.setPlaceholderText(QStringLiteral("100"));
  }
};

struct typing_case {
  const char* keys;
  const char* text;
};

TEST_F(numeric_fixture, typing_keeps_only_accepted_texts) {
  const typing_case cases[] = {{"12.5", "12.5"}, {"-5", "5"},  {"1e3", "13"},   {"abc", ""},
                               {".5", ".5"},     {"5.", "5."}, {"5.5.", "5.5"}, {".", "."},
                               {"0", "0"},       {"nan", ""},  {"5 ", "5 "},    {"inf", ""}};
  for (const typing_case& c : cases) {
    field.clear();
    QTest::keyClicks(&field, QString::fromUtf8(c.keys));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.text)) << "keys: " << c.keys;
  }
}

// A decimal comma typed where a point would be taken is entered as the
// point; where a point would be refused the comma is refused too.
TEST_F(numeric_fixture, a_typed_comma_is_entered_as_a_decimal_point) {
  const typing_case cases[] = {{"2,5", "2.5"},  {"35,5", "35.5"}, {",5", ".5"}, {"5,", "5."},
                               {"5,5,", "5.5"}, {"5.,", "5."},    {",,", "."}};
  for (const typing_case& c : cases) {
    field.clear();
    QTest::keyClicks(&field, QString::fromUtf8(c.keys));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.text)) << "keys: " << c.keys;
  }
  // A point is refused after an exponent, and so is the comma.
  panel::write_text(field, QStringLiteral("1e3"));
  field.end(false);
  QTest::keyClick(&field, Qt::Key_Comma, Qt::NoModifier);
  EXPECT_EQ(field.text(), QStringLiteral("1e3"));
  // In the middle of a text, too, and the cursor stays behind the point.
  panel::write_text(field, QStringLiteral("25"));
  field.setCursorPosition(1);
  QTest::keyClick(&field, Qt::Key_Comma, Qt::NoModifier);
  QTest::keyClick(&field, Qt::Key_7);
  EXPECT_EQ(field.text(), QStringLiteral("2.75"));
}

TEST_F(numeric_fixture, arabic_indic_digits_are_typed) {
  // QTest knows only ASCII keys; a key event carrying the character is what
  // a keyboard with these digits sends.
  for (QChar digit : QStringLiteral("\u0664\u0660\u0660")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(digit));
    QApplication::sendEvent(&field, &press);
  }
  EXPECT_EQ(field.text(), QStringLiteral("\u0664\u0660\u0660"));
}

TEST_F(numeric_fixture, deleting_to_a_refused_text_does_not_happen) {
  panel::write_text(field, QStringLiteral("1e3"));
  ASSERT_EQ(field.text(), QStringLiteral("1e3"));
  field.end(false);
  QTest::keyClick(&field, Qt::Key_Backspace);  // would leave "1e"
  EXPECT_EQ(field.text(), QStringLiteral("1e3"));
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Delete);  // emptying is allowed
  EXPECT_EQ(field.text(), QString());
  EXPECT_EQ(field.placeholderText(), QStringLiteral("100"));
}

TEST_F(numeric_fixture, program_write_of_refused_text_leaves_field_empty) {
  const std::pair<const char*, const char*> cases[] = {
      {"400.0", "400.0"}, {"1e3", "1e3"}, {"inf", "inf"}, {"abc", ""},
      {"-5", ""},         {"nan", ""},    {"", ""},       {"0.957", "0.957"}};
  for (const auto& [written, held] : cases) {
    panel::write_text(field, QStringLiteral("7"));
    panel::write_text(field, QString::fromUtf8(written));
    EXPECT_EQ(field.text(), QString::fromUtf8(held)) << "written: " << written;
  }
}

TEST_F(numeric_fixture, paste_passes_the_rule) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("1e3"));
  if (clipboard->text() != QLatin1String("1e3")) GTEST_SKIP() << "no clipboard on this platform";
  field.paste();
  EXPECT_EQ(field.text(), QStringLiteral("1e3"));
  // A pasted text is taken whole or not at all: a comma in it is refused.
  for (const char* refused : {"x", "2,5"}) {
    clipboard->setText(QString::fromUtf8(refused));
    field.selectAll();
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("1e3")) << refused;
  }
}

TEST_F(panel_test, rows_free_text_only_for_three_labels) {
  EXPECT_TRUE(panel::is_free_text_label(QStringLiteral("From:")));
  EXPECT_TRUE(panel::is_free_text_label(QStringLiteral("To:")));
  EXPECT_TRUE(panel::is_free_text_label(QStringLiteral("Project Name:")));
  EXPECT_FALSE(panel::is_free_text_label(QStringLiteral("Voltage (V):")));
  EXPECT_FALSE(panel::is_free_text_label(QStringLiteral("from:")));
}

TEST_F(panel_test, entry_row_writes_default_through_rule) {
  panel::numeric_rule rule;
  QWidget parent;
  panel::entry_row ok = panel::make_entry_row(&parent, QStringLiteral("Voltage (V):"),
                                              QStringLiteral("400"), QStringLiteral("400"), &rule);
  EXPECT_EQ(ok.field->text(), QStringLiteral("400"));
  EXPECT_EQ(ok.label->text(), QStringLiteral("Voltage (V):"));
  EXPECT_EQ(ok.label->width(), panel::row_label_width);
  panel::entry_row refused =
      panel::make_entry_row(&parent, QStringLiteral("X:"), QString(), QStringLiteral("abc"), &rule);
  EXPECT_EQ(refused.field->text(), QString());
  panel::entry_row free = panel::make_entry_row(&parent, QStringLiteral("From:"), QString(),
                                                QStringLiteral("abc"), nullptr);
  EXPECT_EQ(free.field->text(), QStringLiteral("abc"));
  // A long text from a project file or a row survives whole.
  const QString long_text(100000, u'x');
  panel::write_text(*free.field, long_text);
  EXPECT_EQ(free.field->text(), long_text);
}

// A user types or pastes at most 1,000 characters into a text row (a paste
// of megabytes would block the window); a text the program writes is taken
// whole, and once the user edits it down the limit holds again.
TEST_F(panel_test, typed_and_pasted_texts_stop_at_the_limit) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("probe"));
  if (clipboard->text() != QLatin1String("probe")) GTEST_SKIP() << "no clipboard on this platform";
  panel::numeric_rule rule;
  QWidget parent;
  panel::entry_row free =
      panel::make_entry_row(&parent, QStringLiteral("From:"), QString(), QString(), nullptr);
  panel::entry_row number =
      panel::make_entry_row(&parent, QStringLiteral("Length (m):"), QString(), QString(), &rule);
  const QString pasted(10 * 1024 * 1024, u'7');
  clipboard->setText(pasted);
  for (QLineEdit* field : {free.field, number.field}) {
    field->paste();
    EXPECT_EQ(field->text(), QString(panel::typed_text_limit, u'7')) << field->text().size();
  }
  QTest::keyClicks(free.field, QStringLiteral("x"));
  EXPECT_EQ(free.field->text().size(), panel::typed_text_limit);

  const QString from_file(300000, u'S');
  panel::write_text(*free.field, from_file);
  EXPECT_EQ(free.field->text(), from_file);
  free.field->selectAll();
  QTest::keyClick(free.field, Qt::Key_Backspace);
  free.field->paste();
  EXPECT_EQ(free.field->text().size(), panel::typed_text_limit);
}

// The copy of a row that ends early (only a project file brings one) writes
// what it has; the add button keeps its state until a copy is complete.
TEST_F(panel_test, a_copy_that_ends_early_keeps_the_add_button_state) {
  calc::cable_table db;
  panel::input_panel form(db, QImage(), {});
  const auto text = [&](const char* name) {
    return form.findChild<QLineEdit*>(QLatin1String(name))->text();
  };
  const auto shown = [&](const char* name) {
    return form.findChild<panel::choice_box*>(QLatin1String(name))->shown_text();
  };
  QPushButton* add = form.findChild<QPushButton*>(QStringLiteral("add_btn"));
  form.fill_from(calc::copy_of_row(calc::stage_row{"C", "D", "1-Phase", "230"}));
  EXPECT_EQ(text("ent_from"), QStringLiteral("C"));
  EXPECT_EQ(shown("opt_phase"), QStringLiteral("1-Phase"));
  EXPECT_EQ(text("ent_volt"), QStringLiteral("230"));
  EXPECT_EQ(text("ent_pf"), QStringLiteral("0.8"));
  EXPECT_EQ(add->text(), QStringLiteral("ADD / Update"));

  form.fill_from(
      calc::copy_of_row(calc::stage_row{"A", "B", "3-Phase", "400.0", "0.8", "10.0 kW", "18.04",
                                        "2", " 25 Aluminium/PVC", "1.5", "20.0", "0.54", "0.14"}));
  EXPECT_EQ(shown("opt_mat"), QStringLiteral("Aluminium"));
  EXPECT_EQ(shown("opt_csa"), QStringLiteral("25"));
  EXPECT_EQ(text("ent_mv_amp"), QStringLiteral("1.5"));
  EXPECT_EQ(add->text(), QStringLiteral("Update Selected Row"));
}

// The add finds fields empty: each is marked until it is filled, and the
// first in the panel's order takes the focus; fields with text stay plain.
TEST_F(panel_test, empty_fields_are_marked_until_filled_and_the_first_takes_the_focus) {
  calc::cable_table db;
  panel::input_panel form(db, QImage(), {});
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const auto field = [&](const char* name) {
    return form.findChild<QLineEdit*>(QLatin1String(name));
  };
  const auto marked = [&](const char* name) { return field(name)->property("missing").toBool(); };
  field("ent_from")->setFocus();
  form.mark_missing_fields();
  // At start only the power is empty.
  EXPECT_TRUE(marked("ent_p_val"));
  EXPECT_FALSE(marked("ent_volt"));
  EXPECT_EQ(QApplication::focusWidget(), field("ent_p_val"));

  field("ent_from")->setFocus();
  field("ent_runs")->clear();
  field("ent_pf")->clear();
  form.mark_missing_fields();
  for (const char* name : {"ent_p_val", "ent_pf", "ent_runs"}) EXPECT_TRUE(marked(name)) << name;
  for (const char* name : {"ent_volt", "ent_len", "ent_from", "ent_mv_amp"})
    EXPECT_FALSE(marked(name)) << name;
  EXPECT_EQ(QApplication::focusWidget(), field("ent_p_val"));

  QTest::keyClicks(field("ent_p_val"), QStringLiteral("5"));
  EXPECT_FALSE(marked("ent_p_val"));
  EXPECT_TRUE(marked("ent_pf"));
  field("ent_pf")->insert(QStringLiteral("0.9"));
  EXPECT_FALSE(marked("ent_pf"));
  EXPECT_TRUE(marked("ent_runs"));

  // Nothing empty: nothing marked, and the focus stays where it is.
  field("ent_runs")->insert(QStringLiteral("1"));
  field("ent_from")->setFocus();
  form.mark_missing_fields();
  for (const char* name : {"ent_volt", "ent_p_val", "ent_pf", "ent_len", "ent_runs"})
    EXPECT_FALSE(marked(name)) << name;
  EXPECT_EQ(QApplication::focusWidget(), field("ent_from"));
}

}  // namespace

// The cable drop-downs offer the cable table's choice sets, the start-up
// choice shown.
TEST_F(panel_test, drop_downs_offer_the_cable_tables_choices) {
  calc::cable_table db;
  panel::input_panel form(db, QImage(), {});
  const auto box = [&](const char* name) {
    return form.findChild<panel::choice_box*>(QLatin1String(name));
  };
  const std::pair<const char*, QStringList> sets[] = {
      {"opt_phase", calc::phase_choices()}, {"opt_p_unit", calc::unit_choices()},
      {"opt_mat", db.materials()},          {"opt_core", db.core_types()},
      {"opt_ins", db.insulations()},        {"opt_form", db.formations()}};
  for (const auto& [name, entries] : sets) {
    ASSERT_TRUE(box(name)) << name;
    EXPECT_EQ(box(name)->entries(), entries) << name;
    EXPECT_EQ(box(name)->shown_text(), entries.front()) << name;
  }
}
