// ApiReport.cpp - the report window: ACAPI_WriteReport keeps each line and shows it in the transcript.
#include "../Sources/Host/ACAPinc.hpp"
#include "Host.hpp"
#include "TextFormat.hpp"

#include <cstdarg>

void ACAPI_WriteReport(const char* format, bool withDial, ...) {
    va_list args;
    va_start(args, withDial);
    std::string line = Headless::FormatV(format, args);
    va_end(args);
    // One call is one line of the report window; a closing line feed adds nothing to it.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    Headless::Host& host = Headless::Host::Get();
    host.reportLines.push_back(line);
    host.transcript.Emit("report", line, {{"text", line}, {"withDial", withDial}});
}
