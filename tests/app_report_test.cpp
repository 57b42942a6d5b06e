// The PDF export of the window, and its agreement with the command line's
// report.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <memory>
#include <regex>
#include <string>

#include "app_window_fixture.h"
#include "run_to_end.h"

#ifndef _WIN32
#include <poppler-document.h>
#include <poppler-page.h>
#endif

namespace {

#ifdef _WIN32
// poppler has no Windows build here, and Wine cannot wait for a program of
// this machine: a Windows test sees that a PDF was written, and the
// end-to-end test (tests/windows/end_to_end.sh) reads back with poppler the
// reports that the installed program's window and command line wrote.
bool is_pdf(const QString& path) {
  // A path that cannot be opened stops at the first operand and gives false, and a file shorter
  // than five bytes compares unequal, so a missing or empty export fails the expectation like a
  // wrong one.
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
#else
// The text of all pages in order, as UTF-8 with a newline after each page. A file that poppler
// cannot load gives an empty string instead of a failure, so a caller that compares two results
// must also check that they hold something.
std::string pdf_text(const QString& path) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
  if (!doc) return {};
  std::string all;
  for (int i = 0; i < doc->pages(); ++i) {
    // poppler hands over ownership of the page as it does of the document; the page is released at
    // the end of each turn, before its document.
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    auto bytes = page->text().to_utf8();
    // The bytes come without a terminating zero, so they are appended by range and not as a C
    // string.
    all.append(bytes.begin(), bytes.end());
    all.push_back('\n');
  }
  return all;
}
#endif

TEST_F(window_test, export_writes_the_rows_and_totals_text_of_the_moment) {
  fill_first_example();
  button("add_btn")->click();
  settle();
  QTemporaryDir out;
  const QString target = out.filePath(QStringLiteral("report.pdf"));
  // The path is the scripted answer to the save dialog, so it has to be queued before the click
  // that opens the dialog.
  boxes.paths.push_back(target);
  button("pdf_btn")->click();

  // The size is asserted, not merely expected, because the next line indexes the first request.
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
  // With the project field empty the report prints a name of its own, while the proposed file name
  // above just leaves the place blank.
  EXPECT_NE(text.find("Project: General Project"), std::string::npos);
  // These figures fit a 3-phase stage of 100 kW at 400 V and power factor 0.8: 100000 / (1.732 x
  // 400 x 0.8) is 180.42 A. Over 50 m at 0.347 mV per ampere and metre that drops 3.13 V, which is
  // 0.78% of 400 V.
  EXPECT_NE(text.find("180.42"), std::string::npos);
#endif
  // The window is unchanged by an export.
  EXPECT_EQ(row_count(), 1);
  EXPECT_EQ(label("total_label")->text(), QStringLiteral("Total VD: 3.13 V (0.78%)"));
}

TEST_F(window_test, export_proposes_the_project_name_and_cancel_does_nothing) {
  type(field("ent_project"), QStringLiteral("Velmora Hospital"));
  button("pdf_btn")->click();  // no path scripted: the dialog is cancelled
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name,
            QStringLiteral("Voltage Drop Velmora Hospital.pdf"));
  // A cancelled dialog is neither a success nor an error, so no box of either kind may appear.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(window_test, export_to_a_place_that_cannot_be_written_reports_the_failure) {
  QTemporaryDir out;
  // A folder in the way cannot be replaced; a missing folder cannot be written into.
  const QString blocked = out.filePath(QStringLiteral("blocked.pdf"));
  ASSERT_TRUE(QDir().mkpath(blocked));
  for (const QString& target :
       {out.filePath(QStringLiteral("missing/folder/report.pdf")), blocked}) {
    // Emptied on each turn, so that the count below covers this target's box alone.
    boxes.shown.clear();
    boxes.paths.push_back(target);
    button("pdf_btn")->click();
    ASSERT_EQ(boxes.shown.size(), 1u) << target.toStdString();
    EXPECT_EQ(boxes.shown[0].kind, box_kind::error);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
    // Only the fixed beginning is compared; the reason that follows it is left open.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Failed to export PDF: ")))
        << boxes.shown[0].text.toStdString();
  }
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("missing/folder/report.pdf"))));
  // The failed export must leave the folder standing, not remove it to make room for the file.
  EXPECT_TRUE(QFileInfo(blocked).isDir());
}

