// The design report read back through pdftotext, on Linux and under Wine:
// every part of it in a branched installation, its page numbers and repeated
// headings, texts that are long or not Latin, 10,000 rows, and its profile
// drawn in lines; its title block kept in the project file.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "calc/rating_tables.h"
#include "calc/stage.h"
#include "pdf_text.h"
#include "project/project_file.h"
#include "report/design_data.h"
#include "report/design_report.h"
#include "test_names.h"

// LeakSanitizer's runtime looks this hook up by its plain C name, so it has to stay extern "C" and
// outside the unnamed namespace. Each line of the returned text is one suppression; this one drops
// leak reports whose stack passes through libfontconfig.so, while leaks elsewhere still fail the
// run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Fills the form as a user would and lets calc::compute_stage work out the row, so the tests hold
// real results. What a caller can't choose is fixed: 400 V, three-phase, power factor 0.8, one run
// of multi-core copper XLPE.
calc::stage_record stage(const QString& from, const QString& to, const QString& kw,
                         const QString& size, const QString& length) {
  calc::form_values v;
  v.power = kw;
  v.voltage = QStringLiteral("400");
  v.length = length;
  v.power_factor = QStringLiteral("0.8");
  v.runs = QStringLiteral("1");
  v.from = from;
  v.to = to;
  v.phase = QStringLiteral("3-Phase");
  v.unit = QStringLiteral("kW");
  v.material = QStringLiteral("Copper");
  v.core_type = QStringLiteral("Multi-Core");
  v.insulation = QStringLiteral("XLPE");
  v.formation = QStringLiteral("Flat");
  v.size = size;
  // mV/A/m figures of the built-in table are not the point here: one per size.
  v.mv_amp = size == u"240"  ? QStringLiteral("0.18")
             : size == u"50" ? QStringLiteral("0.8")
                             : QStringLiteral("9.5");
  // A form that does not compute fails the test through EXPECT, since ASSERT cannot be used in a
  // function that returns a value. An empty row is then returned so that the caller can go on.
  auto row = calc::compute_stage(v);
  EXPECT_TRUE(row.ok());
  return calc::stage_record(row.ok() ? *row : calc::stage_row{});
}

// A branched 20-stage installation: a board, three sub-boards of four loads
// each, a pump over its cable's rating, a loop of two rows and a row without
// a To, which cannot be followed.
std::vector<calc::stage_record> branched(const QString& load_name = QStringLiteral("Load")) {
  // The order of the rows is part of the contract, as the tests pick stages by index: 0 is the
  // feeder to MDB, 1 to 3 the sub-boards, 4 to 15 their loads, 16 the pump, 17 and 18 the loop, 19
  // the row without a To. A row put in between shifts those indices.
  std::vector<calc::stage_record> s;
  s.push_back(stage(QStringLiteral("Transformer"), QStringLiteral("MDB"), QStringLiteral("200"),
                    QStringLiteral("240"), QStringLiteral("30")));
  // SDB-1 to SDB-3 take 50, 60 and 70 kW over 40, 50 and 60 m, so their drops differ.
  for (int i = 1; i <= 3; ++i)
    s.push_back(stage(QStringLiteral("MDB"), QStringLiteral("SDB-%1").arg(i),
                      QString::number(40 + 10 * i), QStringLiteral("50"),
                      QString::number(30 + 10 * i)));
  // Each sub-board feeds loads of 3 to 6 kW at 10 to 40 m; i = 2 and j = 3 gives "Load 2.3", 5 kW
  // at 30 m.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j)
      s.push_back(stage(QStringLiteral("SDB-%1").arg(i),
                        QStringLiteral("%1 %2.%3").arg(load_name).arg(i).arg(j),
                        QString::number(2 + j), QStringLiteral("4"), QString::number(10 * j)));
  // 40 kW at 400 V and power factor 0.8 draws about 72 A in three phases, which is what puts a 4
  // mm² cable over its rating.
  s.push_back(stage(QStringLiteral("SDB-1"), QStringLiteral("Pump"), QStringLiteral("40"),
                    QStringLiteral("4"), QStringLiteral("20")));
  // Y feeds Z and Z feeds Y, so neither row can be traced back to a source.
  s.push_back(stage(QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("5"),
                    QStringLiteral("4"), QStringLiteral("5")));
  s.push_back(stage(QStringLiteral("Z"), QStringLiteral("Y"), QStringLiteral("5"),
                    QStringLiteral("4"), QStringLiteral("5")));
  s.push_back(stage(QStringLiteral("SDB-2"), QString(), QStringLiteral("5"), QStringLiteral("4"),
                    QStringLiteral("5")));
  return s;
}

