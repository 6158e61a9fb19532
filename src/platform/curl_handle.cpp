#include "platform/curl_handle.h"

#include <mutex>
#include <new>
#include <string>

#include "platform/files.h"

namespace nolta::platform {

CurlHandle makeCurlHandle()
{
    static std::once_flag initialised;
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
    if (!list)
        list.reset(head);
}

void applyConnectionPolicy(CURL* handle, std::string_view caFile)
{
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, (nativePath(programFolder()) / nativePath(caFile)).c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
}

}  // namespace nolta::platform
