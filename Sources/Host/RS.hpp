// RS.hpp - resource strings of a resource module.
#pragma once

#include "UniString.hpp"

// Item index (from 1) of string list resID; false (and an empty text) when there is no such string.
bool RSGetIndString(GS::UniString* result, GSResID resID, Int32 index, GSResModule resModule,
                    Int32 strType = 0);
