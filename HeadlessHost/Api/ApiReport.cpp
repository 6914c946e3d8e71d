// ApiReport.cpp - the report window: ACAPI_WriteReport keeps each line and shows it in the transcript.
#include "ACAPinc.hpp"
#include "Host.hpp"
#include "TextFormat.hpp"

#include <cstdarg>

void ACAPI_WriteReport(const char* format, bool withDial, ...) {
    va_list args;
    // The host's declaration puts the bool last before the variable arguments. The standard leaves
    // va_start after a promoted type undefined, but GCC's and clang's built-in va_start find the
    // variable arguments from the call's register and stack layout, not from withDial's address.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(args, withDial);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    std::string line = Headless::FormatV(format, args);
    va_end(args);
    // One call is one line of the report window; a closing line feed adds nothing to it.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Headless::Host& host = Headless::Host::Get();
    host.reportLines.push_back(line);
    host.transcript.Emit("report", line, {{"text", line}, {"withDial", withDial}});
}
