#pragma once
// The names the reference database's tests still use for ChildProcess.h's
// AsUser; new tests include ChildProcess.h.
#include "ChildProcess.h"

namespace testusers {
using testfiles::AsUser;
using testfiles::User;
}  // namespace testusers

namespace testfiles {
inline std::string AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                          const std::function<std::string()>& fn)
{
    return AsUser(User{uid, gid, groups}, fn);
}
}  // namespace testfiles
