#pragma once

// Serve mode: the page and the bridge over HTTP on 127.0.0.1, for a browser, end-to-end tests and
// development. The page's files need no token; the bridge endpoints do:
//   POST /bridge               one message as the body, header X-Brisvane-Token; answers the answer
//   GET  /bridge/events?token= Server-Sent Events, one event message per `data:` line
//   GET  /bridge/window-calls  the window operations recorded so far, header X-Brisvane-Token
//   GET  /art?path=&token=     a cached champion icon (token in the query, as <img> sends no
//                              headers); only files inside <data_dir>/champion-cache
// Requests whose Host is not this server, or whose Origin is another site, are refused (403), so
// no web page the user visits can reach the bridge through the browser.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/bridge.hpp"
#include "shell/hosts/serve/serve_window_control.hpp"
#include "ui_assets/ui_assets.hpp"
#include "util/result.hpp"

namespace brisvane::shell {

using AssetLookup = std::function<std::optional<ui_assets::Asset>(std::string_view path)>;

struct ServeOptions {
  std::string token;               // non-empty
  std::string page_config_script;  // inserted into index.html before its first script
  AssetLookup assets;
  // The program's data folder; /art serves files of its champion cache and nothing else.
  std::filesystem::path data_dir;

  // Every connection costs a socket and a few kilobytes, never a thread, so idle ones are cheap;
  // the limits below only keep a local process from holding resources for ever.
  // How long a connection may take to send a request's header, counted from when it opened or
  // its previous answer went out (the keep-alive idle limit).
  std::chrono::milliseconds header_limit{30'000};
  // How long a request may take to send its body once its header is in.
  std::chrono::milliseconds body_limit{10'000};
  // How long one write may wait for a client that does not read.
  std::chrono::milliseconds write_limit{30'000};
  // Bodies beyond this are refused with 413, unread when their length is declared.
  std::size_t max_body_bytes = 1 << 20;
  // Connections beyond this are closed as soon as they are accepted.
  std::size_t max_connections = 1024;
  // Event streams beyond this are refused with 503. A page opens one; the cap is for a buggy or
  // hostile token holder, and EventSource does not retry a refused stream, so the page that
  // caused it sees its stream fail instead of silently evicting another page's.
  std::size_t max_event_streams = 32;
  // Events waiting for one slow client beyond this many bytes end that client's stream (it
  // reconnects) rather than growing without bound or holding up the code that emits.
  std::size_t max_queued_bytes = 8 << 20;
  // A comment line on an idle stream, so proxies and clients see the connection is alive.
  std::chrono::milliseconds heartbeat{15'000};
  // The threads that run every connection; commands run on the bridge's own threads.
  std::size_t threads = 2;
};

class ServeServer {
 public:
  // `bridge` and `window` must outlive the server.
  ServeServer(Bridge& bridge, const ServeWindowControl& window, ServeOptions options);
  ~ServeServer();
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;

  // Binds 127.0.0.1:`port`, or an ephemeral port for 0. The bound port, or why binding failed.
  util::Result<int, std::string> bind(int port);
  // Serves on this thread and `threads - 1` others until stop(); call after a successful bind.
  void run();
  // Ends run() and every open event stream. Safe from any thread, before or during run().
  void stop();

  // The /art address of a local file, for the page; call after a successful bind.
  std::string art_url(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvane::shell
