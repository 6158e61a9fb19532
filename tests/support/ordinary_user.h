#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace nolta::test {

/// While it lives, the calling thread meets the permissions of files as a user without privileges, also in a test
/// that runs as root: a file of mode 000 cannot be opened, nor a folder of mode 0555 written. Create the test's files
/// before.
class OrdinaryFileUser {
public:
    OrdinaryFileUser()
    {
        if (::geteuid() == 0) {
            groupBefore_ = ::setfsgid(kNobody);
            userBefore_ = ::setfsuid(kNobody);  // Drops root's power to pass over permissions, for this thread alone.
        }
    }
    ~OrdinaryFileUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(userBefore_);
            ::setfsgid(groupBefore_);
        }
    }
    OrdinaryFileUser(const OrdinaryFileUser&) = delete;
    OrdinaryFileUser& operator=(const OrdinaryFileUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    int userBefore_ = 0;
    int groupBefore_ = 0;
};

}  // namespace nolta::test
