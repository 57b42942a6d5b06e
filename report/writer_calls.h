#pragma once
// The exports' writers, the report's work that needs libharu, libpng and
// libxlsxwriter, as one table of calls. Where the build makes them a module
// of their own (Linux), the program reaches the table through
// report/writers.h, which loads the module when it is first needed;
// elsewhere the table is linked into the program.

#include <QString>
#include <vector>

#include "calc/installation.h"
#include "calc/stage_record.h"
#include "common/result.h"
#include "report/design_report.h"
#include "report/report.h"

namespace report {

struct writer_calls {
  result<done, QString> (*write_report)(const QString& path, const report_input& input);
  result<done, QString> (*write_design_report)(const QString& path, const design_input& input);
  result<done, QString> (*write_schedule)(const QString& path,
                                          const std::vector<calc::stage_record>& stages,
                                          const calc::installation_conditions& defaults);
};

}  // namespace report

// The table; the module's one entry, found by this name.
extern "C"
#ifndef _WIN32
    __attribute__((visibility("default")))
#endif
    const report::writer_calls*
    tridano_writer_calls();
