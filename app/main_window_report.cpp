// The window's side of the PDF report: the save dialog, the boxes, and the
// rows and totals text read once when the export starts.

#include "app/main_window.h"
#include "report/report.h"
#include "report/writers.h"

void main_window::export_pdf() {
  const QString path = boxes.ask_save_path(
      QStringLiteral("Export PDF Report"), report::default_report_name(form_panel->project_name()),
      QStringLiteral(".pdf"), QStringLiteral("PDF files"), QStringLiteral("*.pdf"));
  if (path.isEmpty()) return;

  report::report_input input;
  input.rows.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) input.rows.push_back(row.stage.cells());
  input.project_name = form_panel->project_name();
  input.totals_text = total_label->text();
  input.logo_path = asset_path(QStringLiteral("logo.png"));

  const auto written = report::write_report_when_used(options.module_folder, path, input);
  if (!written) {
    show_message(error_box(pdf_failure_text(written.error())));
    return;
  }
  show_message(box_kind::info, success_title, pdf_exported_text);
}
