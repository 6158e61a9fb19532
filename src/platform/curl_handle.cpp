/*
 * Creates curl handles and header lists that free themselves, and gives a handle the settings that
 * connections share. applyConnectionPolicy has to run before the transfer: it reads the
 * authorities into memory, has whyNotTrusted judge the file's owner and writers, and only then
 * hands the bytes to curl. A returned text means that these authorities were not installed.
 */
#include "platform/curl_handle.h"

#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/ownership.h"

namespace nolta::platform {

CurlHandle makeCurlHandle()
{
    static std::once_flag initialised;
    // Global initialisation must happen once before any handle exists, even when several threads
    // ask for their first handle together.
    std::call_once(initialised, curl_global_init, CURL_GLOBAL_DEFAULT);

    CurlHandle handle(curl_easy_init());
    if (!handle)
        throw std::bad_alloc();
    return handle;
}

void append(CurlList& list, std::string_view line)
{
    curl_slist* head = curl_slist_append(list.get(), std::string(line).c_str());
    if (!head)
        throw std::bad_alloc();
    // Appending to a filled list returns the same head, and reset with the pointer already held
    // would free the list. On failure the old list is untouched and still owned.
    if (!list)
        list.reset(head);
}

namespace {

/// Below the program's folder the authorities are held to the folder's rule whenever they are read, as a script is
/// whenever it runs: whoever could change them could stand in for eKasa. A link is followed, and what it leads to is
/// judged. Code page 1250.
std::optional<std::string> whyNotTrusted(const std::string& path)
{
    const std::filesystem::path native = nativePath(path);
    struct stat status {};
    // An empty part means that the file lies outside the program's folder, where this rule does
    // not apply.
    if (partBelow(nativePath(programFolder()), native).empty() || ::stat(native.c_str(), &status) != 0)
        return std::nullopt;
    const std::string name = "Súbor autorít "_cp1250 + path + " (caFile) ";
    const std::string notTrusted = " Program mu preto neverí a spojenie nenadviaže."_cp1250;
    if (status.st_uid != ::geteuid())
        return name + "patrí účtu "_cp1250 + accountText(status.st_uid) + ", a nie účtu programu."_cp1250 + notTrusted +
               " Skontrolujte ho a dajte ho účtu programu (chown "_cp1250 + std::to_string(::geteuid()) + " " + path +
               ").";
    std::error_code ignored;
    // Resolved first, because stat followed links as well: path and status must describe the same
    // file.
    if (const auto writers = otherWriters(std::filesystem::canonical(native, ignored), status))
        return name + "môžu meniť "_cp1250 + *writers + " (práva "_cp1250 + modeText(status) + ")." + notTrusted +
               " Odoberte im to právo (chmod go-w "_cp1250 + path + ") a skontrolujte jeho obsah."_cp1250;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> applyConnectionPolicy(CURL* handle, std::string_view caFile)
{
    constexpr std::size_t kMostBytes = 16 << 20;  // Many times every authority there is.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // An empty string, unlike an unset option, also overrides proxies named in the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFile.empty())
        return std::nullopt;
    // Joining with an absolute caFile discards the program's folder and keeps that path as it is.
    const std::string path = pathText(nativePath(programFolder()) / nativePath(caFile));
    std::error_code reason;
    const std::optional<std::string> authorities = readRegularFile(path, kMostBytes, reason);
    if (!authorities)
        return "Súbor autorít "_cp1250 + path + " (caFile) sa nedá prečítať: "_cp1250 +
               (reason == notAFile()                  ? "na jeho mieste je rúra, zariadenie alebo soket"_cp1250
                : reason == std::errc::is_a_directory ? "na jeho mieste je priečinok"_cp1250
                : reason == std::errc::file_too_large ? "má viac ako 16 MB"_cp1250
                : reason == std::errc::no_such_file_or_directory ? "nie je tam"_cp1250
                                                                 : reason.message()) +
               ".";
    if (std::optional<std::string> foreign = whyNotTrusted(path))
        return foreign;
    // curl must copy the bytes, since authorities is destroyed on return, before the transfer
    // runs.
    curl_blob blob{.data = const_cast<char*>(authorities->data()), .len = authorities->size(), .flags = CURL_BLOB_COPY};
    curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    // Clears curl's default file and folder, whose authorities would otherwise be accepted beside
    // those of caFile.
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    return std::nullopt;
}

}  // namespace nolta::platform
