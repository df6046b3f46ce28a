#pragma once
// What a window shows: the program's page, behind a seam of its own. The product's views are
// WebView2; the Windows tests put a scripted page in their place that plays the page's side of the
// bridge, so that everything around the web view runs for real without its runtime.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tamsel::win32 {

class PageView {
  public:
    virtual ~PageView() = default;
    // A bridge message (JSON text) to the page.
    virtual void post(std::string_view message) = 0;
    // The client area of the window, in physical pixels.
    virtual void resize(SIZE client) = 0;
    virtual void focus() = 0;
};

// A bridge message from the page, exactly as it arrived; checked by the shell.
using PageMessageReceiver = std::function<void(std::string_view message)>;

class PageViews {
  public:
    virtual ~PageViews() = default;
    // The view of the window with this label, loading the page for that label. Called on the
    // event-loop thread.
    virtual std::expected<std::unique_ptr<PageView>, std::string>
    create(HWND window, std::string_view label, PageMessageReceiver receiver) = 0;
};

} // namespace tamsel::win32
