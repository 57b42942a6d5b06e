// The window's side of the design report and the cable schedule: the title
// block asked for and kept in the project's extra data, the company's logo
// and footer from the program's settings, the save dialogs and the boxes.

#include <QSettings>
#include <memory>

#include "app/main_window.h"
#include "app/report_branding.h"
#include "calc/rating_tables.h"
#include "report/design_data.h"
#include "report/design_report.h"
#include "report/schedule.h"
#include "report/writers.h"

namespace {

// Turns an absent member into the empty text the title block's fields work with; member_of is the
// way back.
QString text_of(const std::optional<QString>& text) { return text.value_or(QString()); }

// An empty text is no member at all, so that a file without one stays as it was.
std::optional<QString> member_of(const QString& text) {
  // Trimming serves the test alone: a text of three spaces becomes no member, while " A " is kept
  // with its spaces.
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// Opens the settings anew on each call and hands them to the caller. Both branches use the INI
// format, so a named file and the user's own settings read alike.
std::unique_ptr<QSettings> main_window::settings() const {
  if (!options.settings_file.isEmpty())
    return std::make_unique<QSettings>(options.settings_file, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Tridano"), QStringLiteral("Tridano"));
}

void main_window::edit_report_settings() {
  const std::unique_ptr<QSettings> kept = settings();
  // The dialog starts from the branding now kept. Without a choice nothing is written, and the
  // settings stay as they were.
  const std::optional<report_branding> chosen = boxes.ask_branding(read_branding(*kept));
  if (chosen) write_branding(*kept, *chosen);
}

// Runs in order: title block, save path, figures, writing. Leaving either dialog ends the export
// without a file or a message box.
void main_window::export_design_report() {
  report::title_block proposed;
  proposed.project_name = form_panel->project_name();
  proposed.client = text_of(project_extras.client);
  proposed.project_number = text_of(project_extras.project_number);
  proposed.revision = text_of(project_extras.revision);
  proposed.author = text_of(project_extras.author);
  proposed.checker = text_of(project_extras.checker);
  proposed.date = text_of(project_extras.date);
  const std::optional<report::title_block> title = boxes.ask_title_block(proposed);
  // Must come before the members are stored, so that a dismissed title block leaves the project's
  // extra data alone.
  if (!title) return;
  // Kept for the next save of the project.
  project_extras.client = member_of(title->client);
  // These are stored before a path is asked for, so they stay with the project even when the save
  // dialog is cancelled. The project name is not among them: an edited one goes into this report
  // and its proposed file name, and the panel keeps its own.
  project_extras.project_number = member_of(title->project_number);
  project_extras.revision = member_of(title->revision);
  project_extras.author = member_of(title->author);
  project_extras.checker = member_of(title->checker);
  project_extras.date = member_of(title->date);

  const QString path = boxes.ask_save_path(QStringLiteral("Export Design Report"),
                                           report::default_design_report_name(title->project_name),
                                           QStringLiteral(".pdf"), QStringLiteral("PDF files"),
                                           QStringLiteral("*.pdf"));
  if (path.isEmpty()) return;

  report::design_input input;
  input.title = *title;
  std::vector<calc::stage_record> records;
  records.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) records.push_back(row.stage);
  // The figures are formed from the model's own rating tables and limits and the project's
  // conditions, the same sources the table is given.
  report::fill_design_figures(input, records, model->rating_tables(), model->limits(),
                              project_extras.conditions());
  // Read at each export, so a change made in the report settings shows in the next report.
  const report_branding branding = read_branding(*settings());
  input.logo_path =
      branding.logo_path.isEmpty() ? asset_path(QStringLiteral("logo.png")) : branding.logo_path;
  input.footer_text = branding.footer_text;

  const auto written = report::write_design_report_when_used(options.module_folder, path, input);
  if (!written) {
    show_message(box_kind::error, QStringLiteral("Error"),
                 QStringLiteral("Failed to export PDF: %1").arg(written.error()));
    return;
  }
  show_message(box_kind::info, QStringLiteral("Success"),
               QStringLiteral("PDF Exported Successfully"));
}

// Takes the project name from the panel and asks for no title block, so it leaves the project's
// extra data untouched.
void main_window::export_schedule() {
  const QString path = boxes.ask_save_path(
      QStringLiteral("Export Schedule"),
      report::default_schedule_name(form_panel->project_name(), QStringLiteral(".xlsx")),
      QStringLiteral(".xlsx"), QStringLiteral("Spreadsheets"), QStringLiteral("*.xlsx *.csv"));
  if (path.isEmpty()) return;
  std::vector<calc::stage_record> records;
  records.reserve(stages.rows().size());
  // Copies the stage out of each row in list order, which is the order the writer receives them
  // in.
  for (const calc::stage_list_row& row : stages.rows()) records.push_back(row.stage);
  // The project's conditions go along because a stage that follows the defaults carries none of
  // its own.
  const auto written = report::write_schedule_when_used(options.module_folder, path, records,
                                                        project_extras.conditions());
  if (!written) {
    show_message(box_kind::error, QStringLiteral("Error"),
                 QStringLiteral("Failed to export the schedule: %1").arg(written.error()));
    return;
  }
  show_message(box_kind::info, QStringLiteral("Success"),
               QStringLiteral("Schedule Exported Successfully"));
}
