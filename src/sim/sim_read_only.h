#pragma once
// The Windows read-only attribute on the Linux disk: a file without its owner's write bit.
// Windows will not open such a file for writing, replace it or delete it, even for an
// administrator; Linux lets root do all three, and the tests run as root, so the layer refuses
// them itself. Each call returns 0, or -1 with errno set (EACCES where Windows says "access
// denied"), as the Linux calls it stands for.
#include <string>

namespace tamsel::sim::detail {

// Only an existing regular file can be read-only.
bool is_read_only(const std::string& linux_path);
// SetFileAttributesW without FILE_ATTRIBUTE_READONLY; nothing happens where there is nothing to
// change, and a failure shows in the call that follows.
void clear_read_only(const std::string& linux_path);

// CreateFileW for writing, creating the file when it is missing (open with O_CREAT).
int open_for_writing(const std::string& linux_path);
// MoveFileExW with MOVEFILE_REPLACE_EXISTING (rename).
int move_replacing(const std::string& from, const std::string& to);
// DeleteFileW (unlink).
int delete_file(const std::string& linux_path);

} // namespace tamsel::sim::detail
