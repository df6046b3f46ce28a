#pragma once
// The opener of the preview: records every address asked for and, when a person runs the preview
// on a desktop, hands it to xdg-open, which picks the browser or mail program as Windows would.
#include "lib/shell.h"
#include "preview/fault_point.h"

#include <mutex>
#include <string>
#include <vector>

namespace tamsel::preview {

class PreviewOpener final : public Opener {
  public:
    PreviewOpener(bool use_desktop, FaultPoint& fault) : use_desktop_(use_desktop), fault_(fault) {}

    std::expected<void, std::string> open(const std::string& address) override;
    std::vector<std::string> opened();

  private:
    bool use_desktop_;
    FaultPoint& fault_;
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

} // namespace tamsel::preview