// Gives the whole input of a report with the default limits. Tests change single fields of the
// result before they render it.
report::design_input design_of(const std::vector<calc::stage_record>& stages) {
  report::design_input in;
  // Filled by position: the order must match the fields of the title type, and since all are
  // strings, two swapped values would still compile.
  in.title = {QStringLiteral("Plant A"),     QStringLiteral("Acme Water"),
              QStringLiteral("P-1042"),      QStringLiteral("C"),
              QStringLiteral("J. Engineer"), QStringLiteral("K. Checker"),
              QStringLiteral("2026-12-21")};
  report::fill_design_figures(in, stages, calc::rating_tables(), calc::limit_settings{}, {});
  // A fixed clock keeps the report from depending on the moment of the run.
  in.clock = [] { return QDateTime(QDate(2026, 12, 21), QTime(9, 0)); };
  return in;
}

// A rendered report in two forms: the text of each page, counted from 0 while the printed page
// numbers start at 1, and the raw PDF bytes for checks that text cannot answer, such as whether an
// image is present.
struct read_back {
  QStringList page_texts;
  QByteArray bytes;
  int pages() const { return static_cast<int>(page_texts.size()); }
  // The page's text in the order the page draws it, blanks simplified.
  QString text(int page) const { return page_texts.at(page).simplified(); }
  // The blank after each page keeps its last word from running into the first word of the next.
  QString all() const {
    QString out;
    for (int i = 0; i < pages(); ++i) out += text(i) + u' ';
    return out;
  }
};

// Renders the report and reads it back. A failure is recorded here but does not stop the calling
// test, which gets a result without pages; a caller that needs a certain page must first check
// pages().
read_back render(const report::design_input& in) {
  const auto bytes = report::render_design_report(in);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().toStdString());
  read_back r;
  if (!bytes.ok()) return r;
  r.bytes = *bytes;
  // With -raw, pdftotext keeps the order of the content stream instead of rebuilding the layout,
  // so the cells of a heading row follow each other and can be searched as one phrase.
  r.page_texts = pdf_pages(pdf_text(r.bytes, {QStringLiteral("-raw")}));
  EXPECT_FALSE(r.page_texts.isEmpty()) << "the PDF does not read back";
  return r;
}

TEST(design_report, branched_installation_shows_every_part) {
  const report::design_input in = design_of(branched());
  const read_back pdf = render(in);
  // Stops here if rendering failed, because text(0) below would index an empty list.
  ASSERT_GT(pdf.pages(), 0);
  const QString all = pdf.all();
  const QString first = pdf.text(0);
  for (const char* text :
       {"Plant A", "Acme Water", "P-1042", "J. Engineer", "K. Checker", "2026-12-21", "Client",
        "Project number", "Revision", "Author", "Checker"})
    EXPECT_TRUE(first.contains(QLatin1StringView(text))) << text;
  // The verdict: 17 points (the loop's and the nameless row's are not), the
  // pump's 4 mm² cable over its rating.
  EXPECT_TRUE(first.contains(report::summary_verdict(in))) << first.toStdString();
  for (const char* text : {"Stage schedule",
                           "Ib (A)",
                           "Iz (A)",
                           "Loading (%)",
                           "Cum. VD (%)",
                           "OVER RATING",
                           "Points, worst first",
                           "Own VD (%)",
                           "Voltage (V)",
                           "Limit (%)",
                           "Verdict",
                           "Transformer > MDB > SDB-1 > Pump",
                           "Drop profile of the worst path",
                           "Cable length from the source (m)",
                           "Rows that cannot be followed",
                           "Basis",
                           "IEC 60364-5-52",
                           "Current-carrying capacities",
                           "Correction factors",
                           "5.00 %",
                           "Calculations are based on max operating temperature",
                           "Generated by Kestavo"})
    EXPECT_TRUE(all.contains(QLatin1StringView(text))) << text;
  for (const report::unfollowed_row& r : in.unfollowed)
    EXPECT_TRUE(all.contains(r.reason.simplified())) << r.reason.toStdString();
  // The two rows of the loop and the row without a To.
  EXPECT_EQ(in.unfollowed.size(), 3u);
  // The printed total must equal the number of pages that pdftotext found.
  for (int i = 0; i < pdf.pages(); ++i)
    EXPECT_TRUE(pdf.text(i).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pdf.pages())));
}

