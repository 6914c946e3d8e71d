// SelfTest.hpp - the built-in self-test behind menu command 32508.
#pragma once

void RunAllTests();
void TEST_CreateFlatcardsForAllOnFloorOrSelected();
void ASSERT(bool condition);
