#include "plain_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One labelled row of the sidebar, as the panel lays its fields out.
void add_row(QVBoxLayout* column, QWidget* parent, const QString& label, QWidget* field) {
  auto* row = new QFrame(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(20, 5, 20, 5);
  auto* name = new QLabel(label, row);
  name->setFixedWidth(130);
  layout->addWidget(name);
  field->setParent(row);
  layout->addWidget(field, 1);
  column->addWidget(row);
}

QComboBox* combo(const QStringList& entries) {
  auto* box = new QComboBox;
  box->addItems(entries);
  return box;
}

QLineEdit* field(const QString& text) {
  auto* edit = new QLineEdit;
  edit->setText(text);
  return edit;
}

QWidget* sidebar_panel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  const auto label = [&](const QString& text) { column->addWidget(new QLabel(text, panel)); };
  label(QStringLiteral("Title"));
  add_row(column, panel, QStringLiteral("Name:"), field({}));
  column->addWidget(combo({QStringLiteral("A"), QStringLiteral("B")}));
  label(QString(40, QLatin1Char('-')));
  add_row(column, panel, QStringLiteral("From:"), field({}));
  add_row(column, panel, QStringLiteral("To:"), field({}));
  label(QStringLiteral("Section one"));
  add_row(column, panel, QStringLiteral("Choice 1:"), combo({QStringLiteral("A")}));
  add_row(column, panel, QStringLiteral("Number 1:"), field(QStringLiteral("400")));
  add_row(column, panel, QStringLiteral("Choice 2:"), combo({QStringLiteral("A")}));
  add_row(column, panel, QStringLiteral("Number 2:"), field({}));
  add_row(column, panel, QStringLiteral("Number 3:"), field(QStringLiteral("0.8")));
  label(QStringLiteral("Section two"));
  for (int i = 3; i <= 7; ++i)
    add_row(column, panel, QStringLiteral("Choice %1:").arg(i),
            combo({QStringLiteral("A"), QStringLiteral("B")}));
  add_row(column, panel, QStringLiteral("Number 4:"), field(QStringLiteral("0.347")));
  label(QStringLiteral("A hint of two lines,\n the second line of it."));
  add_row(column, panel, QStringLiteral("Number 5:"), field(QStringLiteral("50")));
  label(QStringLiteral("A longer hint of two lines,\n the second line of it."));
  add_row(column, panel, QStringLiteral("Number 6:"), field(QStringLiteral("1")));
  auto* button = new QPushButton(QStringLiteral("Button"), panel);
  button->setFixedSize(150, 40);
  column->addWidget(button, 0, Qt::AlignHCenter);
  label(QStringLiteral("A third hint,\n of two lines."));
  auto* picture = new QLabel(QStringLiteral("[picture]"), panel);
  picture->setFixedSize(280, 150);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  label(QStringLiteral("Section four"));
  add_row(column, panel, QStringLiteral("Choice 11:"),
          combo({QStringLiteral("A"), QStringLiteral("B")}));
  add_row(column, panel, QStringLiteral("Choice 12:"),
          combo({QStringLiteral("A"), QStringLiteral("B")}));
  auto* note = new QLabel(QStringLiteral("A note that wraps: a longer line of words, as long as "
                                         "the panel is wide, and on to a second line."),
                          panel);
  note->setWordWrap(true);
  column->addWidget(note);
  label(QStringLiteral("Section three"));
  add_row(column, panel, QStringLiteral("Choice 8:"), combo({QStringLiteral("A")}));
  add_row(column, panel, QStringLiteral("Number 7:"), field({}));
  add_row(column, panel, QStringLiteral("Number 8:"), field(QStringLiteral("1")));
  add_row(column, panel, QStringLiteral("Choice 9:"), combo({QStringLiteral("A")}));
  add_row(column, panel, QStringLiteral("Number 9:"), field({}));
  add_row(column, panel, QStringLiteral("Number 10:"), field({}));
  column->addWidget(new QPushButton(QStringLiteral("Another button"), panel), 0, Qt::AlignHCenter);
  add_row(column, panel, QStringLiteral("Choice 10:"),
          combo({QStringLiteral("A"), QStringLiteral("B")}));
  label(QStringLiteral("A note of two lines,\n the second line of it."));
  column->addStretch(1);
  return panel;
}

}  // namespace

plain_window::plain_window() {
  resize(1350, 950);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);

  auto* sidebar = new QScrollArea(this);
  sidebar->setFixedWidth(380);
  sidebar->setWidgetResizable(true);
  sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sidebar->setWidget(sidebar_panel());
  grid->addWidget(sidebar, 0, 0, 3, 1);

  auto* table_frame = new QFrame(this);
  auto* inner = new QVBoxLayout(table_frame);
  auto* table = new QTableView(table_frame);
  auto* columns = new QStandardItemModel(0, 13, table);
  table->setModel(columns);
  inner->addWidget(table);
  grid->addWidget(table_frame, 0, 1);

  auto* version_bar = new QFrame(this);
  version_bar->setFixedHeight(80);
  auto* version_layout = new QHBoxLayout(version_bar);
  version_layout->addWidget(new QLabel(QStringLiteral("Version: 1.0.0"), version_bar));
  version_layout->addStretch(1);
  for (const char* text : {"Export one...", "Export two...", "Settings..."})
    version_layout->addWidget(new QPushButton(QLatin1String(text), version_bar));
  grid->addWidget(version_bar, 1, 1);

  auto* summary_bar = new QFrame(this);
  summary_bar->setFixedHeight(80);
  auto* bar = new QHBoxLayout(summary_bar);
  bar->addWidget(new QLabel(QStringLiteral("Totals"), summary_bar));
  bar->addWidget(new QLabel(summary_bar), 1);
  for (const char* text : {"Save", "Load", "Export", "Reset", "Delete"})
    bar->addWidget(new QPushButton(QLatin1String(text), summary_bar));
  grid->addWidget(summary_bar, 2, 1);
}