#ifdef TRIDANO_TEST_MODULE_FOLDER
// The exports' writers are a module of their own: without it each export
// fails with one error box that says why, writes nothing, and the window
// goes on as before.
TEST_F(window_test, without_the_writers_module_each_export_fails_with_one_error_box) {
  // The folder is set before make_window() so that the new window is the one that works with it;
  // the row is added afterwards, to that same window.
  module_folder = program_dir.filePath(QStringLiteral("no_modules"));
  make_window();
  fill_first_example();
  button("add_btn")->click();
  settle();
  struct export_case {
    const char* button;
    const char* file;
    const char* message;
  };
  // Both PDF exports share one wording and the schedule has its own. Each text stops at the colon,
  // since the loader's reason comes after it.
  const export_case cases[] = {
      {"pdf_btn", "report.pdf", "Failed to export PDF: the export's code cannot be loaded: "},
      {"design_btn", "design.pdf", "Failed to export PDF: the export's code cannot be loaded: "},
      {"schedule_btn", "schedule.xlsx",
       "Failed to export the schedule: the export's code cannot be loaded: "},
  };
  QTemporaryDir out;
  for (const export_case& c : cases) {
    boxes.shown.clear();
    const QString target = out.filePath(QLatin1String(c.file));
    boxes.paths.push_back(target);
    button(c.button)->click();
    ASSERT_EQ(boxes.shown.size(), 1u) << c.button;
    EXPECT_EQ(boxes.shown[0].kind, box_kind::error);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QLatin1String(c.message)))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(target)) << c.file;
  }
  EXPECT_EQ(row_count(), 1);
  EXPECT_EQ(label("total_label")->text(), QStringLiteral("Total VD: 3.13 V (0.78%)"));
}
#endif

