/*
 * Runs a simulated shop as a process that is steered by lines of text. main() turns the arguments
 * into options, and serve() builds the shop, loads the kept documents, says that it is ready and
 * then answers one line at a time. Termination signals arrive through a descriptor that is polled
 * together with the input, so a signal ends the loop just as a closed input does and the documents
 * are still saved. The exit code is 2 for bad arguments and 1 for an exception.
 */
#include <array>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <string>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "simulators/printer/device_line.h"
#include "simulators/shop/chdu_file.h"
#include "simulators/shop/shop.h"
#include "simulators/tls/openssl_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    R"(Usage: rk3100-sim DIR [--printer px2100|px3100] [--link tcp|serial] [--listener folder|tcp]
                      [--password WORD]

Starts a simulated printer and eKasa server, and makes DIR a program folder that uses them.
With WORD, the user Admin can log in to the program's configuration window.
Prints "ready", then serves until its input closes or it is terminated.

In DIR/sim/ it keeps the paper (paper.txt, printer.bin), the requests that the server
received (ekasa/) and, from one run to the next, the documents in the CHDU (chdu.bin).

Each of these lines on its input is answered with "ok":
  server offline | server online
  server reject CODE               rejects the next request with this eKasa code
  printer off | printer on
  printer busy | printer out of paper | printer ready
  chdu refuse | chdu accept        the CHDU refuses every document's record, or takes them again
)";

// The hash is taken over the CP1250 bytes. For plain ASCII that changes nothing, but an accented
// letter has other bytes in UTF-8 and would give another hash.
std::string passwordHash(std::string_view password)
{
    return sim::toBase64(sim::digestOf(sim::recode(password, "UTF-8", "CP1250"), EVP_sha256()));
}

bool applyOption(sim::ShopOptions& options, const std::string& name, const std::string& value)
{
    // Name and value are joined into one key, so a wrong value fails just like an unknown name:
    // "--link usb" is not in the map. The password's key is built from the value itself and so
    // matches any word.
    const std::string option = name + ' ' + value;
    const std::map<std::string, std::function<void()>> choices{
        {"--printer px2100", [&] { options.printer = sim::PrinterFamily::Px2100; }},
        {"--printer px3100", [&] { options.printer = sim::PrinterFamily::Px3100; }},
        {"--link tcp", [&] { options.link = sim::PrinterLink::Tcp; }},
        {"--link serial", [&] { options.link = sim::PrinterLink::Serial; }},
        {"--listener folder", [&] { options.listener = sim::JobListener::Folder; }},
        {"--listener tcp", [&] { options.listener = sim::JobListener::Tcp; }},
        {"--password " + value, [&] { options.settings["USER0"]["pass"] = passwordHash(value); }},
    };
    if (!choices.contains(option))
        return false;
    choices.at(option)();
    return true;
}

struct Arguments {
    fs::path folder;
    sim::ShopOptions options;
    bool help = false;
};

std::optional<Arguments> parseArguments(std::span<char*> words)
{
    Arguments arguments;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = words[i];
        if (word == "--help" || word == "-h")
            return Arguments{.help = true};
        // The first bare word is the folder. Any other word is an option, and ++i moves on to its
        // value; when none is left, the size test stops the expression before words[i] is read. A
        // second bare word is tried as an option's name and fails.
        if (!word.starts_with('-') && arguments.folder.empty())
            arguments.folder = word;
        else if (++i == words.size() || !applyOption(arguments.options, word, words[i]))
            return std::nullopt;
    }
    return arguments.folder.empty() ? std::nullopt : std::optional(arguments);
}

