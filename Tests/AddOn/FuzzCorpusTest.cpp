// FuzzCorpusTest.cpp - every seed and every input the fuzzers found, replayed through the fuzz checks.
#include "FuzzTargets.hpp"
#include "Host.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Replays stored inputs through the fuzz checks as ordinary tests, one test per corpus directory.
// A target pairs a directory name with its check, which takes the raw bytes of an input and
// returns an empty text when all is well, otherwise a text that the failure shows. The host's
// preferences are copied before each test and put back after it, since the host is shared by all
// tests in the process.
struct Target {
    const char* corpus;
    std::string (*check)(const std::string&);
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override { saved = Headless::Host::Get().preferences; }
    void TearDown() override { Headless::Host::Get().preferences = saved; }
    Headless::PreferencesStore saved;
};

TEST_P(FuzzCorpus, EveryInputKeepsTheReadersPromises) {
    std::filesystem::path dir = std::filesystem::path(FC_SOURCE_DIR) / "Fuzz" / "corpus" / GetParam().corpus;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Binary mode hands the check the exact bytes of the file, with no line ending translated
        // on the way.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        // An empty file inserts nothing, and the check still runs, on an empty text.
        text << in.rdbuf();
        EXPECT_EQ(GetParam().check(text.str()), "") << entry.path();
        ++inputs;
    }
    // An empty directory would otherwise pass without a single check having run.
    EXPECT_GT(inputs, 0) << dir;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"project-file", FuzzCheck::ProjectFile},
                                           Target{"session-script", FuzzCheck::SessionScript},
                                           Target{"session-run", FuzzCheck::SessionRun},
                                           Target{"resources", FuzzCheck::Resources},
                                           Target{"preferences", FuzzCheck::Preferences},
                                           Target{"ifc-import", FuzzCheck::IfcImport},
                                           Target{"bcf-archive", FuzzCheck::BcfArchive},
                                           Target{"ids-reader", FuzzCheck::IdsReader},
                                           Target{"area-profile", FuzzCheck::AreaProfile}),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             // GoogleTest allows no dashes in test names, so project-file becomes
                             // projectfile. Corpus names that differ only in dashes would collide.
                             std::string name;
                             for (const char* c = info.param.corpus; *c != '\0'; ++c)
                                 if (*c != '-') name.push_back(*c);
                             return name;
                         });

} // namespace