TEST(design_report, figures_follow_the_network_and_the_ratings) {
  const report::design_input in = design_of(branched());
  // These sizes are asserted, not just expected, since the fixed indices below rely on them.
  ASSERT_EQ(in.stages.size(), 20u);
  // One point for each row that can be followed: 20 rows less the loop's two and the one without a
  // To.
  ASSERT_EQ(in.points.size(), 17u);
  // Worst first; the verdict against the default limit.
  for (std::size_t i = 1; i < in.points.size(); ++i)
    EXPECT_GE(in.points[i - 1].cumulative_percent, in.points[i].cumulative_percent);
  for (const report::design_point& p : in.points) {
    EXPECT_EQ(p.within, p.cumulative_percent <= 5.0) << p.name.toStdString();
    ASSERT_TRUE(p.voltage_v);
    // The voltage at a point is the 400 V supply less its cumulative drop: at 3 %, 400 × 0.97 =
    // 388 V.
    EXPECT_NEAR(*p.voltage_v, 400 * (1 - p.cumulative_percent / 100), 0.05);
  }
  // The pump's current on 4 mm² is over its rating, the 240 mm² feeder is not.
  const report::design_stage& pump = in.stages[16];
  EXPECT_EQ(pump.to, QStringLiteral("Pump"));
  ASSERT_TRUE(pump.rating_a && pump.loading);
  EXPECT_TRUE(pump.over_rating);
  EXPECT_GT(*pump.loading, 1);
  EXPECT_FALSE(in.stages[0].over_rating);
  // Cumulative drop at a stage's To: its own drop plus its feeders'.
  EXPECT_NEAR(*in.stages[4].cumulative_percent,
              *in.stages[0].drop_percent + *in.stages[1].drop_percent + *in.stages[4].drop_percent,
              0.011);
  EXPECT_FALSE(in.stages[17].cumulative_percent);  // the loop's
  // The profile runs from the source to the worst point.
  ASSERT_GE(in.profile.size(), 2u);
  EXPECT_EQ(in.profile.front().name, QStringLiteral("Transformer"));
  EXPECT_EQ(in.profile.back().name, in.points.front().name);
}

TEST(design_report, an_own_limit_holds_every_point_and_is_named_in_the_basis) {
  report::design_input in;
  calc::limit_settings own;
  own.own_limit = 2.5;
  report::fill_design_figures(in, branched(), calc::rating_tables(), own, {});
  ASSERT_FALSE(in.points.empty());
  // Counted from the points themselves, so the expected sentence below follows the figures and
  // needs no fixed number.
  int over = 0;
  for (const report::design_point& p : in.points) {
    EXPECT_EQ(p.limit_percent, 2.5);
    EXPECT_EQ(p.within, p.cumulative_percent <= 2.5) << p.name.toStdString();
    over += p.within ? 0 : 1;
  }
  // With no point over, the verdict would open with other words and the next check would not fit.
  EXPECT_GT(over, 0);
  // Compares the opening only; what follows depends on the stages' ratings.
  EXPECT_TRUE(report::summary_verdict(in).startsWith(
      QStringLiteral("%1 of %2 points over their limits").arg(over).arg(in.points.size())));
  EXPECT_TRUE(in.limits.join(u' ').contains(QStringLiteral("own limit of 2.50 %")));
  EXPECT_EQ(in.profile_limit_percent, 2.5);
  // Without one, the limits' table is named.
  report::fill_design_figures(in, branched(), calc::rating_tables(), calc::limit_settings{}, {});
  EXPECT_TRUE(in.limits.join(u' ').contains(QStringLiteral("Table G.52.1")));
}

