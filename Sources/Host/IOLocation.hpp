// IOLocation.hpp - IO::Location, the file location of a library part.
#pragma once

#include "UniString.hpp"

namespace IO {

class Location {
public:
    explicit Location(const GS::UniString& path);
    ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;
    const GS::UniString& GetPath() const;

private:
    GS::UniString path;
};

} // namespace IO
