// ApiUndo.cpp - undoable commands: each outermost command is one named undo step of the model.
#include "ACAPinc.hpp"
#include "Host.hpp"

using Headless::Host;

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString,
                                    const std::function<GSErrCode()>& command) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_CallUndoableCommand")) return err;
    Host& host = Host::Get();
    if (!command) return APIERR_BADPARS;
    // Inside a user action's batch, or inside another command, the changes join the step already open.
    if (host.model().InStep()) {
        ++host.undoableDepth;
        GSErrCode result = command();
        --host.undoableDepth;
        return result;
    }
    Headless::Model& model = host.model();
    model.BeginStep(undoString.ToCStr(CC_UTF8).Get());
    ++host.undoableDepth;
    // The command's result does not take its changes back: what it did before failing stays in the step.
    GSErrCode result = command();
    --host.undoableDepth;
    model.PurgeDeletedLinks();
    model.EndStep();
    return result;
}
