#pragma once
// The pages of the program in WebView2: one environment, and so one browser process, for both
// windows; the page's files served from the program's folder under a host name of its own.
#include "win32/shell/page_view.h"

#include <WebView2.h>
#include <wrl/client.h>

#include <expected>
#include <memory>
#include <string>

namespace tamsel::win32 {

class WebView2Pages final : public PageViews {
  public:
    // Loads WebView2Loader.dll from the program's folder and starts the environment, its own data
    // kept in `user_data_folder`. Fails when the WebView2 Runtime is not installed, and says so.
    static std::expected<std::unique_ptr<WebView2Pages>, std::string>
    create(const std::wstring& program_folder, const std::wstring& user_data_folder);

    std::expected<std::unique_ptr<PageView>, std::string>
    create(HWND window, std::string_view label, PageMessageReceiver receiver) override;

  private:
    WebView2Pages(Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment,
                  std::wstring page_folder)
        : environment_(std::move(environment)), page_folder_(std::move(page_folder)) {}

    Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
    std::wstring page_folder_;
};

} // namespace tamsel::win32
