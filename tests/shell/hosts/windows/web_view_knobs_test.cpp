#include "shell/hosts/windows/web_view_knobs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/hosts/windows/webview2_com.hpp"

namespace brisvane::shell::win {
namespace {

namespace wv = webview2;
using std::chrono::milliseconds;

TEST(AfterProcessFailure, OnlyThePagesOwnProcessReloadsAndTheBrowserProcessEndsTheWebView) {
  const struct {
    int kind;
    AfterProcessFailure expected;
  } cases[] = {
      {wv::kBrowserProcessExited, AfterProcessFailure::kWebViewGone},
      {wv::kRenderProcessExited, AfterProcessFailure::kReload},
      {wv::kRenderProcessUnresponsive, AfterProcessFailure::kReload},
      {wv::kFrameRenderProcessExited, AfterProcessFailure::kNothing},
      {wv::kUtilityProcessExited, AfterProcessFailure::kNothing},
      {wv::kSandboxHelperProcessExited, AfterProcessFailure::kNothing},
      {wv::kGpuProcessExited, AfterProcessFailure::kNothing},
      {wv::kPpapiPluginProcessExited, AfterProcessFailure::kNothing},
      {wv::kPpapiBrokerProcessExited, AfterProcessFailure::kNothing},
      {wv::kUnknownProcessExited, AfterProcessFailure::kNothing},
      {42, AfterProcessFailure::kNothing},  // a kind newer than this program
  };
  for (const auto& c : cases) {
    EXPECT_EQ(after_process_failure(c.kind), c.expected) << "kind " << c.kind;
  }
}

// A stand-in for the runtime's objects: a controller, its web view, and (where the runtime is
// new enough) the web view's ICoreWebView2_19 as a separate object, as COM allows. It counts
// references so a test sees that the knobs give back all they took.
struct FakeRuntime {
  bool offers_memory_target = true;
  HRESULT level_answer = S_OK;
  int references = 0;  // taken and not given back
  std::vector<wv::MemoryUsageTargetLevel> levels;
  wv::ProcessFailedEventHandler* handler = nullptr;
  std::vector<std::int64_t> removed_tokens;

  struct Controller {
    const wv::CoreWebView2ControllerVtbl* lpVtbl;
    FakeRuntime* runtime;
  } controller{&kControllerVtbl, this};
  struct Core {
    const wv::CoreWebView2Vtbl* lpVtbl;
    FakeRuntime* runtime;
  } core{&kCoreVtbl, this};
  struct Memory {
    const wv::CoreWebView2_19Vtbl* lpVtbl;
    FakeRuntime* runtime;
  } memory{&kMemoryVtbl, this};