// The input of one verdict as bare counts and flags, with the full sentence expected from it.
// points_within holds one entry per point.
struct verdict_case {
  const char* name;
  std::vector<bool> points_within;
  int stages_over;
  int unrated;
  int unfollowed;
  const char* text;
};

class summary_verdict_test : public ::testing::TestWithParam<verdict_case> {};

// Builds the input by hand, without any calculation, so that each part of the sentence can be set
// on its own.
TEST_P(summary_verdict_test, reads_as_written) {
  const verdict_case& c = GetParam();
  report::design_input in;
  for (bool within : c.points_within) {
    report::design_point p;
    p.within = within;
    in.points.push_back(p);
  }
  report::design_stage rated;
  rated.rating_a = 10;
  report::design_stage over = rated;
  over.over_rating = true;
  for (int i = 0; i < c.stages_over; ++i) in.stages.push_back(over);
  // A default stage has no rating_a, which is what makes it count as unrated.
  for (int i = 0; i < c.unrated; ++i) in.stages.emplace_back();
  // One rated stage within its rating is present in each case and must leave no trace in the
  // sentence.
  in.stages.push_back(rated);
  for (int i = 0; i < c.unfollowed; ++i) in.unfollowed.push_back({});
  EXPECT_EQ(report::summary_verdict(in), QString::fromUtf8(c.text));
}

// The cases cover singular and plural wording and an empty list of points. The clauses on unrated
// and unfollowed rows appear in the last case alone, where their counts are above zero.
INSTANTIATE_TEST_SUITE_P(
    cases, summary_verdict_test,
    ::testing::Values(
        verdict_case{"all_within_some_over_rating", std::vector<bool>(14, true), 2, 0, 0,
                     "All 14 points within their limits; 2 stages over their rating"},
        verdict_case{"some_over_limit",
                     {true, false, false},
                     0,
                     0,
                     0,
                     "2 of 3 points over their limits; no stage over its rating"},
        verdict_case{"one_point_one_stage",
                     {true},
                     1,
                     0,
                     0,
                     "The one point within its limit; 1 stage over its rating"},
        verdict_case{"nothing_followed_unrated",
                     {},
                     0,
                     2,
                     1,
                     "No point to check; no stage over its rating; 2 stages without a rating; "
                     "1 row cannot be followed"}),
    test_names::by_name{});

TEST(design_report, profile_is_lines_and_only_the_logo_is_an_image) {
  report::design_input in = design_of(branched());
  const read_back plain = render(in);
  EXPECT_EQ(plain.bytes.count("/Subtype /Image"), 0) << "without a logo the report holds no image";
  // The macro has to expand to a string literal, as it is joined with the path at compile time.
  in.logo_path = QStringLiteral(TRIDANO_TEST_SOURCE_DIR "/assets/logo.png");
  const read_back logo = render(in);
  // The logo's image (and its transparency's), as many as without a profile.
  in.profile.clear();
  const read_back no_profile = render(in);
  // Also proves that the searched marker is how an image shows up in these bytes; without this,
  // the count of 0 above could just mean a different spelling.
  EXPECT_GT(logo.bytes.count("/Subtype /Image"), 0);
  EXPECT_EQ(logo.bytes.count("/Subtype /Image"), no_profile.bytes.count("/Subtype /Image"));
}

TEST(design_report, company_footer_replaces_the_builds_own) {
  report::design_input in = design_of(branched());
  in.footer_text = QStringLiteral("Acme Consulting Engineers · Registered in Ωmega");
  const read_back pdf = render(in);
  const QString all = pdf.all();
  EXPECT_TRUE(all.contains(in.footer_text)) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("Generated by Kestavo")));
}

