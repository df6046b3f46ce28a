#pragma once
// A new, empty folder in the temporary folder for one test, removed with everything in it after.
#include "lib/os.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

class ScratchFolder {
  public:
    ScratchFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        path_ = tamsel::os::temp_folder().value_or("") + "tamsel-" + test->name() + "-" +
                std::to_string(GetCurrentProcessId());
        tamsel::os::remove_tree(path_);
        EXPECT_TRUE(CreateDirectoryW(tamsel::win32::widen(path_).c_str(), nullptr));
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { tamsel::os::remove_tree(path_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};
