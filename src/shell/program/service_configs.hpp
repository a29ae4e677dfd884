#pragma once

// The settings as the features take them: each service's addresses and keys in the record its
// own folder defines, so no command needs the settings themselves.

#include "account/browser_sign_in.hpp"
#include "account/identity_client.hpp"
#include "riot/riot_web.hpp"
#include "shell/program/settings.hpp"

namespace brisvane::shell {

// The cloud services' addresses and keys from the settings.
account::CloudConfig cloud_config(const Settings& settings);

// The browser sign-in's settings.
account::GoogleSignInConfig google_sign_in_config(const Settings& settings);
// The Riot web API's address template, the developer portal, the document store and the
// companion service from the settings.
riot::RiotConfig riot_config(const Settings& settings);

}  // namespace brisvane::shell