  template <typename Self>
  static FakeRuntime* of(Self* self) {
    return reinterpret_cast<Controller*>(self)->runtime;  // each object: vtable, then runtime
  }
  template <typename Self>
  static ULONG STDMETHODCALLTYPE add_ref(Self* self) {
    return static_cast<ULONG>(++of(self)->references);
  }
  template <typename Self>
  static ULONG STDMETHODCALLTYPE release(Self* self) {
    return static_cast<ULONG>(--of(self)->references);
  }
  template <typename Self>
  static HRESULT STDMETHODCALLTYPE query(Self* self, REFIID iid, void** out) {
    FakeRuntime* runtime = of(self);
    *out = nullptr;
    if (IsEqualIID(iid, wv::kIidCoreWebView2Controller)) *out = &runtime->controller;
    if (IsEqualIID(iid, wv::kIidCoreWebView2)) *out = &runtime->core;
    if (IsEqualIID(iid, wv::kIidCoreWebView2_19) && runtime->offers_memory_target) {
      *out = &runtime->memory;
    }
    if (*out == nullptr) return E_NOINTERFACE;
    ++runtime->references;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_core(wv::CoreWebView2Controller* self,
                                            wv::CoreWebView2** out) {
    FakeRuntime* runtime = of(self);
    ++runtime->references;
    *out = reinterpret_cast<wv::CoreWebView2*>(&runtime->core);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE add_failed(wv::CoreWebView2* self,
                                              wv::ProcessFailedEventHandler* handler,
                                              wv::EventRegistrationToken* token) {
    handler->lpVtbl->unknown.AddRef(handler);
    of(self)->handler = handler;
    token->value = 77;
    return S_OK;
  }
  // The runtime lets go of the handler later, when it pleases; the test does it by hand.
  static HRESULT STDMETHODCALLTYPE remove_failed(wv::CoreWebView2* self,
                                                 wv::EventRegistrationToken token) {
    of(self)->removed_tokens.push_back(token.value);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_level(wv::CoreWebView2_19* self,
                                             wv::MemoryUsageTargetLevel level) {
    of(self)->levels.push_back(level);
    return of(self)->level_answer;
  }

  static constexpr wv::CoreWebView2ControllerVtbl kControllerVtbl = [] {
    wv::CoreWebView2ControllerVtbl v{};
    v.unknown = {query, add_ref, release};
    v.get_CoreWebView2 = get_core;
    return v;
  }();
  static constexpr wv::CoreWebView2Vtbl kCoreVtbl = [] {
    wv::CoreWebView2Vtbl v{};
    v.unknown = {query, add_ref, release};
    v.core.add_ProcessFailed = add_failed;
    v.core.remove_ProcessFailed = remove_failed;
    return v;
  }();
  static constexpr wv::CoreWebView2_19Vtbl kMemoryVtbl = [] {
    wv::CoreWebView2_19Vtbl v{};
    v.unknown = {query, add_ref, release};
    v.put_MemoryUsageTargetLevel = put_level;
    return v;
  }();

  // The runtime reports a failed process of this kind to the handler it holds.
  void fail(int kind) {
    struct Args {
      const wv::ProcessFailedEventArgsVtbl* lpVtbl;
      int kind;
    };
    static constexpr wv::ProcessFailedEventArgsVtbl kArgsVtbl = [] {
      wv::ProcessFailedEventArgsVtbl v{};
      v.get_ProcessFailedKind = [](wv::ProcessFailedEventArgs* self,
                                   wv::ProcessFailedKind* out) -> HRESULT {
        *out = static_cast<wv::ProcessFailedKind>(reinterpret_cast<Args*>(self)->kind);
        return S_OK;
      };
      return v;
    }();
    Args args{&kArgsVtbl, kind};
    ASSERT_NE(handler, nullptr);
    handler->lpVtbl->Invoke(handler, reinterpret_cast<wv::CoreWebView2*>(&core),
                            reinterpret_cast<wv::ProcessFailedEventArgs*>(&args));
  }
};

struct Recorded {
  std::vector<milliseconds> waits;
  int reloads = 0;
  std::vector<std::string> lines;
};

WebViewKnobs make_knobs(void* controller, Recorded& seen) {
  return WebViewKnobs(
      controller, [&seen](milliseconds wait) { seen.waits.push_back(wait); },
      [&seen] { ++seen.reloads; },
      [&seen](const std::string& line) { seen.lines.push_back(line); });
}

TEST(WebViewKnobs, WithoutAControllerEveryKnobIsANoOpSaidOnce) {
  Recorded seen;
  {
    WebViewKnobs knobs = make_knobs(nullptr, seen);
    knobs.set_hidden(true);
    knobs.set_hidden(false);
    knobs.process_failed(wv::kRenderProcessExited);
    knobs.reload_due();
  }
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_NE(seen.lines[0].find("controller"), std::string::npos) << seen.lines[0];
  EXPECT_TRUE(seen.waits.empty());
  EXPECT_EQ(seen.reloads, 0);
}

TEST(WebViewKnobs, TheTrayLowersTheMemoryTargetAndShowingRestoresIt) {
  FakeRuntime runtime;
  Recorded seen;
  {
    WebViewKnobs knobs = make_knobs(&runtime.controller, seen);
    knobs.set_hidden(false);  // shown already: nothing to change
    knobs.set_hidden(true);
    knobs.set_hidden(true);
    knobs.set_hidden(false);
  }
  EXPECT_EQ(runtime.levels,
            (std::vector<wv::MemoryUsageTargetLevel>{wv::kMemoryUsageLow, wv::kMemoryUsageNormal}));
  EXPECT_TRUE(seen.lines.empty()) << seen.lines.front();
  // Everything taken is given back.
  EXPECT_EQ(runtime.references, 0);
  EXPECT_EQ(runtime.removed_tokens, std::vector<std::int64_t>{77});
  runtime.handler->lpVtbl->unknown.Release(runtime.handler);
}

TEST(WebViewKnobs, ARefusedMemoryTargetIsSaidOnceAndNotAskedAgain) {
  FakeRuntime runtime;
  runtime.level_answer = E_FAIL;
  Recorded seen;
  {
    WebViewKnobs knobs = make_knobs(&runtime.controller, seen);
    knobs.set_hidden(true);
    knobs.set_hidden(false);
    knobs.set_hidden(true);
  }
  EXPECT_EQ(runtime.levels, std::vector<wv::MemoryUsageTargetLevel>{wv::kMemoryUsageLow});
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_NE(seen.lines[0].find("refused"), std::string::npos) << seen.lines[0];
  EXPECT_EQ(runtime.references, 0);
  runtime.handler->lpVtbl->unknown.Release(runtime.handler);
}

TEST(WebViewKnobs, AnOldRuntimeKeepsItsMemoryButTheCrashedPageComesBackWithTheBackOff) {
  FakeRuntime runtime;
  runtime.offers_memory_target = false;
  Recorded seen;
  {
    WebViewKnobs knobs = make_knobs(&runtime.controller, seen);
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_NE(seen.lines[0].find("too old"), std::string::npos) << seen.lines[0];
    knobs.set_hidden(true);
    EXPECT_TRUE(runtime.levels.empty());

    runtime.fail(wv::kRenderProcessExited);        // after a long life: at once
    runtime.fail(wv::kRenderProcessUnresponsive);  // reported again while the reload waits
    knobs.reload_due();
    runtime.fail(wv::kRenderProcessUnresponsive);  // dying again right after loading: waits
    knobs.reload_due();
    knobs.reload_due();                   // no reload was asked for
    runtime.fail(wv::kGpuProcessExited);  // the runtime restarts that one itself
    runtime.fail(wv::kBrowserProcessExited);
    runtime.fail(wv::kBrowserProcessExited);
  }
  EXPECT_EQ(seen.waits, (std::vector<milliseconds>{milliseconds(0), milliseconds(1000)}));
  EXPECT_EQ(seen.reloads, 2);
  // The old runtime, two reloads and the browser process's end, once.
  ASSERT_EQ(seen.lines.size(), 4u);
  EXPECT_NE(seen.lines[3].find("browser process"), std::string::npos) << seen.lines[3];

  // The runtime may call the handler after the window's knobs are gone: nothing happens.
  runtime.fail(wv::kRenderProcessExited);
  EXPECT_EQ(seen.waits.size(), 2u);
  EXPECT_EQ(runtime.references, 0);
  runtime.handler->lpVtbl->unknown.Release(runtime.handler);  // frees it (ASan would tell)
}

}  // namespace
}  // namespace brisvane::shell::win