TEST_F(project_window_test, window_export_and_command_line_report_agree_but_for_the_date) {
  make_project();
  const QString project_path = saved_path("plant.tdn");
  const QString from_window = saved_path("window.pdf");
  const QString from_cli = saved_path("cli.pdf");
  // Queued paths are used in the order of the dialogs: this one answers the save, the next one the
  // export.
  boxes.paths.push_back(project_path);
  button("save_btn")->click();
  settle();
  boxes.paths.push_back(from_window);
  button("pdf_btn")->click();
  // The save shows a box too, so the export's box is the second, at index 1.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, QStringLiteral("PDF Exported Successfully"));

  // The command line works from the project file, not from the window, so the save above has to
  // come first.
  const run_to_end::ended cli =
      run_to_end::run(QStringLiteral(TRIDANO_CLI),
                      {QStringLiteral("report"), project_path, QStringLiteral("-o"), from_cli});
  // The exit status is looked at only once the run is known to have finished.
  ASSERT_TRUE(cli.finished);
  ASSERT_EQ(cli.status, 0) << cli.err.toStdString();

#ifdef _WIN32
  EXPECT_TRUE(is_pdf(from_window));
  EXPECT_TRUE(is_pdf(from_cli));
#else
  // The two reports are written one after the other and may fall in different minutes: "10:59" in
  // one and "11:00" in the other both become "Date: -".
  auto masked = [](std::string text) {
    static const std::regex date("Date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, date, "Date: -");
  };
  const std::string a = masked(pdf_text(from_window));
  const std::string b = masked(pdf_text(from_cli));
  // Two unreadable files would both give empty text and so compare equal; this check rules that
  // out.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("Project: Velmora Hospital"), std::string::npos);
#endif
}

// ---- the design report and the schedule -----------------------------------

TEST_F(window_test, design_report_asks_the_title_block_keeps_it_and_uses_the_settings) {
  type(field("ent_project"), QStringLiteral("Velmora Hospital"));
  fill_first_example();
  button("add_btn")->click();
  settle();
  // The company's footer, chosen once in the settings.
  report_branding company{QString(), QStringLiteral("Acme Consulting Engineers")};
  boxes.branding_answer = company;
  button("report_settings_btn")->click();
  // A request records what the dialog was opened with: here no footer yet, as none has been
  // chosen.
  ASSERT_EQ(boxes.branding_requests.size(), 1u);
  EXPECT_TRUE(boxes.branding_requests[0].footer_text.isEmpty());

  report::title_block title;
  title.project_name = QStringLiteral("Velmora Hospital");
  title.client = QStringLiteral("Velmora Health Trust");
  title.revision = QStringLiteral("B");
  title.author = QStringLiteral("A. Author");
  boxes.title_answer = title;
  QTemporaryDir out;
  const QString target = out.filePath(QStringLiteral("design.pdf"));
  boxes.paths.push_back(target);
  button("design_btn")->click();

  ASSERT_EQ(boxes.title_requests.size(), 1u);
  // The title block starts with the project name typed in the panel; the client has no earlier
  // value to start from.
  EXPECT_EQ(boxes.title_requests[0].project_name, QStringLiteral("Velmora Hospital"));
  EXPECT_TRUE(boxes.title_requests[0].client.isEmpty());
  ASSERT_EQ(boxes.save_requests.size(), 1u);
  EXPECT_EQ(boxes.save_requests[0].proposed_name,
            QStringLiteral("Design Report Velmora Hospital.pdf"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Success"));
#ifdef _WIN32
  EXPECT_TRUE(is_pdf(target));
#else
  const std::string text = pdf_text(target);
  // The first three parts come from the answers scripted above, the others from the report itself.
  for (const char* part : {"Velmora Health Trust", "A. Author", "Acme Consulting Engineers",
                           "Page 1 of", "Iz (A)", "Points, worst first", "Basis"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
#endif

  // The next export proposes what was given, also after a new window reads
  // the settings.
  boxes.title_answer.emplace(std::nullopt);  // cancelled: nothing is written
  // emplace sets an answer that is itself empty, which stands for a cancel; assigning std::nullopt
  // would instead remove the answer.
  button("design_btn")->click();
  ASSERT_EQ(boxes.title_requests.size(), 2u);
  EXPECT_EQ(boxes.title_requests[1].client, QStringLiteral("Velmora Health Trust"));
  EXPECT_EQ(boxes.title_requests[1].revision, QStringLiteral("B"));
  // Still one request: a cancel at the title block ends the export before the save dialog opens.
  EXPECT_EQ(boxes.save_requests.size(), 1u);
  make_window();
  // The scripted footer is taken away, so the text found below can come only from the stored
  // settings.
  boxes.branding_answer.reset();
  button("report_settings_btn")->click();
  ASSERT_EQ(boxes.branding_requests.size(), 2u);
  EXPECT_EQ(boxes.branding_requests[1].footer_text, QStringLiteral("Acme Consulting Engineers"));
}

TEST_F(window_test, schedule_export_writes_xlsx_or_csv_by_the_name_chosen) {
  type(field("ent_project"), QStringLiteral("Velmora Hospital"));
  fill_first_example();
  button("add_btn")->click();
  settle();
  QTemporaryDir out;
  const QString csv = out.filePath(QStringLiteral("schedule.csv"));
  const QString xlsx = out.filePath(QStringLiteral("schedule.xlsx"));
  // Two clicks take these two paths in turn, so the same button writes the CSV first and the
  // workbook second.
  boxes.paths.push_back(csv);
  boxes.paths.push_back(xlsx);
  button("schedule_btn")->click();
  button("schedule_btn")->click();
  ASSERT_EQ(boxes.save_requests.size(), 2u);
  // The proposal ends in .xlsx even on the turn that writes CSV; the format follows the path that
  // was chosen, not the one proposed.
  EXPECT_EQ(boxes.save_requests[0].proposed_name,
            QStringLiteral("Cable Schedule Velmora Hospital.xlsx"));
  EXPECT_EQ(boxes.save_requests[0].pattern, QStringLiteral("*.xlsx *.csv"));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Success"));
  QFile c(csv), x(xlsx);
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  EXPECT_TRUE(c.readAll().startsWith("\xEF\xBB\xBF"));  // CSV with its byte-order mark
  EXPECT_TRUE(x.read(2) == "PK");                       // a workbook is a zip archive

  // A folder that cannot be written: the "Error" box.
  boxes.paths.push_back(out.filePath(QStringLiteral("missing/schedule.xlsx")));
  button("schedule_btn")->click();
  // The boxes were not cleared after the two successes, so the failure is the third, at index 2.
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[2].title, QStringLiteral("Error"));
}

}  // namespace
