// WorkspaceBcf.cpp - the workspace's BCF: the check's findings downloaded as an archive, an archive uploaded
// and read onto the plan.
#include "WorkspaceSession.hpp"

#include "BcfExport.hpp"
#include "Host.hpp"
#include "WorkspaceState.hpp"

namespace Headless {

LineOutcome WorkspaceSession::ReadBcfUpload(const std::string& name, const std::string& bytes) {
    return RunUpload(name, bytes, "bcf-in ", "upload.bcf");
}

bool WorkspaceSession::BcfArchive(std::string* bytes, std::string* problem) const {
    Host& host = Host::Get();
    host.toolkit.Flush(); // the palette's rows as the user sees them now
    const PanelState* palette = AddOnPalette();
    return MakeBcfArchive(host.model(), palette, CollectFindings(host.model(), palette), BcfExportSettings{},
                          bytes, problem);
}

} // namespace Headless