TEST(design_report, non_latin_and_long_names_print) {
  report::design_input in = design_of(branched(QStringLiteral("Насос Αντλία")));
  // 300 letters without a blank leave no place for an ordinary line break between words, and the
  // client's 2000 below even less.
  in.title.project_name = QStringLiteral("Завод ") + QString(300, u'Ж');
  in.title.client = QStringLiteral("Ωmega ") + QString(2000, u'x');
  const read_back pdf = render(in);
  const QString all = pdf.all();
  EXPECT_TRUE(all.contains(QStringLiteral("Насос Αντλία 1.1"))) << all.left(2000).toStdString();
  // Looks for the first letters only, as a name this long may be split over lines, which read back
  // with blanks between the pieces.
  EXPECT_TRUE(all.contains(QStringLiteral("Завод ЖЖЖ")));
  for (int i = 0; i < pdf.pages(); ++i)
    EXPECT_TRUE(pdf.text(i).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pdf.pages())));
}

TEST(design_report, ten_thousand_rows_repeat_their_headings_on_every_page) {
  std::vector<calc::stage_record> stages;
  stages.reserve(10000);
  const calc::stage_record first =
      stage(QStringLiteral("Transformer"), QStringLiteral("DB-0"), QStringLiteral("10"),
            QStringLiteral("240"), QStringLiteral("1"));
  stages.push_back(first);
  for (int i = 1; i < 10000; ++i) {
    // Copies one computed row and renames its ends, cells 0 (From) and 1 (To), which spares 10,000
    // calculations. Row i runs from DB-(i-1) to DB-i, so the rows form a single chain from the
    // Transformer to DB-9999.
    calc::stage_row cells = first.cells();
    cells[0] = QStringLiteral("DB-%1").arg(i - 1);
    cells[1] = QStringLiteral("DB-%1").arg(i);
    stages.emplace_back(cells);
  }
  const read_back pdf = render(design_of(stages));
  ASSERT_GT(pdf.pages(), 100);
  int stage_pages = 0, point_pages = 0;
  for (int i = 0; i < pdf.pages(); ++i) {
    const QString page = pdf.text(i);
    EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pdf.pages())));
    // The cable's description marks a page that holds stage rows; such a page must carry the
    // schedule's heading too.
    if (page.contains(QStringLiteral("Copper/XLPE"))) {
      ++stage_pages;
      EXPECT_TRUE(page.contains(QStringLiteral("No. From To Cable"))) << "page " << i + 1;
    }
    // Likewise, a path that starts at the Transformer marks a page of the points table.
    if (page.contains(QStringLiteral("Transformer > "))) {
      ++point_pages;
      EXPECT_TRUE(page.contains(QStringLiteral("Own VD (%)"))) << "page " << i + 1;
    }
  }
  // Without these minimums the heading checks would pass unnoticed if no page matched the marks.
  EXPECT_GT(stage_pages, 50);
  EXPECT_GT(point_pages, 50);
}

TEST(design_report, title_block_is_kept_in_the_project_file) {
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("plain.tdn"));
  const QString titled = dir.filePath(QStringLiteral("titled.tdn"));
  project::project_context context;
  context.project_name = QStringLiteral("Plant A");
  const std::vector<calc::stage_record> stages = branched();
  ASSERT_TRUE(project::save_project_stages(plain, context, stages).ok());
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("format_version")) << "no title block, no extra data";

  // Quotes and a non-Latin letter must survive being written to the file and read back.
  context.extras.client = QStringLiteral("Acme \"Water\" Ωmega");
  context.extras.revision = QStringLiteral("C");
  context.extras.date = QStringLiteral("2026-12-21");
  ASSERT_TRUE(project::save_project_stages(titled, context, stages).ok());
  const auto loaded = project::load_project_file(titled);
  ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
  ASSERT_TRUE(loaded->context);
  // Compares all the extras, so the fields left unset above must come back unset as well.
  EXPECT_EQ(loaded->context->extras, context.extras);
}

}  // namespace
