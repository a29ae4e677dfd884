#include "shell/hosts/gtk/page_schemes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/hosts/art_files.hpp"
#include "shell/hosts/gtk/guarded.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"

namespace brisvane::shell::desktop {
namespace {

void finish_failed(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The request failed.");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_not_found(WebKitURISchemeRequest* request, const char* what) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %s", what,
                              webkit_uri_scheme_request_get_uri(request));
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers with `bytes` (taken over).
void finish(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& content_type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// False when the request was not answered.
bool serve_page(WebKitURISchemeRequest* request, gpointer data) {
  const auto& options = *static_cast<const DesktopOptions*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ui_assets::Asset> asset;
  if (is_app_address(uri) && path != nullptr) asset = options.assets(path);
  if (!asset) {
    finish_not_found(request, "Not part of the page");
    return true;
  }
  // Copied: the asset source promises nothing about how long its bytes live.
  const std::string content_type(asset->content_type);
  finish(request, g_bytes_new(asset->bytes.data(), asset->bytes.size()), content_type);
  return true;
}

void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
  if (!guarded("serving the page", false, [&] { return serve_page(request, data); })) {
    finish_failed(request);
  }
}

// Icons of the champion cache, and nothing else of the file system. False when the request was
// not answered.
bool serve_art(WebKitURISchemeRequest* request, gpointer data) {
  const auto& options = *static_cast<const DesktopOptions*>(data);
  const auto path = art_file_path(webkit_uri_scheme_request_get_uri(request));
  auto file = path ? read_art_file(options.data_dir, *path) : std::nullopt;
  if (!file) {
    finish_not_found(request, "Not a cached champion icon");
    return true;
  }
  auto bytes = std::make_unique<std::string>(std::move(file->bytes));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      bytes.get());
  bytes.release();
  finish(request, body, file->content_type);
  return true;
}

void on_art_scheme(WebKitURISchemeRequest* request, gpointer data) {
  if (!guarded("serving an icon", false, [&] { return serve_art(request, data); })) {
    finish_failed(request);
  }
}

}  // namespace

void register_page_schemes(WebKitWebContext* context, const DesktopOptions& options) {
  // WebKit passes the options back as they are; they are only read.
  auto* data = const_cast<DesktopOptions*>(&options);
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_scheme, data, nullptr);
  const std::string art_scheme(kArtScheme);
  webkit_web_context_register_uri_scheme(context, art_scheme.c_str(), &on_art_scheme, data,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // Secure as well, or the page's icons would count as mixed content.
  webkit_security_manager_register_uri_scheme_as_secure(security, art_scheme.c_str());
}

}  // namespace brisvane::shell::desktop
