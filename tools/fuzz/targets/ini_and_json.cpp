// Any text as JSON, and as "config.ini" with a receipt printed under the settings that it gives.

#include <stdexcept>
#include <string>

#include "foundation/ini_file.h"
#include "foundation/json_reader.h"
#include "foundation/json_writer.h"
#include "fuzz/support/harness.h"
#include "fuzz/support/job_path.h"

namespace nolta::fuzz {
namespace {

constexpr std::string_view kJob =
    "\033b^DTea^k^Q3^k^J0.34^k\0331NNN 1.02\r\n^B^H^N^Z\033k 1.02\r\n\033P2 0.50\r\n\033e";

void checkJson(std::string_view text)
{
    JsonReader reader{std::string(text)};
    try {
        reader.parse();
    } catch (const std::runtime_error&) {
        // What came before the fault is kept.
    }
    // The value is asked for even after a failed parse, so a lookup has to work on a partly read
    // text.
    reader.value("amount", true);

    JsonReader written(Json::Object().add("text", text).toString());
    require(written.parse() == 1, "any text is written as one JSON value");
}

void checkIni(std::string_view text)
{
    // The maps are compared and not the texts, because the first reading may drop what is no
    // setting. Only what it kept has to survive being written and read again.
    IniFile first;
    first.parse(text);
    IniFile second;
    second.parse(iniText(first.map));
    require(first.map == second.map, "an INI file is written as it was read");
}

void checkSettings(std::string_view text)
{
    // The file has to be written before load(), and the job comes last so that it runs under the
    // settings just read.
    sandbox().write("config.ini", text);
    require(configurationLocator().load(), "any config.ini loads");
    configurationLocator().printerConfig();
    configurationLocator().listenerConfig();
    processJob(kJob, true);
}

}  // namespace

void run(std::string_view input)
{
    checkJson(input);
    checkIni(input);
    // Text without both characters can hold no section with a key, so it is spared the file and
    // the whole job.
    if (input.find('[') != std::string_view::npos && input.find('=') != std::string_view::npos)
        checkSettings(input);
}

}  // namespace nolta::fuzz
