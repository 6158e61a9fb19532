/*
 * Runs a Python mail server as a child process and talks to it over a socket pair, in fields with
 * a length in front. The MailServer constructor sends five fields of settings and waits for the
 * port; after that, record asks with an empty field and reads the whole state back, of which mails
 * and logins each return a part. The fields carry no names, so their order alone gives them
 * meaning, and one exchange must be read to its end before the next begins.
 */
#include "simulators/mail/mail_server.h"

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

/// mail_server.py, and the exchange of fields with it.
class MailServer::Process {
public:
    Process()
    {
        std::array<int, 2> ends{};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
            throw std::system_error(errno, std::generic_category(), "socketpair");
        socket_ = ends[0];
        // The parent then drops its copy of the child's end; with it open, a read would wait
        // forever after the child has gone, instead of failing.
        const int error = start(ends[1]);
        ::close(ends[1]);
        if (error != 0) {
            ::close(socket_);
            throw std::system_error(error, std::generic_category(), kPython);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Closing comes first, as it is the only sign to finish that the child gets here; waitpid then
    // blocks until the child has ended.
    ~Process()
    {
        ::close(socket_);
        ::waitpid(id_, nullptr, 0);
    }

    void write(std::string_view field) const
    {
        // The length counts bytes, so a field may hold line breaks. "ab" goes out as "2\nab", an
        // empty field as "0\n".
        const std::string bytes = fmt::format("{}\n{}", field.size(), field);
        if (::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != std::ssize(bytes))
            throw std::runtime_error(kEnded);
    }

    std::string read() const
    {
        // Read byte by byte, so that nothing of the field is taken along with its length.
        std::string length;
        while (!length.ends_with('\n'))
            length += receive(1);
        return receive(std::stoul(length));
    }

private:
    /// Debian's own: another on PATH would not see the packaged aiosmtpd.
    static constexpr char kPython[] = "/usr/bin/python3";
    static constexpr char kEnded[] = "The mail server has ended";

    int start(int socket)
    {
        // dup2 leaves the copies without close-on-exec, so the child keeps the socket as its
        // standard input and output. Everything above standard error is closed.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::string python = kPython;
        std::string script = RK3100_MAIL_SERVER_SCRIPT;
        const std::array<char*, 3> arguments = {python.data(), script.data(), nullptr};
        const int error = ::posix_spawn(&id_, kPython, &actions, nullptr, arguments.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        return error;
    }

    std::string receive(std::size_t size) const
    {
        std::string bytes(size, '\0');
        // MSG_WAITALL waits for the whole field, which may arrive in pieces; a shorter result
        // means the end or an error.
        if (size > 0 && ::recv(socket_, bytes.data(), size, MSG_WAITALL) != std::ssize(bytes))
            throw std::runtime_error(kEnded);
        return bytes;
    }

    int socket_ = -1;
    pid_t id_ = 0;
};

MailServer::MailServer(Access access, const std::string& address) : process_(std::make_unique<Process>())
{
    const Credential credential = authority_.issueForLoopback();
    // RefusesTls sends a certificate as well, and differs from TlsAndLogin only in the last field.
    // An empty field stands for a feature that is off.
    const bool offersTls = access == Access::TlsAndLogin || access == Access::RefusesTls;
    process_->write(offersTls ? credential.certificatePem + credential.privateKeyPem : "");
    process_->write(access == Access::Open ? "" : kUser);
    process_->write(kPassword);
    process_->write(address);
    process_->write(access == Access::RefusesTls ? kTlsRefusal : "");
    port_ = static_cast<std::uint16_t>(std::stoi(process_->read()));
}

// Defined here because unique_ptr needs the complete Process to delete it.
MailServer::~MailServer() = default;

MailServer::Record MailServer::record()
{
    process_->write("");
    Record record{.logins = std::stoi(process_->read()), .mails = {}};
    // Each mail adds eight fields, so an answer with one mail takes ten reads.
    record.mails.resize(std::stoul(process_->read()));
    for (Mail& mail : record.mails) {
        for (std::string* field : {&mail.heloName, &mail.sender, &mail.recipients, &mail.headers, &mail.text,
                                   &mail.attachmentName, &mail.attachmentType, &mail.attachment})
            *field = process_->read();
    }
    return record;
}

std::vector<Mail> MailServer::mails()
{
    return record().mails;
}

int MailServer::logins()
{
    return record().logins;
}

void MailServer::stop()
{
    // Returns only when the child has ended. Both mails and logins need the process, so neither
    // may follow.
    process_.reset();
}

}  // namespace sim
