// AddOnLoader.cpp - opens an add-on bundle, runs its entry points in order, and takes it away again.
#include "AddOnLoader.hpp"

#include "Host.hpp"
#include "TextFormat.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace Headless {

namespace {

using CheckEnvironmentProc = API_AddonType (*)(API_EnvirParams*);
using EntryProc = GSErrCode (*)();

// Loads an add-on's shared library into the host and takes it out again. Load resolves all four
// entry points before it runs any, then calls CheckEnvironment, RegisterInterface and Initialize
// in that order, backing out at the first failure. The library handle doubles as the loaded flag.
// What the add-on leaves in the host's registry, notifier, toolkit and resources is dropped by
// Forget, which runs after the image is closed.
struct EntryPoints {
    CheckEnvironmentProc checkEnvironment = nullptr;
    EntryProc registerInterface = nullptr;
    EntryProc initialize = nullptr;
    EntryProc freeData = nullptr;
};

std::string Code(GSErrCode code) {
    return std::to_string(code) + " (" + ErrorCodeHex(code) + ")";
}

// Everything the add-on registered or built goes; its own objects went with its image.
void Forget(Host& host) {
    host.registry.Clear();
    host.notifier.Reset();
    host.toolkit.DestroyAll();
    // Assigned in place because the toolkit holds a pointer to this very object.
    host.resources = ResourceFile();
}

// Closes the image. One that stays mapped (a program that links the add-on as well as loading it) keeps
// its objects, and the panels they own stay with them; only what the add-on registered is forgotten.
void Close(Host& host, void* handle, const std::string& path) {
    dlclose(handle);
    if (void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(still);
        host.registry.Clear();
        host.notifier.Reset();
        host.resources = ResourceFile();
        return;
    }
    Forget(host);
}

} // namespace

bool AddOnLoader::Load(const std::string& bundlePath, const std::string& resourcePath, std::string* error,
                       bool readStoredPreferences) {
    Host& host = Host::Get();
    auto fail = [&](const std::string& problem) {
        if (error != nullptr) *error = problem;
        host.transcript.Emit("error", problem, {{"bundle", bundlePath}, {"problem", problem}});
        return false;
    };
    if (library != nullptr) return fail("an add-on is loaded already: unload it first");

    // The resources come first: the entry points read them, and a malformed file keeps the add-on out.
    ResourceFile resources;
    std::string resourceError;
    if (!resources.Load(resourcePath, &resourceError))
        return fail("the add-on's resource file is refused: " + resourceError);

    dlerror();
    void* handle = dlopen(bundlePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return fail("the bundle " + bundlePath + " won't open: " + (why != nullptr ? why : "unknown reason"));
    }

    EntryPoints entry;
    const char* missing = nullptr;
    auto lookUp = [&](const char* name) -> void* {
        void* symbol = dlsym(handle, name);
        if (symbol == nullptr && missing == nullptr) missing = name;
        return symbol;
    };
    entry.checkEnvironment = reinterpret_cast<CheckEnvironmentProc>(lookUp("CheckEnvironment"));
    entry.registerInterface = reinterpret_cast<EntryProc>(lookUp("RegisterInterface"));
    entry.initialize = reinterpret_cast<EntryProc>(lookUp("Initialize"));
    entry.freeData = reinterpret_cast<EntryProc>(lookUp("FreeData"));
    if (missing != nullptr) {
        dlclose(handle);
        return fail("the bundle " + bundlePath + " lacks the entry point " + missing);
    }

    host.resources = std::move(resources);
    host.registry.Clear();
    if (std::string prefsError; readStoredPreferences && !host.preferences.LoadFile(&prefsError))
        host.transcript.Emit("error", "stored preferences ignored: " + prefsError, {{"problem", prefsError}});

    library = handle;
    libraryPath = bundlePath;
    API_EnvirParams envir;
    type = entry.checkEnvironment(&envir);
    if (type == APIAddon_DontRegister) {
        library = nullptr;
        Close(host, handle, bundlePath);
        return fail("the add-on declined to load: CheckEnvironment answered " + std::to_string(type));
    }
    info = envir.addOnInfo;

    // A failing RegisterInterface or Initialize is given FreeData to tidy up, then the bundle goes.
    auto failed = [&](const char* step, GSErrCode code) {
        entry.freeData();
        library = nullptr;
        Close(host, handle, bundlePath);
        info = API_AddOnInfo();
        type = APIAddon_DontRegister;
        return fail(std::string("the entry point ") + step + " failed with code " + Code(code));
    };
    if (GSErrCode err = entry.registerInterface(); err != NoError) return failed("RegisterInterface", err);
    if (GSErrCode err = entry.initialize(); err != NoError) return failed("Initialize", err);

    std::string name = ToUtf8(info.name.ToStd());
    std::string description = ToUtf8(info.description.ToStd());
    host.transcript.Emit(
        "info", "loaded add-on " + name + ": " + description,
        {{"bundle", bundlePath}, {"name", name}, {"description", description}, {"type", type}});
    return true;
}

GSErrCode AddOnLoader::Unload() {
    if (library == nullptr) return APIERR_GENERAL;
    Host& host = Host::Get();
    GSErrCode result = NoError;
    if (auto freeData = reinterpret_cast<EntryProc>(dlsym(library, "FreeData"))) result = freeData();
    // Closing the image runs the add-on's own destructors (its palette among them), which still reach the
    // toolkit; only then is what is left forgotten.
    Close(host, library, libraryPath);
    library = nullptr;
    std::string name = ToUtf8(info.name.ToStd());
    info = API_AddOnInfo();
    type = APIAddon_DontRegister;
    host.transcript.Emit(
        "info", "unloaded add-on " + name + (result == NoError ? "" : ": FreeData answered " + Code(result)),
        {{"name", name}, {"result", result}});
    return result;
}

} // namespace Headless
