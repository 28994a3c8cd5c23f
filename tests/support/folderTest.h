#pragma once

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace morvane {

// A test of code that works on paths: each test gets a fresh folder, and the current
// directory is checked to stay where it was, because other code of the process relies on it.
class FolderTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(std::filesystem::current_path(), cwd_); }
    // The path of rel inside the folder.
    std::string at(const std::string &rel) const { return (root_ / rel).string(); }
    // Makes a one-byte file at rel.
    void touch(const std::string &rel) const { std::ofstream(root_ / rel) << "x"; }

    TempDir tmp_;
    std::filesystem::path root_ = tmp_.path();
    std::filesystem::path cwd_ = std::filesystem::current_path();
};

} // namespace morvane
