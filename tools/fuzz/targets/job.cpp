// A print job, from the TCP framer to its request and its printout.

#include <bitset>
#include <string>
#include <vector>

#include "foundation/escape_codes.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/job_path.h"
#include "intake/listeners/job_framer.h"

namespace nolta::fuzz {
namespace {

using qm3100::dal::JobFramer;

// Returns the jobs that these bytes complete. An unfinished rest stays in the framer for the next
// feed() or for restart().
std::vector<std::string> framedJobs(JobFramer& framer, std::string_view bytes)
{
    std::vector<std::string> jobs;
    for (JobFramer::Job& job : framer.feed(bytes))
        jobs.push_back(std::move(job.bytes));
    return jobs;
}

void checkFraming(std::string_view bytes)
{
    JobFramer whole;
    const std::vector<std::string> atOnce = framedJobs(whole, bytes);

    JobFramer framer;
    // Five bytes arrive as two and then three, so a job can be cut anywhere, even inside an escape
    // sequence.
    std::vector<std::string> inHalves = framedJobs(framer, bytes.substr(0, bytes.size() / 2));
    for (std::string& job : framedJobs(framer, bytes.substr(bytes.size() / 2)))
        inHalves.push_back(std::move(job));
    require(inHalves == atOnce, "jobs do not depend on how their bytes arrive");

    std::string framed;
    for (const std::string& job : atOnce)
        framed += job;
    // The finished jobs in order, followed by the unfinished rest that restart() hands out, must
    // add up to the input.
    require(framed + framer.restart() == bytes, "the framer loses no byte");
}

/// The readers skip what comes before the first ESC, so a byte there is free to choose the settings.
std::bitset<8> switchesOf(std::string_view job)
{
    // An input that is empty or begins with ESC switches nothing. A first byte of 0x21 sets bits 0
    // and 5, which flip fixedFormatting and printer.test.
    return job.empty() || job.front() == kEsc ? 0 : static_cast<unsigned char>(job.front());
}

}  // namespace

void run(std::string_view input)
{
    checkFraming(input);

    const std::bitset switches = switchesOf(input);
    Configuration& config = configurationLocator();
    // The bits flip the defaults instead of replacing them, so an input without switches runs
    // under the default values of these flags.
    config.fixedFormatting ^= switches[0];
    config.calcSum ^= switches[1];
    config.calcCash ^= switches[2];
    config.roundBoth ^= switches[3];
    config.delESCI ^= switches[4];
    config.printer.test ^= switches[5];
    config.roundTendreIdx = switches[6] ? 1 : 0;
    config.vatRates = {23, 19, 0, 5, 20, 10, 7};
    processJob(input, !switches[7]);
}

}  // namespace nolta::fuzz
