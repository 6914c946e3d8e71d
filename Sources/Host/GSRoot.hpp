// GSRoot.hpp - the host base library's scalar types, memory handles and small text helpers.
#pragma once

#include <cstddef>
#include <cstdint>

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using USize = UInt32;
using UIndex = UInt32;
using GSSize = Int64;
using GSFlags = UInt32;
using GSErrCode = Int32;
using GSPtr = char*;
using GSHandle = char**;
using GSConstHandle = const char* const*;
using GSResID = Int32;
using GSResModule = Int32;

constexpr GSErrCode NoError = 0;
constexpr UIndex MaxUIndex = 0xFFFFFFFFu;

enum GSCharCode : Int32 { CC_Default = 0, CC_UTF8 = 1 };

namespace GS {

using uchar_t = char16_t;
using IntPtr = std::intptr_t;

// Platform signs: the two-letter code of the platform whose byte order a stored record uses.
using PlatformSign = UInt16;
constexpr PlatformSign Mac_Platform_Sign = 0x6D6D; // "mm"
constexpr PlatformSign Win_Platform_Sign = 0x5757; // "WW"
constexpr PlatformSign Act_Platform_Sign = Mac_Platform_Sign;

// Converts a signed integer to decimal text into buffer (at most bufferSize bytes with the terminator).
// Returns NoError, or an error code when the buffer is too small (the buffer is then an empty text).
GSErrCode valuetostr(Int32 value, char* buffer, USize bufferSize);

} // namespace GS

// Memory handles. A handle is owned by whoever allocated it; BMKillHandle frees it and nulls the pointer.
// Flags: 0 plain, 2 (ALLOCATE_CLEAR) zero-filled.
constexpr GSFlags ALLOCATE_CLEAR = 2;
GSHandle BMAllocateHandle(GSSize nBytes, GSFlags flags, short actionCode);
// Resizes keeping the old content as far as it reaches; new bytes are zero. Returns the same handle
// (its master pointer moves), or nullptr when memory runs out.
GSHandle BMReallocHandle(GSHandle handle, GSSize nBytes, GSFlags flags, short actionCode);
GSSize BMGetHandleSize(GSConstHandle handle);
void BMKillHandle(GSHandle* handle);

// Compares two 8-bit texts; lengths of -1 mean "up to the terminator". caseType 0 tells letter case
// apart (exact), 1 ignores it. Returns 0 when equal, <0 or >0 otherwise.
Int32 CHCompareTexts(const char* s1, const char* s2, Int32 len1, Int32 len2, Int32 caseType,
                     GSCharCode charCode);

// Byte order conversion from the given platform's order to the running platform's, in place.
void IVLong(GS::PlatformSign inPlatform, Int32* value);
void IVBool(GS::PlatformSign inPlatform, bool* value);

// The host's debug output.
void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
