#include "shell/hosts/windows/web_view_knobs.hpp"

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "shell/hosts/windows/webview2_com.hpp"

namespace brisvane::shell::win {

namespace wv = webview2;

AfterProcessFailure after_process_failure(int kind) {
  switch (kind) {
    case wv::kRenderProcessExited:
    case wv::kRenderProcessUnresponsive:
      return AfterProcessFailure::kReload;
    case wv::kBrowserProcessExited:
      return AfterProcessFailure::kWebViewGone;
    default:
      return AfterProcessFailure::kNothing;
  }
}

namespace {

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// The handler the runtime calls on ProcessFailed. The runtime holds its own reference and may
// release it after the window's knobs are gone, so it counts its references and forgets its
// owner when the owner goes.
struct FailureHandler {
  wv::ProcessFailedEventHandler com;  // first, so the runtime's pointer is this object's
  std::atomic<ULONG> references{1};
  WebViewKnobs* owner;

  static FailureHandler* of(wv::ProcessFailedEventHandler* self) {
    return reinterpret_cast<FailureHandler*>(self);
  }

  static HRESULT STDMETHODCALLTYPE query_interface(wv::ProcessFailedEventHandler* self, REFIID iid,
                                                   void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, wv::kIidUnknown) || IsEqualIID(iid, wv::kIidProcessFailedEventHandler)) {
      add_ref(self);
      *out = self;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  static ULONG STDMETHODCALLTYPE add_ref(wv::ProcessFailedEventHandler* self) {
    return ++of(self)->references;
  }
  static ULONG STDMETHODCALLTYPE release(wv::ProcessFailedEventHandler* self) {
    const ULONG left = --of(self)->references;
    if (left == 0) delete of(self);
    return left;
  }
  static HRESULT STDMETHODCALLTYPE invoke(wv::ProcessFailedEventHandler* self, wv::CoreWebView2*,
                                          wv::ProcessFailedEventArgs* args) {
    WebViewKnobs* owner = of(self)->owner;
    if (owner == nullptr || args == nullptr) return S_OK;
    wv::ProcessFailedKind kind = wv::kUnknownProcessExited;
    if (FAILED(args->lpVtbl->get_ProcessFailedKind(args, &kind))) return S_OK;
    owner->process_failed(kind);
    return S_OK;
  }

  static constexpr wv::ProcessFailedEventHandlerVtbl kVtbl = {{query_interface, add_ref, release},
                                                              invoke};
};

}  // namespace

WebViewKnobs::WebViewKnobs(void* controller, ScheduleReload schedule_reload, Reload reload, Log log)
    : schedule_reload_(std::move(schedule_reload)),
      reload_(std::move(reload)),
      log_(std::move(log)) {
  if (controller == nullptr) {
    log_(
        "the web view gives no way to its controller: it keeps its memory while in the tray, "
        "and a page whose web process died stays blank");
    return;
  }
  // A reference of our own, which also checks that the pointer is the controller it should be.
  auto* borrowed = static_cast<wv::CoreWebView2Controller*>(controller);
  HRESULT result = borrowed->lpVtbl->unknown.QueryInterface(
      borrowed, wv::kIidCoreWebView2Controller, reinterpret_cast<void**>(&controller_));
  if (FAILED(result) || controller_ == nullptr) {
    controller_ = nullptr;
    log_("the web view's controller is not one this program knows (" + hresult_text(result) +
         "): its memory and crash knobs are off");
    return;
  }
  result = controller_->lpVtbl->get_CoreWebView2(controller_, &core_);
  if (FAILED(result) || core_ == nullptr) {
    core_ = nullptr;
    log_("the web view's controller has no web view (" + hresult_text(result) +
         "): its memory and crash knobs are off");
    return;
  }

  result = core_->lpVtbl->unknown.QueryInterface(core_, wv::kIidCoreWebView2_19,
                                                 reinterpret_cast<void**>(&memory_));
  if (FAILED(result) || memory_ == nullptr) {
    memory_ = nullptr;
    log_(
        "this WebView2 runtime is too old to lower its memory while in the tray (update the "
        "Microsoft Edge WebView2 Runtime)");
  }

  auto* handler = new (std::nothrow) FailureHandler{{&FailureHandler::kVtbl}, {1}, this};
  if (handler == nullptr) return;
  wv::EventRegistrationToken token{};
  result = core_->lpVtbl->core.add_ProcessFailed(core_, &handler->com, &token);
  if (FAILED(result)) {
    handler->com.lpVtbl->unknown.Release(&handler->com);
    log_("the web view did not take the crash handler (" + hresult_text(result) +
         "): a page whose web process died stays blank");
    return;
  }
  failure_handler_ = &handler->com;
  failure_token_ = token.value;
}

WebViewKnobs::~WebViewKnobs() {
  if (failure_handler_ != nullptr) {
    FailureHandler::of(failure_handler_)->owner = nullptr;
    core_->lpVtbl->core.remove_ProcessFailed(core_, wv::EventRegistrationToken{failure_token_});
    failure_handler_->lpVtbl->unknown.Release(failure_handler_);
  }
  if (memory_ != nullptr) memory_->lpVtbl->unknown.Release(memory_);
  if (core_ != nullptr) core_->lpVtbl->unknown.Release(core_);
  if (controller_ != nullptr) controller_->lpVtbl->unknown.Release(controller_);
}

void WebViewKnobs::set_hidden(bool hidden) {
  if (memory_ == nullptr || hidden == low_memory_) return;
  const HRESULT result = memory_->lpVtbl->put_MemoryUsageTargetLevel(
      memory_, hidden ? wv::kMemoryUsageLow : wv::kMemoryUsageNormal);
  if (FAILED(result)) {
    // Said once: the knob stays off from here on.
    log_("the web view refused its memory target (" + hresult_text(result) +
         "): it keeps its memory while in the tray");
    memory_->lpVtbl->unknown.Release(memory_);
    memory_ = nullptr;
    return;
  }
  low_memory_ = hidden;
}

void WebViewKnobs::process_failed(int kind) {
  if (failure_handler_ == nullptr) return;  // no web view whose page could be loaded again
  switch (after_process_failure(kind)) {
    case AfterProcessFailure::kNothing:
      return;
    case AfterProcessFailure::kWebViewGone:
      if (!told_gone_) {
        told_gone_ = true;
        log_("the web view's browser process ended; start Brisvane again to get the window back");
      }
      return;
    case AfterProcessFailure::kReload:
      break;
  }
  if (reload_pending_) return;  // one reload at a time, however often the runtime reports it
  const auto wait = backoff_.died(ReloadBackoff::Clock::now());
  reload_pending_ = true;
  log_(std::string("the page's web process ") +
       (kind == wv::kRenderProcessUnresponsive ? "stopped responding" : "ended") +
       "; loading the page again in " + std::to_string(wait.count()) + " ms");
  schedule_reload_(wait);
}

void WebViewKnobs::reload_due() {
  if (!reload_pending_) return;
  reload_pending_ = false;
  reload_();
}

}  // namespace brisvane::shell::win
