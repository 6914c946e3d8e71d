// NumberText.hpp - numbers as project files, scripts and transcripts spell them.
#pragma once

#include <string>
#include <string_view>

namespace Headless {

// Shortest text that reads back as the same double ("20.5", "1e-05"); "nan", "inf", "-inf" spelled out.
std::string NumberText(double value);
// Parses a whole token as a number ("nan" and "inf" included); false when it is not one.
bool ParseNumber(std::string_view text, double* value);
bool ParseInt(std::string_view text, long long* value); // decimal or 0x hexadecimal, optionally negative

} // namespace Headless
