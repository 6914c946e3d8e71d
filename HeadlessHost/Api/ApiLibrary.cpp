// ApiLibrary.cpp - the library: built-in parts of the add-on, unique ids, search and default parameters.
#include "ACAPinc.hpp"
#include "IOLocation.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"

#include <cstring>

using Headless::Host;

GSErrCode ACAPI_Register_BuiltInLibrary() {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Register_BuiltInLibrary")) return err;
    Host& host = Host::Get();
    host.registry.builtInLibraryRegistered = true;
    // The flag is kept in the registry, while the parts go into the current model.
    host.AddBuiltInLibrary(host.model());
    return NoError;
}

GSErrCode ACAPI_Goodies(API_GoodiesID code, void* par1, void* par2) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Goodies")) return err;
    if (code != APIAny_GetBuiltInLibpartUnIdID || par2 == nullptr) return APIERR_BADPARS;
    // par1 carries the resource id itself, cast to a pointer.
    const GSResID resId = static_cast<GSResID>(reinterpret_cast<GS::IntPtr>(par1));
    for (const Headless::LibraryPart& part : Host::Get().model().library) {
        if (part.builtInResId != resId) continue;
        char* unId = static_cast<char*>(par2);
        // Cuts the id to 127 bytes plus the terminator, so par2 must have room for 128. A 200-byte
        // id is copied up to byte 126 and ends with the zero at unId[127].
        std::size_t length = std::min(part.unId.size(), static_cast<std::size_t>(127));
        std::memcpy(unId, part.unId.data(), length);
        unId[length] = '\0';
        return NoError;
    }
    // Reached when no part in the current model's library carries the resource id; par2 is then
    // left as it was.
    return APIERR_NOTREGISTERED;
}

GSErrCode ACAPI_LibPart_Search(API_LibPart* ancestor, bool /*createIfMissing*/, bool /*onlyPlaceholder*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_LibPart_Search")) return err;
    if (ancestor == nullptr) return APIERR_BADPARS;
    // strnlen stops at the end of the field, so an id that fills ownUnID without a terminator is
    // still read within bounds.
    std::string unId(ancestor->ownUnID, strnlen(ancestor->ownUnID, sizeof ancestor->ownUnID));
    const Headless::LibraryPart* part = Host::Get().model().FindLibPart(unId);
    // Returning here leaves ancestor unchanged and allocates no location, so the caller has one to
    // delete only after NoError.
    if (part == nullptr) return APIERR_BADNAME;
    ancestor->index = part->index;
    Headless::CopyText(ancestor->docu_UName, API_UniLongNameLen, part->name);
    // The caller deletes the location.
    ancestor->location = new IO::Location(GS::UniString("library/") + GS::UniString(part->name));
    return NoError;
}

// Only addPars is required; a, b and addParNum may each be null. Nothing is written until the part
// is found, so an error leaves the caller's variables alone. The parameters handed out are given
// back through ACAPI_DisposeAddParHdl.
GSErrCode ACAPI_LibPart_GetParams(Int32 libInd, double* a, double* b, Int32* addParNum,
                                  API_AddParType*** addPars) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_LibPart_GetParams")) return err;
    if (addPars == nullptr) return APIERR_BADPARS;
    const Headless::LibraryPart* part = Host::Get().model().LibPartByIndex(libInd);
    if (part == nullptr) return APIERR_BADINDEX;
    // Every part of the headless library is one metre by one metre.
    if (a != nullptr) *a = 1.0;
    if (b != nullptr) *b = 1.0;
    if (addParNum != nullptr) *addParNum = static_cast<Int32>(part->params.size());
    *addPars = Headless::EncodeParams(part->params);
    return NoError;
}

void ACAPI_DisposeAddParHdl(API_AddParType*** addPars) {
    // There is no return value to carry an error, so the result of Enter is dropped and the
    // parameters are freed in either case.
    Host::Get().faults.Enter("ACAPI_DisposeAddParHdl");
    Headless::FreeParams(addPars);
}
