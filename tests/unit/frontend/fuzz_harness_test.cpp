// The fuzzer's core in the normal build: its outcomes on a few inputs, and every saved input
// (the seed corpus and each input that once failed) replayed through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"

using kindsat::fuzz::Outcome;
using kindsat::fuzz::runInput;

static Outcome run(const std::string& text) {
    return runInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Eight pigeons, seven holes: far more conflicts than the budget allows.
static std::string pigeonhole() {
    const int pigeons = 8, holes = 7;
    auto x = [&](int p, int h) { return std::to_string(p * holes + h + 1); };
    std::string text;
    for (int p = 0; p < pigeons; p++) {
        for (int h = 0; h < holes; h++) text += x(p, h) + " ";
        text += "0\n";
    }
    for (int h = 0; h < holes; h++)
        for (int p = 0; p < pigeons; p++)
            for (int q = p + 1; q < pigeons; q++) {
                text += "-";
                text += x(p, h);
                text += " -";
                text += x(q, h);
                text += " 0\n";
            }
    return text;
}

TEST(FuzzHarness, Outcomes) {
    EXPECT_EQ(run("1 2 0\n-1 0\n"), Outcome::Satisfiable);
    EXPECT_EQ(run("1 2 3 0\nxatmost 1 1 2 3 0\nxxor 3 4 0\nxmatrix 2 5 6 3 1 1 3 0\n-1 0\n"),
              Outcome::Satisfiable);
    EXPECT_EQ(run("xatmost 1 1 2 0\nxxor 1 2 0\n1 2 0\n"), Outcome::Unsatisfiable);
    EXPECT_EQ(run("1 0\n-1 0\n"), Outcome::Unsatisfiable);
    EXPECT_EQ(run("1 2"), Outcome::ParseError);
    EXPECT_EQ(run("xatmost 0\n"), Outcome::ParseError);
    EXPECT_EQ(run("1073741825 0\n"), Outcome::ParseError);
    EXPECT_EQ(run("100001 0\n"), Outcome::Skipped);
    EXPECT_EQ(run("c 00000000000000000001073741824\n"), Outcome::Skipped);
    EXPECT_EQ(run("100000 0\n"), Outcome::Satisfiable);
    EXPECT_EQ(run(pigeonhole()), Outcome::Stopped);
}

TEST(FuzzHarness, SavedInputs) {
    int replayed = 0;
    for (const char* dir : {"corpus", "regressions"})
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(KINDSAT_SOURCE_DIR) + "/fuzz/" + dir)) {
            // The directory is kept in the repository by a dot file, which is no input.
            if (entry.path().filename().string().starts_with(".")) continue;
            // A failed check aborts the whole test: name the input first.
            std::fprintf(stderr, "replaying %s\n", entry.path().c_str());
            std::ifstream in(entry.path(), std::ios::binary);
            run(std::string(std::istreambuf_iterator<char>(in), {}));
            replayed++;
        }
    EXPECT_GT(replayed, 0);
}