bool carryOut(sim::Shop& shop, const std::string& line)
{
    // The pattern allows five digits at most, so std::stoi cannot overflow. "server reject -100"
    // gives -100, while a longer number matches nothing and is answered as unknown.
    if (std::smatch match; std::regex_match(line, match, std::regex(R"(server reject (-?\d{1,5}))"))) {
        shop.server().setFaultAt(1, sim::EkasaFault::reject(std::stoi(match[1])));
        return true;
    }
    const std::map<std::string, std::function<void()>> commands{
        {"server offline", [&] { shop.server().setFault(sim::EkasaFault::unreachable()); }},
        {"server online", [&] { shop.server().setFault(sim::EkasaFault::none()); }},
        {"printer off", [&] { shop.printer().switchOff(); }},
        {"printer on", [&] { shop.printer().switchOn(); }},
        {"printer busy", [&] { shop.printer().setCondition(sim::PrinterCondition::Busy); }},
        {"printer out of paper", [&] { shop.printer().setCondition(sim::PrinterCondition::OutOfPaper); }},
        {"printer ready", [&] { shop.printer().setCondition(sim::PrinterCondition::Ready); }},
        {"chdu refuse",
         [&] {
             shop.printer().inject(
                 {.kind = sim::PrinterFault::Refuse, .at = "W X", .times = sim::PrinterFault::kAlways});
         }},
        {"chdu accept", [&] { shop.printer().clearFaults(); }},
    };
    // An unknown line changes nothing and does not end the program; serve() reports it and waits
    // for the next.
    if (!commands.contains(line))
        return false;
    commands.at(line)();
    return true;
}

/// Must come before any thread is started, since threads inherit the blocked signals.
sim::Descriptor catchTermination()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    // A blocked signal stays pending, where signalfd can report it. Left unblocked, it would end
    // the process at once, before the documents are saved.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection that the other side has closed now fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return {::signalfd(-1, &signals, SFD_CLOEXEC), "signalfd"};
}

/// Nothing once the input has closed or the program is told to end.
std::optional<std::string> readLine(const sim::Descriptor& termination)
{
    // Input is read one byte at a time because poll() sees only what is still in the descriptor:
    // bytes of a following line taken early would be lost with this call's locals. Termination is
    // looked at first, so it wins when both are ready. A last line without its line feed is
    // dropped.
    std::array<pollfd, 2> watched{{{termination.get(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    std::string line;
    char character = 0;
    while (::poll(watched.data(), watched.size(), -1) > 0 && watched[0].revents == 0 &&
           ::read(STDIN_FILENO, &character, 1) == 1) {
        if (character == '\n')
            return line;
        // Dropping the carriage return lets "printer on" match when the sender ends its lines with
        // CR LF.
        if (character != '\r')
            line += character;
    }
    return std::nullopt;
}

void serve(Arguments arguments)
{
    const sim::Descriptor termination = catchTermination();
    // The assets are looked for beside the running executable, whatever the working directory is.
    arguments.options.assetsFrom = fs::read_symlink("/proc/self/exe").parent_path();
    sim::Shop shop(arguments.folder, arguments.options);
    const fs::path chduFile = shop.folder() / "sim" / "chdu.bin";
    sim::loadDocuments(shop.printer().chdu(), chduFile);

    // std::endl flushes, which matters when the output is a pipe: the other side waits for this
    // word and for each answer.
    std::cout << "ready" << std::endl;
    while (const auto line = readLine(termination))
        std::cout << (carryOut(shop, *line) ? "ok" : "unknown command: " + *line) << std::endl;

    // The printer is switched off before its CHDU's documents are written to the file.
    shop.printer().switchOff();
    // If the folder was removed while the shop ran, nothing is saved.
    if (fs::exists(chduFile.parent_path()))
        sim::saveDocuments(shop.printer().chdu(), chduFile);
}

}  // namespace

int main(int argc, char* argv[])
{
    const auto arguments = parseArguments({argv, static_cast<std::size_t>(argc)});
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    if (arguments->help) {
        std::cout << kUsage;
        return 0;
    }
    try {
        serve(*arguments);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "rk3100-sim: " << error.what() << '\n';
        return 1;
    }
}
