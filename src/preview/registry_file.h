#pragma once
// The simulated registry lives in memory; the preview keeps the keys the program uses in a JSON
// file, so that the next run starts from what this run left. Like Windows' own registry, the file
// keeps every change that returned, whatever becomes of the process afterwards.
#include "sim/sim.h"

#include <expected>
#include <filesystem>
#include <string>

namespace tamsel::preview {

class RegistryFile {
  public:
    explicit RegistryFile(std::filesystem::path file) : file_(std::move(file)) {}
    // The file stops following the simulated registry.
    ~RegistryFile();
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;

    // Puts the file's keys into the simulated registry: false when there is no file yet. A file
    // that cannot be read is an error and stays as it is. From a successful load on, every change
    // of the simulated registry is in the file before the call that made it returns. One loaded
    // file at a time.
    std::expected<bool, std::string> load();

  private:
    void follow();
    // Writes the keys whole (temporary file, then rename) when they differ from the file's.
    void save(const sim::KeyReader& key);

    std::filesystem::path file_;
    std::string saved_;
    bool following_ = false;
};

} // namespace tamsel::preview
