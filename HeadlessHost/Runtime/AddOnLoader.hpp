// AddOnLoader.hpp - loads an add-on bundle (a shared library) with its resource file and unloads it.
#pragma once

#include "APIdefs.hpp"

#include <string>

namespace Headless {

class AddOnLoader {
public:
    // Opens the bundle, reads the resource file, calls CheckEnvironment, RegisterInterface, Initialize.
    // A bundle that won't open, lacks an entry point, or whose entry point fails is reported in *error
    // (each case with its own message) and left unloaded. The library is never left open after a failure.
    // The stored preferences are read from their file first, unless readStoredPreferences is false (a reload
    // keeps the record in memory as it is).
    [[nodiscard]] bool Load(const std::string& bundlePath, const std::string& resourcePath, std::string* error,
              bool readStoredPreferences = true);
    // Calls FreeData and closes the library; what the add-on registered is gone.
    GSErrCode Unload();
    bool IsLoaded() const { return library != nullptr; }
    const API_AddOnInfo& Info() const { return info; }
    API_AddonType Type() const { return type; }

private:
    void* library = nullptr;
    std::string libraryPath;
    API_AddOnInfo info;
    API_AddonType type = APIAddon_DontRegister;
};

} // namespace Headless
