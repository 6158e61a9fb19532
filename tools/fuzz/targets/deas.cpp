// A DEAS bill, and the job that it becomes.

#include <string>

#include "fuzz/support/harness.h"
#include "fuzz/support/job_path.h"
#include "intake/deas/deas_reader.h"

void nolta::fuzz::run(std::string_view input)
{
    std::string job;
    try {
        job = qm3100::dal::readDeasBill(input);
    } catch (const Deas::Error&) {
        return;
    }
    configurationLocator().fixedFormatting = input.size() % 2 == 0;
    processJob(job, true);
}
