// The desktop window on Windows: a frameless top-level window of our own hosting the system's web
// view through the webview library, and a tray icon. The page is served to the web view from the
// program's own loopback origin with a random token, exactly as serve mode serves it to a
// browser, so the command bridge and the events take the same HTTP paths and message shapes and
// neither local pages nor other local processes can reach them without the token. Where the
// web-view runtime is missing the program says so in one line and opens the same page in the
// default browser instead.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "shell/hosts/windows/desktop_window.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include "platform/windows_text.hpp"
#include "shell/hosts/serve/serve_server.hpp"
#include "shell/hosts/serve/serve_window_control.hpp"
#include "shell/hosts/serve/token.hpp"
#include "shell/hosts/windows/web_view_knobs.hpp"
#include "shell/hosts/windows/webview_library.hpp"
#include "ui_assets/ui_assets.hpp"

namespace brisvane::shell {

namespace {

constexpr wchar_t kWindowClass[] = L"BrisvaneMainWindow";
constexpr int kWidth = 1200;  // the initial and the smallest size, in logical pixels
constexpr int kHeight = 780;
constexpr UINT kCallMessage = WM_APP + 1;  // runs a std::function on the window's thread
constexpr UINT kTrayMessage = WM_APP + 2;
constexpr UINT kTrayShow = 1;
constexpr UINT kTrayQuit = 2;
constexpr COLORREF kBackground = RGB(0x01, 0x0A, 0x13);
constexpr UINT_PTR kReloadTimer = 1;
// The window property that holds the web view's knobs (a property of our own name, so nothing
// the webview library keeps on the window is touched).
constexpr wchar_t kKnobsProperty[] = L"BrisvaneWebViewKnobs";

win::WebViewKnobs* knobs_of(HWND window) {
  return static_cast<win::WebViewKnobs*>(GetPropW(window, kKnobsProperty));
}

int scaled(HWND window, int logical) {
  const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 96;
  return MulDiv(logical, static_cast<int>(dpi == 0 ? 96 : dpi), 96);
}

// The web view's own child window fills the client area.
void fit_children(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SetWindowPos(child, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void show_and_focus(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (auto* knobs = knobs_of(window)) knobs->set_hidden(false);
}

void show_tray_menu(HWND window) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kTrayShow, L"Show Brisvane");
  AppendMenuW(menu, MF_STRING, kTrayQuit, L"Quit Brisvane");
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if the window is in front.
  SetForegroundWindow(window);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  DestroyMenu(menu);
  if (chosen == kTrayShow) show_and_focus(window);
  if (chosen == kTrayQuit) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kCallMessage:
      (*reinterpret_cast<std::function<void()>*>(lparam))();
      return 0;
    case kTrayMessage:
      if (LOWORD(lparam) == WM_LBUTTONUP) show_and_focus(window);
      if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) {
        show_tray_menu(window);
      }
      return 0;
    case WM_NCCALCSIZE:
      // No native frame or title bar: the page draws its own. The client area is the whole
      // window; a maximised window stays inside the monitor's work area.
      if (wparam == TRUE) {
        if (IsZoomed(window)) {
          auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
          MONITORINFO info{sizeof info};
          GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
          params->rgrc[0] = info.rcWork;
        }
        return 0;
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize.x = scaled(window, kWidth);
      limits->ptMinTrackSize.y = scaled(window, kHeight);
      return 0;
    }
    case WM_SIZE:
      fit_children(window);
      break;
    case WM_TIMER:
      if (wparam == kReloadTimer) {
        KillTimer(window, kReloadTimer);
        if (auto* knobs = knobs_of(window)) knobs->reload_due();
        return 0;
      }
      break;
    case WM_ERASEBKGND: {
      RECT area{};
      GetClientRect(window, &area);
      HBRUSH brush = CreateSolidBrush(kBackground);
      FillRect(reinterpret_cast<HDC>(wparam), &area, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_DESTROY:
      KillTimer(window, kReloadTimer);
      RemovePropW(window, kKnobsProperty);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_main_window() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = window_proc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
  if (type.hIcon == nullptr) type.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = kWindowClass;
  RegisterClassExW(&type);
  // A normal overlapped window whose frame WM_NCCALCSIZE takes away: it keeps the shadow, snapping
  // and the minimise/maximise animations of a framed one.
  HWND window =
      CreateWindowExW(0, kWindowClass, L"Brisvane", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, type.hInstance, nullptr);
  if (window == nullptr) return nullptr;
  const int width = scaled(window, kWidth);
  const int height = scaled(window, kHeight);
  MONITORINFO info{sizeof info};
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  const RECT& work = info.rcWork;
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_FRAMECHANGED);
  return window;
}

// The window operations of the bridge, each run on the window's thread and answered when done.
class Win32WindowControl final : public WindowControl {
 public:
  explicit Win32WindowControl(HWND window) : window_(window) {}

