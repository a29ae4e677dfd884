#pragma once

// The few WebView2 COM interfaces the window reaches through the webview library's browser
// controller, declared by hand because the SDK's header is not part of this build. Each vtable
// lists every slot in the order of WebView2.h (Microsoft.Web.WebView2 SDK, the release layout
// with ICoreWebView2 through ICoreWebView2_22; ICoreWebView2_19 shipped in 1.0.1823.32). A
// released COM interface never changes, so these slots hold for every runtime that offers the
// interface. Slots this program never calls are placeholders; the static_asserts below pin the
// slot of every method it does call, counted a second way (each interface's own methods summed),
// so a slot dropped or added in the lists cannot compile.

// clang-format off
#include <windows.h>
// clang-format on

#include <cstddef>
#include <cstdint>

namespace brisvane::shell::win::webview2 {

using Slot = void*;  // a method this program never calls

struct EventRegistrationToken {
  std::int64_t value;
};

// COREWEBVIEW2_PROCESS_FAILED_KIND.
enum ProcessFailedKind : int {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
  kFrameRenderProcessExited = 3,
  kUtilityProcessExited = 4,
  kSandboxHelperProcessExited = 5,
  kGpuProcessExited = 6,
  kPpapiPluginProcessExited = 7,
  kPpapiBrokerProcessExited = 8,
  kUnknownProcessExited = 9,
};

// COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL.
enum MemoryUsageTargetLevel : int {
  kMemoryUsageNormal = 0,
  kMemoryUsageLow = 1,
};

inline constexpr GUID kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIidCoreWebView2Controller = {
    0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr GUID kIidCoreWebView2 = {
    0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr GUID kIidCoreWebView2_19 = {
    0x6921f954, 0x79b0, 0x437f, {0xa9, 0x97, 0xc8, 0x58, 0x11, 0x89, 0x7c, 0x68}};
inline constexpr GUID kIidProcessFailedEventHandler = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
inline constexpr GUID kIidProcessFailedEventArgs = {
    0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};

struct CoreWebView2;
struct CoreWebView2_19;
struct CoreWebView2Controller;
struct ProcessFailedEventArgs;
struct ProcessFailedEventHandler;

// IUnknown's three slots, typed for the interface `Self`.
template <typename Self>
struct UnknownSlots {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self* self, REFIID iid, void** out);
  ULONG(STDMETHODCALLTYPE* AddRef)(Self* self);
  ULONG(STDMETHODCALLTYPE* Release)(Self* self);
};

// ICoreWebView2Controller.
struct CoreWebView2ControllerVtbl {
  UnknownSlots<CoreWebView2Controller> unknown;
  Slot get_IsVisible;
  Slot put_IsVisible;
  Slot get_Bounds;
  Slot put_Bounds;
  Slot get_ZoomFactor;
  Slot put_ZoomFactor;
  Slot add_ZoomFactorChanged;
  Slot remove_ZoomFactorChanged;
  Slot SetBoundsAndZoomFactor;
  Slot MoveFocus;
  Slot add_MoveFocusRequested;
  Slot remove_MoveFocusRequested;
  Slot add_GotFocus;
  Slot remove_GotFocus;
  Slot add_LostFocus;
  Slot remove_LostFocus;
  Slot add_AcceleratorKeyPressed;
  Slot remove_AcceleratorKeyPressed;
  Slot get_ParentWindow;
  Slot put_ParentWindow;
  Slot NotifyParentWindowPositionChanged;
  Slot Close;
  HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(CoreWebView2Controller* self, CoreWebView2** out);
};

// ICoreWebView2's own methods, after IUnknown's.
template <typename Self>
struct CoreWebView2Slots {
  Slot get_Settings;
  Slot get_Source;
  Slot Navigate;
  Slot NavigateToString;
  Slot add_NavigationStarting;
  Slot remove_NavigationStarting;
  Slot add_ContentLoading;
  Slot remove_ContentLoading;
  Slot add_SourceChanged;
  Slot remove_SourceChanged;
  Slot add_HistoryChanged;
  Slot remove_HistoryChanged;
  Slot add_NavigationCompleted;
  Slot remove_NavigationCompleted;
  Slot add_FrameNavigationStarting;
  Slot remove_FrameNavigationStarting;
  Slot add_FrameNavigationCompleted;
  Slot remove_FrameNavigationCompleted;
  Slot add_ScriptDialogOpening;
  Slot remove_ScriptDialogOpening;
  Slot add_PermissionRequested;
  Slot remove_PermissionRequested;
  HRESULT(STDMETHODCALLTYPE* add_ProcessFailed)
  (Self* self, ProcessFailedEventHandler* handler, EventRegistrationToken* token);
  HRESULT(STDMETHODCALLTYPE* remove_ProcessFailed)(Self* self, EventRegistrationToken token);
  Slot AddScriptToExecuteOnDocumentCreated;
  Slot RemoveScriptToExecuteOnDocumentCreated;
  Slot ExecuteScript;
  Slot CapturePreview;
  Slot Reload;
  Slot PostWebMessageAsJson;
  Slot PostWebMessageAsString;
  Slot add_WebMessageReceived;
  Slot remove_WebMessageReceived;
  Slot CallDevToolsProtocolMethod;
  Slot get_BrowserProcessId;
  Slot get_CanGoBack;
  Slot get_CanGoForward;
  Slot GoBack;
  Slot GoForward;
  Slot GetDevToolsProtocolEventReceiver;
  Slot Stop;
  Slot add_NewWindowRequested;
  Slot remove_NewWindowRequested;
  Slot add_DocumentTitleChanged;
  Slot remove_DocumentTitleChanged;
  Slot get_DocumentTitle;
  Slot AddHostObjectToScript;
  Slot RemoveHostObjectFromScript;
  Slot OpenDevToolsWindow;
  Slot add_ContainsFullScreenElementChanged;
  Slot remove_ContainsFullScreenElementChanged;
  Slot get_ContainsFullScreenElement;
  Slot add_WebResourceRequested;
  Slot remove_WebResourceRequested;
  Slot AddWebResourceRequestedFilter;
  Slot RemoveWebResourceRequestedFilter;
  Slot add_WindowCloseRequested;
  Slot remove_WindowCloseRequested;
};

// ICoreWebView2.
struct CoreWebView2Vtbl {
  UnknownSlots<CoreWebView2> unknown;
  CoreWebView2Slots<CoreWebView2> core;
};

// ICoreWebView2_19: ICoreWebView2's slots, then those ICoreWebView2_2 to _18 add, then its own.
struct CoreWebView2_19Vtbl {
  UnknownSlots<CoreWebView2_19> unknown;
  CoreWebView2Slots<CoreWebView2_19> core;
  // ICoreWebView2_2
  Slot add_WebResourceResponseReceived;
  Slot remove_WebResourceResponseReceived;
  Slot NavigateWithWebResourceRequest;
  Slot add_DOMContentLoaded;
  Slot remove_DOMContentLoaded;
  Slot get_CookieManager;
  Slot get_Environment;
  // ICoreWebView2_3
  Slot TrySuspend;
  Slot Resume;
  Slot get_IsSuspended;
  Slot SetVirtualHostNameToFolderMapping;
  Slot ClearVirtualHostNameToFolderMapping;
  // ICoreWebView2_4
  Slot add_FrameCreated;
  Slot remove_FrameCreated;
  Slot add_DownloadStarting;
  Slot remove_DownloadStarting;
  // ICoreWebView2_5
  Slot add_ClientCertificateRequested;
  Slot remove_ClientCertificateRequested;
  // ICoreWebView2_6
  Slot OpenTaskManagerWindow;
  // ICoreWebView2_7
  Slot PrintToPdf;
  // ICoreWebView2_8
  Slot add_IsMutedChanged;
  Slot remove_IsMutedChanged;
  Slot get_IsMuted;
  Slot put_IsMuted;
  Slot add_IsDocumentPlayingAudioChanged;
  Slot remove_IsDocumentPlayingAudioChanged;
  Slot get_IsDocumentPlayingAudio;
  // ICoreWebView2_9
  Slot add_IsDefaultDownloadDialogOpenChanged;
  Slot remove_IsDefaultDownloadDialogOpenChanged;
  Slot get_IsDefaultDownloadDialogOpen;
  Slot OpenDefaultDownloadDialog;
  Slot CloseDefaultDownloadDialog;
  Slot get_DefaultDownloadDialogCornerAlignment;
  Slot put_DefaultDownloadDialogCornerAlignment;
  Slot get_DefaultDownloadDialogMargin;
  Slot put_DefaultDownloadDialogMargin;
  // ICoreWebView2_10
  Slot add_BasicAuthenticationRequested;
  Slot remove_BasicAuthenticationRequested;
  // ICoreWebView2_11
  Slot CallDevToolsProtocolMethodForSession;
  Slot add_ContextMenuRequested;
  Slot remove_ContextMenuRequested;
  // ICoreWebView2_12
  Slot add_StatusBarTextChanged;
  Slot remove_StatusBarTextChanged;
  Slot get_StatusBarText;
  // ICoreWebView2_13
  Slot get_Profile;
  // ICoreWebView2_14
  Slot add_ServerCertificateErrorDetected;
  Slot remove_ServerCertificateErrorDetected;
  Slot ClearServerCertificateErrorActions;
  // ICoreWebView2_15
  Slot add_FaviconChanged;
  Slot remove_FaviconChanged;
  Slot get_FaviconUri;
  Slot GetFavicon;
  // ICoreWebView2_16
  Slot Print;
  Slot ShowPrintUI;
  Slot PrintToPdfStream;
  // ICoreWebView2_17
  Slot PostSharedBufferToScript;
  // ICoreWebView2_18
  Slot add_LaunchingExternalUriScheme;
  Slot remove_LaunchingExternalUriScheme;
  // ICoreWebView2_19
  HRESULT(STDMETHODCALLTYPE* get_MemoryUsageTargetLevel)
  (CoreWebView2_19* self, MemoryUsageTargetLevel* level);
  HRESULT(STDMETHODCALLTYPE* put_MemoryUsageTargetLevel)
  (CoreWebView2_19* self, MemoryUsageTargetLevel level);
};

// ICoreWebView2ProcessFailedEventArgs.
struct ProcessFailedEventArgsVtbl {
  UnknownSlots<ProcessFailedEventArgs> unknown;
  HRESULT(STDMETHODCALLTYPE* get_ProcessFailedKind)
  (ProcessFailedEventArgs* self, ProcessFailedKind* kind);
};

// ICoreWebView2ProcessFailedEventHandler, which this program implements.
struct ProcessFailedEventHandlerVtbl {
  UnknownSlots<ProcessFailedEventHandler> unknown;
  HRESULT(STDMETHODCALLTYPE* Invoke)
  (ProcessFailedEventHandler* self, CoreWebView2* sender, ProcessFailedEventArgs* args);
};

struct CoreWebView2Controller {
  const CoreWebView2ControllerVtbl* lpVtbl;
};
struct CoreWebView2 {
  const CoreWebView2Vtbl* lpVtbl;
};
struct CoreWebView2_19 {
  const CoreWebView2_19Vtbl* lpVtbl;
};
struct ProcessFailedEventArgs {
  const ProcessFailedEventArgsVtbl* lpVtbl;
};
struct ProcessFailedEventHandler {
  const ProcessFailedEventHandlerVtbl* lpVtbl;
};

namespace layout {

constexpr std::size_t slot(std::size_t index) {
  return index * sizeof(void*);
}

// Where each interface's own methods start: IUnknown has 3; ICoreWebView2 adds 58, _2 7, _3 5,
// _4 4, _5 2, _6 1, _7 1, _8 7, _9 9, _10 2, _11 3, _12 3, _13 1, _14 3, _15 4, _16 3, _17 1,
// _18 2 and _19 2.
constexpr std::size_t kCoreWebView2 = 3;
constexpr std::size_t kCoreWebView2_2 = kCoreWebView2 + 58;
constexpr std::size_t kCoreWebView2_3 = kCoreWebView2_2 + 7;
constexpr std::size_t kCoreWebView2_4 = kCoreWebView2_3 + 5;
constexpr std::size_t kCoreWebView2_5 = kCoreWebView2_4 + 4;
constexpr std::size_t kCoreWebView2_6 = kCoreWebView2_5 + 2;
constexpr std::size_t kCoreWebView2_7 = kCoreWebView2_6 + 1;
constexpr std::size_t kCoreWebView2_8 = kCoreWebView2_7 + 1;
constexpr std::size_t kCoreWebView2_9 = kCoreWebView2_8 + 7;
constexpr std::size_t kCoreWebView2_10 = kCoreWebView2_9 + 9;
constexpr std::size_t kCoreWebView2_11 = kCoreWebView2_10 + 2;
constexpr std::size_t kCoreWebView2_12 = kCoreWebView2_11 + 3;
constexpr std::size_t kCoreWebView2_13 = kCoreWebView2_12 + 3;
constexpr std::size_t kCoreWebView2_14 = kCoreWebView2_13 + 1;
constexpr std::size_t kCoreWebView2_15 = kCoreWebView2_14 + 3;
constexpr std::size_t kCoreWebView2_16 = kCoreWebView2_15 + 4;
constexpr std::size_t kCoreWebView2_17 = kCoreWebView2_16 + 3;
constexpr std::size_t kCoreWebView2_18 = kCoreWebView2_17 + 1;
constexpr std::size_t kCoreWebView2_19 = kCoreWebView2_18 + 2;

static_assert(offsetof(CoreWebView2ControllerVtbl, get_CoreWebView2) == slot(25));
static_assert(sizeof(CoreWebView2ControllerVtbl) == slot(26));

static_assert(offsetof(CoreWebView2Vtbl, core.add_ProcessFailed) == slot(25));
static_assert(offsetof(CoreWebView2Vtbl, core.remove_ProcessFailed) == slot(26));
static_assert(sizeof(CoreWebView2Vtbl) == slot(kCoreWebView2_2));

static_assert(offsetof(CoreWebView2_19Vtbl, add_WebResourceResponseReceived) ==
              slot(kCoreWebView2_2));
static_assert(offsetof(CoreWebView2_19Vtbl, TrySuspend) == slot(kCoreWebView2_3));
static_assert(offsetof(CoreWebView2_19Vtbl, add_FrameCreated) == slot(kCoreWebView2_4));
static_assert(offsetof(CoreWebView2_19Vtbl, add_ClientCertificateRequested) ==
              slot(kCoreWebView2_5));
static_assert(offsetof(CoreWebView2_19Vtbl, OpenTaskManagerWindow) == slot(kCoreWebView2_6));
static_assert(offsetof(CoreWebView2_19Vtbl, PrintToPdf) == slot(kCoreWebView2_7));
static_assert(offsetof(CoreWebView2_19Vtbl, add_IsMutedChanged) == slot(kCoreWebView2_8));
static_assert(offsetof(CoreWebView2_19Vtbl, add_IsDefaultDownloadDialogOpenChanged) ==
              slot(kCoreWebView2_9));
static_assert(offsetof(CoreWebView2_19Vtbl, add_BasicAuthenticationRequested) ==
              slot(kCoreWebView2_10));
static_assert(offsetof(CoreWebView2_19Vtbl, CallDevToolsProtocolMethodForSession) ==
              slot(kCoreWebView2_11));
static_assert(offsetof(CoreWebView2_19Vtbl, add_StatusBarTextChanged) == slot(kCoreWebView2_12));
static_assert(offsetof(CoreWebView2_19Vtbl, get_Profile) == slot(kCoreWebView2_13));
static_assert(offsetof(CoreWebView2_19Vtbl, add_ServerCertificateErrorDetected) ==
              slot(kCoreWebView2_14));
static_assert(offsetof(CoreWebView2_19Vtbl, add_FaviconChanged) == slot(kCoreWebView2_15));
static_assert(offsetof(CoreWebView2_19Vtbl, Print) == slot(kCoreWebView2_16));
static_assert(offsetof(CoreWebView2_19Vtbl, PostSharedBufferToScript) == slot(kCoreWebView2_17));
static_assert(offsetof(CoreWebView2_19Vtbl, add_LaunchingExternalUriScheme) ==
              slot(kCoreWebView2_18));
static_assert(offsetof(CoreWebView2_19Vtbl, get_MemoryUsageTargetLevel) == slot(119));
static_assert(offsetof(CoreWebView2_19Vtbl, put_MemoryUsageTargetLevel) == slot(120));
static_assert(offsetof(CoreWebView2_19Vtbl, put_MemoryUsageTargetLevel) ==
              slot(kCoreWebView2_19 + 1));
static_assert(sizeof(CoreWebView2_19Vtbl) == slot(121));

static_assert(offsetof(ProcessFailedEventArgsVtbl, get_ProcessFailedKind) == slot(3));
static_assert(offsetof(ProcessFailedEventHandlerVtbl, Invoke) == slot(3));

}  // namespace layout

}  // namespace brisvane::shell::win::webview2
