// IdsRun.hpp - an IDS check as a session shows it: one transcript event per specification and one for the
// whole, ids.json and ids.html in a folder, and the findings kept for the workspace to mark.
#pragma once

#include "IdsResult.hpp"
#include "Transcript.hpp"

#include <string>

namespace Headless {

// How a check went, as the command line's exit status says it.
enum class IdsOutcome { Passed = 0, Failed = 1, Refused = 2 };

// Reads the IDS at idsPath and checks the IFC file at ifcPath against it; the events go to transcript, and
// ids.json and ids.html into folder (an existing folder, already resolved inside --out) unless it is empty.
// Refused with *problem ("file:line: problem") when the IDS or the model cannot be read, or the files not
// written; then nothing else is reported.
IdsOutcome RunIdsCheck(const std::string& idsPath, const std::string& ifcPath, const std::string& folder,
                       Transcript& transcript, std::string* problem);

// Writes the IDS the import needs (IdsWriter.hpp) from the mapping of --mapping and --map (the default
// mapping without them) to path inside --out, choosing among a key's sources by the model at modelPath
// when one is given; what the IDS cannot state goes to the transcript. false and *problem when the mapping
// or the model cannot be read or the file not written.
[[nodiscard]] bool WriteImportIds(const std::string& mappingPath, const std::vector<std::string>& settings,
                                  const std::string& modelPath, const std::string& outDir, const std::string& path,
                                  Transcript& transcript, std::string* problem);

// The failures of the last check this process ran (empty before any), for the workspace's plan.
const std::vector<Ids::IdsFinding>& LastIdsFindings();

} // namespace Headless
