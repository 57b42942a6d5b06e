#pragma once
// The program's way to the exports' writers (report/writer_calls.h): where
// they are a module of their own, it is loaded by the first export, so that
// the program starts without libharu, libpng and libxlsxwriter; elsewhere
// they are linked in. `module_folder` holds the module (common/code_module.h;
// empty: "_internal" beside the running executable).

#include <QString>
#include <vector>

#include "calc/installation.h"
#include "calc/stage_record.h"
#include "common/result.h"
#include "report/design_report.h"
#include "report/report.h"

namespace report {

// As write_report, write_design_report and write_schedule (of stage
// records); a module that cannot be loaded fails the export with the reason.
result<done, QString> write_report_when_used(const QString& module_folder, const QString& path,
                                             const report_input& input);
result<done, QString> write_design_report_when_used(const QString& module_folder,
                                                    const QString& path, const design_input& input);
result<done, QString> write_schedule_when_used(const QString& module_folder, const QString& path,
                                               const std::vector<calc::stage_record>& stages,
                                               const calc::installation_conditions& defaults);

}  // namespace report
