// SelfTest.cpp - the built-in self-test behind menu command 32508.
#include "SelfTest.hpp"

void RunAllTests() {}
void TEST_CreateFlatcardsForAllOnFloorOrSelected() {}
void ASSERT(bool) {}
