#pragma once

#include "platform/file.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::test {

// One open file in a fresh folder, whose bytes a test writes and inspects directly.
class ScratchFileTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("scratch.bin");
        ASSERT_TRUE(file_.open(path_, File::ModeCreate | File::ModeReadWrite));
    }
    // The whole content as written so far.
    std::string bytes() {
        file_.flush();
        return readFileBytes(path_);
    }
    // Replaces the file's content and rewinds.
    void setBytes(const std::string &b) {
        file_.setLength(0);
        file_.seekToBegin();
        file_.write(b);
        file_.seekToBegin();
    }

    TempDir dir_;
    std::string path_;
    File file_;
};

} // namespace morvane::test
