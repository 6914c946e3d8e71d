// ErrorCodes.hpp - the add-on's own error codes, in the host's error-code space.
#pragma once

#include "GSRoot.hpp"

// Gives the add-on's outcomes codes of their own, so callers can tell them from host errors.
// Several are not failures to show: ReportResults turns some into flags, while a code it has no
// case for raises an alert.
constexpr GSErrCode FC_ERR_OWN_STEP_FAILED = static_cast<GSErrCode>(0x810E0001);
constexpr GSErrCode FC_ERR_STAMP_CHANGE_REFUSED = static_cast<GSErrCode>(0x810E0003);
constexpr GSErrCode FC_ERR_STAMPS_NOT_RESERVED = static_cast<GSErrCode>(0x810E0004);
constexpr GSErrCode FC_ERR_ROOMS_NOT_RESERVED = static_cast<GSErrCode>(0x810E0005);
constexpr GSErrCode FC_ERR_UNOFFICIAL_STAMP = static_cast<GSErrCode>(0x810E0006);
constexpr GSErrCode FC_ERR_INCONSISTENT_ROOMS = static_cast<GSErrCode>(0x810E0008);
constexpr GSErrCode FC_ERR_NO_SUCH_PARAM = static_cast<GSErrCode>(0x810E0009);
constexpr GSErrCode FC_ERR_ROOM_WITHOUT_TOP_ID = static_cast<GSErrCode>(0x810E000A);