  void minimize() override {
    on_window([this] { ShowWindow(window_, SW_MINIMIZE); });
  }
  void maximize() override {
    on_window([this] { ShowWindow(window_, SW_MAXIMIZE); });
  }
  void unmaximize() override {
    on_window([this] { ShowWindow(window_, SW_RESTORE); });
  }
  void toggle_maximize() override {
    on_window([this] { ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE); });
  }
  bool is_maximized() override {
    bool zoomed = false;
    on_window([&] { zoomed = IsZoomed(window_) != FALSE; });
    return zoomed;
  }
  void close() override {
    on_window([this] { DestroyWindow(window_); });
  }
  void start_dragging() override {
    // The system's own move loop, as a press on a title bar starts it.
    on_window([this] {
      ReleaseCapture();
      PostMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    });
  }
  WindowResult hide() override {
    if (!tray_) return WindowResult::failure("No tray icon could bring the window back.");
    // Hidden, it keeps its size, position and page.
    on_window([this] {
      ShowWindow(window_, SW_HIDE);
      if (auto* knobs = knobs_of(window_)) knobs->set_hidden(true);
    });
    return Done{};
  }
  void show() override {
    on_window([this] { show_and_focus(window_); });
  }
  void exit_process(int code) override {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  void restart_process() override {
    on_window([this] {
      wchar_t path[MAX_PATH * 4];
      const DWORD got = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
      if (got > 0 && got < std::size(path)) {
        ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
      }
      DestroyWindow(window_);
    });
  }
  void set_tray(bool present) { tray_ = present; }

 private:
  void on_window(std::function<void()> call) {
    if (!IsWindow(window_)) return;
    SendMessageW(window_, kCallMessage, 0, reinterpret_cast<LPARAM>(&call));
  }

  HWND window_;
  std::atomic<bool> tray_{false};
};

bool add_tray_icon(HWND window, NOTIFYICONDATAW& icon) {
  icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = 1;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  icon.uCallbackMessage = kTrayMessage;
  icon.hIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  wcscpy_s(icon.szTip, L"Brisvane");
  return Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
}

}  // namespace

util::Result<int, std::string> run_desktop_window(Bridge& bridge, AttachedWindow& window,
                                                  AssetUrls& asset_urls,
                                                  const DesktopWindowOptions& window_options) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  auto library = win::WebviewLibrary::load(win::bundled_webview_path());
  if (!library) return util::Result<int, std::string>::failure(library.error());
  const win::WebviewApi& api = library.value()->api();

  HWND main_window = create_main_window();
  win::webview_t view = main_window != nullptr ? api.create(0, &main_window) : nullptr;
  if (view == nullptr) {
    if (main_window != nullptr) DestroyWindow(main_window);
    return util::Result<int, std::string>::failure(
        "the WebView2 runtime is not available on this computer");
  }

  auto token = random_token();
  if (!token) {
    api.destroy(view);
    std::cerr << "brisvane: could not draw a random token\n";
    return 1;
  }
  ServeWindowControl unused_calls;
  ServeOptions options;
  options.token = *token;
  options.page_config_script = window_options.page_config_script;
  options.assets = ui_assets::find;
  options.data_dir = window_options.data_dir;
  ServeServer server(bridge, unused_calls, std::move(options));
  const auto port = server.bind(0);
  if (!port) {
    api.destroy(view);
    std::cerr << "brisvane: " << port.error() << "\n";
    return 1;
  }
  asset_urls.attach([&server](std::string_view path) { return server.art_url(path); });
  std::thread serving([&server] { server.run(); });

  Win32WindowControl control(main_window);
  NOTIFYICONDATAW tray{};
  control.set_tray(add_tray_icon(main_window, tray));
  window.attach(&control);

  const std::string address =
      "http://127.0.0.1:" + std::to_string(port.value()) + "/?token=" + *token;
  // Less memory in the tray, and the page back after its web process died, through the runtime's
  // controller; each knob is off, said once, where the runtime or the library lacks its part.
  std::optional<win::WebViewKnobs> knobs;
  knobs.emplace(
      api.get_native_handle != nullptr
          ? api.get_native_handle(view, win::kNativeHandleBrowserController)
          : nullptr,
      [main_window](std::chrono::milliseconds wait) {
        SetTimer(main_window, kReloadTimer, static_cast<UINT>(wait.count()), nullptr);
      },
      [&api, view, &address] { api.navigate(view, address.c_str()); },
      [](const std::string& line) { std::cerr << "brisvane: " << line << "\n"; });
  SetPropW(main_window, kKnobsProperty, &*knobs);

  fit_children(main_window);
  api.navigate(view, address.c_str());
  ShowWindow(main_window, SW_SHOW);
  api.run(view);  // the message loop, until the window is destroyed

  knobs.reset();
  window.attach(nullptr);
  if (tray.hWnd != nullptr) Shell_NotifyIconW(NIM_DELETE, &tray);
  asset_urls.attach(nullptr);
  server.stop();
  serving.join();
  api.destroy(view);
  return 0;
}

}  // namespace brisvane::shell
