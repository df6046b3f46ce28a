#pragma once
// The simulated registry lives in memory; the preview keeps the keys the program uses in a JSON
// file, so that the next run starts from what this run left.
#include <expected>
#include <filesystem>
#include <string>

namespace tamsel::preview {

class RegistryFile {
  public:
    explicit RegistryFile(std::filesystem::path file) : file_(std::move(file)) {}

    // Puts the file's keys into the simulated registry: false when there is no file yet. A file
    // that cannot be read is an error and stays as it is.
    std::expected<bool, std::string> load();
    // Writes the keys whole (temporary file, then rename) when they changed since the last save.
    std::expected<void, std::string> save();

  private:
    std::filesystem::path file_;
    std::string saved_;
};

} // namespace tamsel::preview
