#include "shell/hosts/windows/webview_library.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace brisvane::shell::win {
namespace {

TEST(WebviewLibrary, TheBundledDllLoadsAndTellsItsVersion) {
  auto library = WebviewLibrary::load(bundled_webview_path());
  ASSERT_TRUE(library.ok()) << library.error();
  EXPECT_EQ(library.value()->version(), "0.12.0");
  // The way to the runtime's controller, which the memory and crash knobs need.
  EXPECT_NE(library.value()->api().get_native_handle, nullptr);
}

TEST(WebviewLibrary, AMissingDllIsAClearFailure) {
  auto library = WebviewLibrary::load(L"C:\\no\\such\\folder\\libwebview.dll");
  ASSERT_FALSE(library.ok());
  EXPECT_NE(library.error().find("could not be loaded"), std::string::npos) << library.error();
}

TEST(WebviewLibrary, WithoutAWebViewRuntimeNoWebViewIsMade) {
  // Wine has no WebView2 runtime: the library's own loader finds none and creates nothing,
  // which is what sends the program to the browser.
  if (GetModuleHandleW(L"ntdll.dll") == nullptr ||
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
    GTEST_SKIP() << "only under Wine is the runtime known to be missing";
  }
  auto library = WebviewLibrary::load(bundled_webview_path());
  ASSERT_TRUE(library.ok()) << library.error();
  EXPECT_EQ(library.value()->api().create(0, nullptr), nullptr);
}

}  // namespace
}  // namespace brisvane::shell::win
