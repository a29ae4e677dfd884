#pragma once

// A pinned root certificate on Windows, and the check that a server's chain ends at exactly that
// root. The chain is built by the system's engine with an in-memory store that holds the root (the
// engine config's exclusive root is not available everywhere, Wine among them); a chain that ends
// anywhere else, even at a root the system trusts, is refused. Shared by the HTTP client and the
// League client's event stream, both of which set the system's own check aside.

// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <string>

namespace brisvane::net {

class PinnedRoot {
 public:
  PinnedRoot() = default;
  ~PinnedRoot();
  PinnedRoot(const PinnedRoot&) = delete;
  PinnedRoot& operator=(const PinnedRoot&) = delete;

  // Takes the first certificate of `pem`; false when there is none or the store cannot be made.
  bool load(const std::string& pem);
  bool loaded() const { return root_ != nullptr && store_ != nullptr; }

  // Whether `leaf` chains up to the pinned root (through the intermediates the server sent) and
  // is a valid server certificate for `host` (a name, or an IPv4 address matched against the
  // certificate's IP entries, which the system's policy does not read everywhere).
  bool vouches_for(PCCERT_CONTEXT leaf, const std::wstring& host) const;

 private:
  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT root_ = nullptr;
};

// Whether `host` is an IPv4 literal such as "127.0.0.1".
bool is_ipv4_literal(const std::wstring& host);

}  // namespace brisvane::net
