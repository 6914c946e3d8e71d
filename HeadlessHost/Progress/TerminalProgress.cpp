// TerminalProgress.cpp - the terminal's progress bar, one line redrawn after a carriage return.
#include "TerminalProgress.hpp"

#include <cmath>
#include <string>
#include <unistd.h>

namespace Headless::Progress {

namespace {

// Units as a person reads them: bytes in MB, the rest counted.
std::string Amount(std::uint64_t n, const std::string& unit) {
    char text[48];
    if (unit == "bytes")
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(n) / 1e6);
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
    return text;
}

std::string Duration(double seconds) {
    char text[32];
    // Rounding comes before the split into minutes, so 59.6 becomes 60 and reads "1 min 00 s", not
    // "60 s".
    const long s = std::lround(seconds);
    if (s >= 60)
        std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld s", s);
    return text;
}

} // namespace

std::string BarLine(const Report& report, int width) {
    // A total of 0 gives an empty bar instead of a division by zero. The cap at 1 keeps filled
    // within width: beyond it, width - filled would turn negative and convert to a huge string
    // length.
    const double part =
        report.total > 0 ? std::min(1.0, static_cast<double>(report.done) / report.total) : 0.0;
    const int filled = static_cast<int>(part * width);
    std::string line = report.work + (report.stage.empty() ? "" : " (" + report.stage + ")") + " [" +
                       std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(width - filled), '-') + "] ";
    char percent[8];
    // Truncated, not rounded: 999 of 1000 shows 99%, and 100% waits until done reaches the total.
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(part * 100));
    line += percent;
    if (!report.unit.empty())
        line += " " + Amount(report.done, report.unit) + "/" + Amount(report.total, report.unit) + " " +
                (report.unit == "bytes" ? "MB" : report.unit);
    // Tested before finished, because a stopped work's last report has both flags set. A negative
    // left_s adds nothing.
    if (report.stopped)
        line += ", stopped after " + Duration(report.elapsed_s);
    else if (report.finished)
        line += ", done in " + Duration(report.elapsed_s);
    else if (report.left_s >= 0)
        line += ", " + Duration(report.left_s) + " left";
    return line;
}

void TerminalBar::Update(const Report& report) {
    // "\r" back to the line's start, "\x1b[K" clears what a longer line left.
    std::fprintf(out, "\r%s\x1b[K%s", BarLine(report, 30).c_str(), report.finished ? "\n" : "");
    // A bar in progress has no line end, so a line-buffered stream would hold it back without the
    // flush.
    std::fflush(out);
    drawn = !report.finished;
}

void TerminalBar::Interrupt() {
    // With no bar standing, nothing is written, so repeated calls leave finished lines alone.
    if (!drawn) return;
    std::fputs("\r\x1b[K", out);
    std::fflush(out);
    drawn = false;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

} // namespace Headless::Progress
